#include <string>

#include "platform/log/log.h"
#include "scenes/content.h"
#include "targets.h"

namespace fuzz {

int levels(const uint8_t* data, std::size_t size) {
  eng::Log log;
  log.set_console(false);
  log.set_capture(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const content::LevelCatalogue cat = content::ParseLevels(log, text, "fuzz input");
  for (const auto& l : cat.levels) {
    // What the levels screen reads of every record.
    if (static_cast<int>(l.weather_type) < 0 || static_cast<int>(l.weather_type) > 7) __builtin_trap();
    if (static_cast<int>(l.item_info.item_name) < 0 || static_cast<int>(l.item_info.item_name) > 17) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz
