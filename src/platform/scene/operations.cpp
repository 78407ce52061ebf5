/*
 * Runs a component's operation from its name and a text argument. invoke() finds the entry in the
 * type's table, and the entry's callable parses the text with a parse_argument() overload before
 * calling the member function. An unknown name or refused argument becomes a logged warning and
 * false.
 */
#include "platform/scene/operations.h"

#include <charconv>
#include <cmath>

#include "platform/scene/numbers.h"
#include "platform/scene/world.h"

namespace eng {

// For "5x" this stores 5 in out and still returns false, so callers must go by the result.
bool parse_argument(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// "inf" and "nan" parse as numbers; NaN would also slip past both range comparisons.
bool parse_argument(std::string_view s, float& out) { return parse_number(s, out) && std::isfinite(out); }

bool parse_argument(std::string_view s, bool& out) {
  if (s == "true" || s == "True" || s == "1") return out = true, true;
  if (s == "false" || s == "False" || s == "0") return out = false, true;
  return false;
}

std::string OperationTable::number_text(double v) {
  std::string text = shortest_text(v);
  return text.empty() ? std::string("?") : text;
}

bool Component::invoke(std::string_view operation, std::string_view argument) {
  const OperationTable* table = operations();
  // A type without a table is handled like an unknown name.
  const OperationTable::Entry* e = table ? table->find(operation) : nullptr;
  std::string who(type_name());
  if (!e) {
    world().log().warning(who + " has no operation \"" + std::string(operation) + "\" (argument \"" +
                          std::string(argument) + "\")");
    return false;
  }
  // The entry is passed to its own callable because range() sets the limits after add() has built
  // it.
  if (!e->call(*this, argument, *e)) {
    world().log().warning(who + "." + e->name + ": bad argument \"" + std::string(argument) + "\" (expects " +
                          e->expects + ")");
    return false;
  }
  return true;
}

bool Component::has_operation(std::string_view operation) const {
  const OperationTable* table = operations();
  return table && table->find(operation);
}

}  // namespace eng
