/*
 * Converts floating-point numbers to and from text, with one implementation chosen at compile
 * time. The browser build filters the text and then calls strtod or strtof, and finds short output
 * by trying growing precisions. Other builds use from_chars and to_chars directly. In both, the
 * double and float overloads share one template, and a failed parse leaves the output argument
 * unchanged.
 */
#include "platform/scene/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

#ifdef __EMSCRIPTEN__
namespace {

// The text as from_chars would accept it: a sign only as '-', no blanks, no
// hexadecimal; the C library parses the rest (its locale is always "C" here).
bool plain_decimal(std::string_view t) {
  // strtod would also take leading blanks, '+' and hexadecimal, so these are refused first. The
  // letters i and n let "inf" and "nan" through, and the sign is stripped before the 0x test so
  // "-0x1" fails as well.
  if (t.empty()) return false;
  std::string_view rest = t.front() == '-' ? t.substr(1) : t;
  if (rest.empty()) return false;
  const char c = rest.front();
  if (!(c >= '0' && c <= '9') && c != '.' && c != 'i' && c != 'I' && c != 'n' && c != 'N') return false;
  if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) return false;
  return true;
}

template <class T, class Parse>
bool parse_with(std::string_view text, T& out, Parse parse) {
  if (!plain_decimal(text)) return false;
  // A string_view need not end in a zero byte, which the C parser relies on to stop.
  const std::string copy(text);
  char* end = nullptr;
  // The parser sets errno only on an error, so an old ERANGE would otherwise be taken for this
  // call's.
  errno = 0;
  const T v = parse(copy.c_str(), &end);
  // "1.5kg" stops at the k, short of the end, and is refused.
  if (end != copy.c_str() + copy.size()) return false;
  // Overflow is out of range; underflow to a tiny or zero value is a value, as from_chars has it.
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

template <class T, class Parse>
std::string shortest_with(T v, int max_digits, Parse parse) {
  // NaN never equals itself, so the read-back test below could not recognise it.
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // 0.5 already reads back equal with one digit; 17 digits for a double or 9 for a float are
  // enough for every finite value.
  for (int digits = 1; digits <= max_digits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (parse(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

bool parse_number(std::string_view text, double& out) { return parse_with(text, out, std::strtod); }
bool parse_number(std::string_view text, float& out) { return parse_with(text, out, std::strtof); }
std::string shortest_text(double v) { return shortest_with(v, 17, std::strtod); }
std::string shortest_text(float v) { return shortest_with(v, 9, std::strtof); }

#else

namespace {
template <class T>
bool parse_with(std::string_view text, T& out) {
  T v{};
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return false;
  out = v;
  return true;
}
template <class T>
std::string shortest_with(T v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is built from the range up to p.
  return ec == std::errc() ? std::string(buf, p) : std::string();
}
}  // namespace

bool parse_number(std::string_view text, double& out) { return parse_with(text, out); }
bool parse_number(std::string_view text, float& out) { return parse_with(text, out); }
std::string shortest_text(double v) { return shortest_with(v); }
std::string shortest_text(float v) { return shortest_with(v); }

#endif

}  // namespace eng
