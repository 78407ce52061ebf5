#pragma once
// Floating-point text for both toolchains: std::from_chars / std::to_chars
// where the standard library has them for floats, and the same results from
// the C library where it does not (the browser build's libc++ 14).
//
// parse_number: the whole text is one decimal number as from_chars reads it
// (no leading blanks or '+', no hexadecimal); false otherwise, and on a value
// out of the type's range. shortest_text: the shortest decimal text that
// reads back as the same value ("inf", "nan" for those).
#include <string>
#include <string_view>

namespace eng {

bool parse_number(std::string_view text, double& out);
bool parse_number(std::string_view text, float& out);
std::string shortest_text(double v);
std::string shortest_text(float v);

}  // namespace eng
