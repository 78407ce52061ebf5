#include <string>

#include "content/levels.h"
#include "targets.h"

namespace fuzz {

int levels(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto cat = content::ParseLevels(text, "fuzz input");
  for (const auto& l : cat.data.levels) {
    // What the levels screen reads of every record.
    if (eng::enum_name(l.weather_type).empty()) __builtin_trap();
    if (eng::enum_name(l.item_info.item_name).empty()) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz
