#pragma once
// Designer data read from content/ (JSON). Bad or missing files log an error
// and give empty data, never a crash.
#include <string>
#include <vector>

#include "gameplay/level_designing.h"
#include "platform/log/log.h"

namespace content {

// The content folder: $LONGHAUL_CONTENT if set, else the one the build knows.
std::string Dir();

struct LevelCatalogue {
  std::vector<LevelsInfo> levels;
  std::vector<int> rewarded_video_level_number;
  int total_levels = 17;
};

LevelCatalogue LoadLevels(eng::Log& log, const std::string& path = {});

bool ParseWeather(const std::string& s, WeatherType& out);
bool ParseItem(const std::string& s, ItemName& out);

}  // namespace content
