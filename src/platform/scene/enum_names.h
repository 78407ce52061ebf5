#pragma once
// Enumerations that know their values' names, so nothing counts them by hand.
//
//   ENG_ENUM(WeatherType, Sunny, SunnyWithClouds, Night)
//
// declares `enum class WeatherType { Sunny, SunnyWithClouds, Night }` and its
// name table. Values run 0..N-1 in declared order (an "= 0" on the first one is
// allowed and ignored). Then:
//   eng::enum_count<WeatherType>()        3
//   eng::enum_name(WeatherType::Night)    "Night" ("" when out of range)
//   eng::enum_from_name<WeatherType>(s)   the value, or nullopt
//   eng::enum_values<WeatherType>()       every value in order
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <string_view>

namespace eng::detail {

constexpr std::size_t count_enum_names(std::string_view list) {
  std::size_t n = 0;
  bool any = false;
  for (char c : list) {
    if (c == ',') {
      ++n;
      any = false;
    } else if (c != ' ' && c != '\n' && c != '\t') {
      any = true;
    }
  }
  return n + (any ? 1 : 0);
}

constexpr bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t'; }

template <std::size_t N>
constexpr std::array<std::string_view, N> split_enum_names(std::string_view list) {
  std::array<std::string_view, N> out{};
  std::size_t i = 0;
  while (!list.empty() && i < N) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    if (std::size_t eq = item.find('='); eq != std::string_view::npos) item = item.substr(0, eq);
    while (!item.empty() && is_space(item.front())) item.remove_prefix(1);
    while (!item.empty() && is_space(item.back())) item.remove_suffix(1);
    out[i++] = item;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace eng::detail

// The name table is found by argument-dependent lookup: `enum_names(E{})`.
#define ENG_ENUM(Name, ...)                                                                       \
  enum class Name { __VA_ARGS__ };                                                                \
  [[maybe_unused]] constexpr auto enum_names(Name) {                                              \
    return ::eng::detail::split_enum_names<::eng::detail::count_enum_names(#__VA_ARGS__)>(#__VA_ARGS__); \
  }

namespace eng {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enum_names(e); };

template <NamedEnum E>
constexpr std::size_t enum_count() {
  return enum_names(E{}).size();
}

template <NamedEnum E>
constexpr std::string_view enum_name(E e) {
  constexpr auto names = enum_names(E{});
  auto i = static_cast<std::size_t>(e);
  return i < names.size() ? names[i] : std::string_view{};
}

template <NamedEnum E>
constexpr std::optional<E> enum_from_name(std::string_view s) {
  constexpr auto names = enum_names(E{});
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<E>(i);
  return std::nullopt;
}

template <NamedEnum E>
constexpr std::array<E, enum_count<E>()> enum_values() {
  std::array<E, enum_count<E>()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
  return out;
}

}  // namespace eng
