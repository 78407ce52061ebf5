#include "scenes/content.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace content {

std::string Dir() {
  if (const char* env = std::getenv("LONGHAUL_CONTENT"); env && *env) return env;
  return LONGHAUL_CONTENT_DIR;
}

bool ParseWeather(const std::string& s, WeatherType& out) {
  static const char* const names[] = {"Sunny", "SunnyWithClouds", "Night", "SunWithFog",
                                      "Rain",  "RainWithFog",     "Snow",  "SnowWithFog"};
  for (int i = 0; i < 8; ++i)
    if (s == names[i]) return out = static_cast<WeatherType>(i), true;
  return false;
}

bool ParseItem(const std::string& s, ItemName& out) {
  static const char* const names[] = {
      "CargoBoxes",      "CarTransport",      "CimenticPipes",   "ElectricSolarSupply", "ForkLiftMachine",
      "Fruits",          "Generator",         "HardwareMachine", "IndustrialMachine",   "MilkTransport",
      "OilDrums",        "Petroleum",         "PumpJackMachine", "SimpleContainer",     "SteelHardware",
      "TreeLogs",        "Vegetables",        "WaterContainer"};
  for (int i = 0; i < 18; ++i)
    if (s == names[i]) return out = static_cast<ItemName>(i), true;
  return false;
}

namespace {

// A number that fits an int (fractions cut off as before); anything else is refused, never wrapped.
bool as_int(const nlohmann::json& v, int& out) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) return false;
  } else if (v.is_number_integer()) {
    if (v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX) return false;
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!(d > INT_MIN - 1.0 && d < INT_MAX + 1.0)) return false;
  } else {
    return false;
  }
  out = v.get<int>();
  return true;
}

int int_field(const nlohmann::json& o, const char* key, int fallback) {
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  int v = 0;
  if (!as_int(*it, v)) throw std::out_of_range(std::string("\"") + key + "\" is not a whole number in range");
  return v;
}

}  // namespace

LevelCatalogue LoadLevels(eng::Log& log, const std::string& path_in) {
  LevelCatalogue cat;
  std::string path = path_in.empty() ? Dir() + "/levels.json" : path_in;
  std::ifstream in(path);
  if (!in) {
    log.error("Level catalogue: cannot read " + path);
    return cat;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseLevels(log, text.str(), path);
}

LevelCatalogue ParseLevels(eng::Log& log, const std::string& text, const std::string& path) {
  LevelCatalogue cat;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log.error("Level catalogue: " + path + " is not valid JSON");
    return cat;
  }
  try {
    cat.total_levels = int_field(j, "total_levels", 17);
  } catch (const std::exception& e) {
    log.error(std::string("Level catalogue: ") + e.what());
  }
  if (auto it = j.find("rewarded_video_level_number"); it != j.end() && it->is_array())
    for (auto& v : *it)
      if (int n = 0; v.is_number_integer() && as_int(v, n)) cat.rewarded_video_level_number.push_back(n);
  auto levels = j.find("levels");
  if (levels == j.end() || !levels->is_array()) {
    log.error("Level catalogue: " + path + " has no levels");
    return cat;
  }
  for (auto& l : *levels) {
    if (!l.is_object()) continue;
    LevelsInfo info;
    try {
      info.company_name = l.value("company_name", std::string());
      info.level_number = int_field(l, "level_number", 0);
      info.level_reward = int_field(l, "level_reward", 0);
      const double time = l.value("time", 0.0);
      if (!(std::abs(time) <= 1e9)) throw std::out_of_range("\"time\" out of range");
      info.time = static_cast<float>(time);
      info.objective = l.value("objective", std::string());
      if (!ParseWeather(l.value("weather_type", std::string("Sunny")), info.weather_type))
        log.warning("Level catalogue: unknown weather in level " + std::to_string(info.level_number));
      if (!ParseItem(l.value("item_name", std::string("CargoBoxes")), info.item_info.item_name))
        log.warning("Level catalogue: unknown cargo in level " + std::to_string(info.level_number));
    } catch (const std::exception& e) {
      log.error(std::string("Level catalogue: bad record: ") + e.what());
      continue;
    }
    cat.levels.push_back(std::move(info));
  }
  return cat;
}

}  // namespace content
