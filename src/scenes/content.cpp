/*
 * Reads the level catalogue from JSON into plain structs and turns weather and cargo names into
 * enum values. LoadLevels finds its path through Dir unless given one, then checks in stages: a
 * readable file, a valid JSON object, a levels array. A failed stage logs an error and returns
 * what has been read so far, so a caller can get the total with an empty level list.
 */
#include "scenes/content.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

namespace content {

std::string Dir() {
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("LONGHAUL_CONTENT"); env && *env) return env;
  return LONGHAUL_CONTENT_DIR;
}

// An unknown name returns false and leaves `out` untouched, so LoadLevels warns and the level
// keeps the value its record started with.
bool ParseWeather(const std::string& s, WeatherType& out) {
  auto v = eng::enum_from_name<WeatherType>(s);
  if (v) out = *v;
  return v.has_value();
}

bool ParseItem(const std::string& s, ItemName& out) {
  auto v = eng::enum_from_name<ItemName>(s);
  if (v) out = *v;
  return v.has_value();
}

LevelCatalogue LoadLevels(eng::Log& log, const std::string& path_in) {
  LevelCatalogue cat;
  std::string path = path_in.empty() ? Dir() + "/levels.json" : path_in;
  std::ifstream in(path);
  if (!in) {
    log.error("Level catalogue: cannot read " + path);
    return cat;
  }
  // With exceptions off, bad syntax comes back as a discarded value, which the next check catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log.error("Level catalogue: " + path + " is not valid JSON");
    return cat;
  }
  cat.total_levels = j.value("total_levels", 17);
  if (auto it = j.find("rewarded_video_level_number"); it != j.end() && it->is_array())
    for (auto& v : *it)
      if (v.is_number_integer()) cat.rewarded_video_level_number.push_back(v.get<int>());
  auto levels = j.find("levels");
  if (levels == j.end() || !levels->is_array()) {
    log.error("Level catalogue: " + path + " has no levels");
    return cat;
  }
  for (auto& l : *levels) {
    if (!l.is_object()) continue;
    LevelsInfo info;
    // A field of the wrong type makes value() throw, which drops this level alone; a missing field
    // just takes its default.
    try {
      info.company_name = l.value("company_name", std::string());
      info.level_number = l.value("level_number", 0);
      info.level_reward = l.value("level_reward", 0);
      info.time = l.value("time", 0.0f);
      info.objective = l.value("objective", std::string());
      if (!ParseWeather(l.value("weather_type", std::string("Sunny")), info.weather_type))
        log.warning("Level catalogue: unknown weather in level " + std::to_string(info.level_number));
      if (!ParseItem(l.value("item_name", std::string("CargoBoxes")), info.item_info.item_name))
        log.warning("Level catalogue: unknown cargo in level " + std::to_string(info.level_number));
    } catch (const nlohmann::json::exception& e) {
      log.error(std::string("Level catalogue: bad record: ") + e.what());
      continue;
    }
    cat.levels.push_back(std::move(info));
  }
  return cat;
}

}  // namespace content
