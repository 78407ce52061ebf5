#include "app/pref_line.h"

#include <cmath>
#include <limits>

#include "platform/scene/analytics.h"
#include "platform/scene/numbers.h"

namespace app {

namespace {

std::string float_text(double v) {
  if (!std::isfinite(v)) return "null";
  std::string text = std::fabs(v) <= std::numeric_limits<float>::max() ? eng::shortest_text(static_cast<float>(v))
                                                                       : eng::shortest_text(v);
  return text.empty() ? "null" : text;
}

}  // namespace

std::string PrefLine(const eng::PrefEntry& e) {
  std::string value;
  const char* type = "int";
  switch (e.type) {
    case eng::PrefType::Int: value = std::to_string(e.int_value); break;
    case eng::PrefType::Float: type = "float"; value = float_text(e.float_value); break;
    case eng::PrefType::String: type = "string"; value = eng::json_quote(e.string_value); break;
  }
  return "{\"key\":" + eng::json_quote(e.key) + ",\"type\":\"" + type + "\",\"value\":" + value + "}";
}

}  // namespace app
