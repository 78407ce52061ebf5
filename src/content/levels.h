#pragma once
// The level and job catalogue of content/levels.json: the career jobs, the
// levels the selection screen unlocks for a video, and the last level number.
#include <string>
#include <string_view>
#include <vector>

#include "content/status.h"
#include "core/catalogue.h"
#include "platform/log/log.h"

namespace content {

inline constexpr int kMaxLevels = 1000;
inline constexpr int kMaxReward = 100'000'000;  // cash is a 32-bit int: leave room to add rewards up
inline constexpr float kMaxLevelSeconds = 24 * 3600.0f;

struct LevelCatalogue {
  std::vector<LevelsInfo> levels;  // markers and parkings are the scene's; the loader fills the rest
  std::vector<int> rewarded_video_level_number;
  int total_levels = 17;  // number of the last career level
};

// A refused catalogue gives an empty one (no jobs, no video levels).
Loaded<LevelCatalogue> ParseLevels(std::string_view text, const std::string& file);
// `path` defaults to Dir()/levels.json; a refusal is logged as
// "Level catalogue: <file>: <key>: <reason>".
Loaded<LevelCatalogue> LoadLevels(eng::Log& log, const std::string& path = {});

}  // namespace content
