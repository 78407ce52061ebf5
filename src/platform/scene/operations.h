#pragma once
// Operations callable by name: what buttons, `--script` "invoke" lines, the
// autopilot and tests call. Each component type lists its own operations once
// (ENG_OPERATIONS in the class, describe_operations() in its source):
//
//   eng::OperationTable UIManager::describe_operations() {
//     return eng::OperationTable()
//         .add("ControlsHandling", &UIManager::ControlsHandling)
//         .add("SceneUpdate", &UIManager::SceneUpdate).range(-8, 8);
//   }
//
// Arguments are parsed strictly from text: an int or float is the whole text
// ("5x" is not 5; floats must be finite), a bool is true/false/True/False/1/0,
// an enumeration is a value's name or its index, a string is taken as it is.
// A command argument (a button's "Pause", "FuelCash") is an ENG_ENUM of the
// names the operation knows, so a misspelt one is refused with a warning.
// An operation without a parameter takes an empty argument only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/enum_names.h"

namespace eng {

class Component;

bool parse_argument(std::string_view text, int& out);
bool parse_argument(std::string_view text, float& out);
bool parse_argument(std::string_view text, bool& out);
inline bool parse_argument(std::string_view text, std::string& out) {
  out = std::string(text);
  return true;
}
template <NamedEnum E>
bool parse_argument(std::string_view text, E& out) {
  if (auto e = enum_from_name<E>(text)) return out = *e, true;
  int i = 0;
  if (!parse_argument(text, i) || i < 0 || i >= static_cast<int>(enum_count<E>())) return false;
  out = static_cast<E>(i);
  return true;
}

class OperationTable {
 public:
  struct Entry {
    std::string name;
    std::string expects;  // what the argument must be, for the warning
    std::optional<double> min, max;
    // False when the argument does not parse or is out of range.
    std::function<bool(Component&, std::string_view, const Entry&)> call;
    // The same check without the call: what a binding test asks of every button.
    std::function<bool(std::string_view, const Entry&)> check;
    bool accepts(std::string_view argument) const { return check && check(argument, *this); }
  };

  template <class T, class R>
  OperationTable& add(std::string_view name, R (T::*fn)()) {
    entries_.push_back({std::string(name), "no argument", {}, {},
                        [fn](Component& c, std::string_view arg, const Entry&) {
                          if (!arg.empty()) return false;
                          (static_cast<T&>(c).*fn)();
                          return true;
                        },
                        [](std::string_view arg, const Entry&) { return arg.empty(); }});
    return *this;
  }

  template <class T, class R, class A>
  OperationTable& add(std::string_view name, R (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    entries_.push_back({std::string(name), expects<Arg>(), {}, {},
                        [fn](Component& c, std::string_view text, const Entry& e) {
                          Arg value{};
                          if (!parse_within(text, e, value)) return false;
                          (static_cast<T&>(c).*fn)(value);
                          return true;
                        },
                        [](std::string_view text, const Entry& e) {
                          Arg value{};
                          return parse_within(text, e, value);
                        }});
    return *this;
  }

  // Limits the numeric argument of the operation added last.
  OperationTable& range(double min, double max) {
    if (!entries_.empty()) {
      entries_.back().min = min;
      entries_.back().max = max;
      entries_.back().expects += " from " + number_text(min) + " to " + number_text(max);
    }
    return *this;
  }

  // Operations of a base type come after the type's own.
  OperationTable& inherit(const OperationTable& base) {
    for (const Entry& e : base.entries_) entries_.push_back(e);
    return *this;
  }

  const Entry* find(std::string_view name) const {
    for (const Entry& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <class Arg>
  static std::string expects() {
    if constexpr (std::is_same_v<Arg, bool>) return "true or false";
    else if constexpr (std::is_same_v<Arg, int>) return "an integer";
    else if constexpr (std::is_same_v<Arg, float>) return "a number";
    else if constexpr (std::is_same_v<Arg, std::string>) return "a text";
    else if constexpr (NamedEnum<Arg>) return enum_expects<Arg>();
    else static_assert(sizeof(Arg) == 0, "operation argument type without a parser");
  }
  // A few names are listed, so the warning shows the misspelt one beside the right one.
  template <NamedEnum E>
  static std::string enum_expects() {
    constexpr auto names = enum_names(E{});
    if (names.size() > 32) return "a name or index of " + std::to_string(names.size()) + " values";
    std::string out = "one of";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : " ") + std::string(names[i]);
    return out;
  }
  template <class Arg>
  static bool parse_within(std::string_view text, const Entry& e, Arg& value) {
    if (!parse_argument(text, value)) return false;
    if constexpr (std::is_arithmetic_v<Arg> && !std::is_same_v<Arg, bool>) {
      if (e.min && static_cast<double>(value) < *e.min) return false;
      if (e.max && static_cast<double>(value) > *e.max) return false;
    }
    return true;
  }
  static std::string number_text(double v);
  std::vector<Entry> entries_;
};

}  // namespace eng

// In a component's class: its table of operations, built once.
#define ENG_OPERATIONS(Type)                                          \
 public:                                                              \
  const ::eng::OperationTable* operations() const override {          \
    static const ::eng::OperationTable table = describe_operations(); \
    return &table;                                                    \
  }                                                                   \
  static ::eng::OperationTable describe_operations();
