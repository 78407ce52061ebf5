#pragma once
// Which run the gameplay scene plays. `current_level` outlives every scene
// load: 0..kLastCareerLevel a career level, kModeRun a mode run (free roaming
// or truck rent, after the stored "CurrentMode").
namespace run {

inline constexpr int kLastCareerLevel = 17;
inline constexpr int kCareerLevels = kLastCareerLevel + 1;
inline constexpr int kModeRun = kLastCareerLevel + 1;

inline int current_level = 0;

inline bool IsModeRun() { return current_level > kLastCareerLevel; }
inline bool IsCareerLevel(int level) { return level >= 0 && level <= kLastCareerLevel; }

}  // namespace run
