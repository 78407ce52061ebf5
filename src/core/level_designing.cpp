/*
 * Answers what the current job pays and how long it runs, and looks jobs up by cargo. An index
 * outside `levels` reads as 0, while a mode run takes its pay from current_job_reward instead.
 */
#include "core/level_designing.h"

#include "frontend/level_selection.h"

void LevelDesigning::on_first_run() {
  if (LevelSelection::IsModeRun()) current_job_reward = kModeJobReward;
}

int LevelDesigning::LevelReward() const {
  if (LevelSelection::IsModeRun()) return current_job_reward;
  if (current_job_index < 0 || current_job_index >= static_cast<int>(levels.size())) return 0;
  return levels[static_cast<size_t>(current_job_index)].level_reward;
}

float LevelDesigning::LevelTime() const {
  if (current_job_index < 0 || current_job_index >= static_cast<int>(levels.size())) return 0.0f;
  return levels[static_cast<size_t>(current_job_index)].time;
}

std::optional<LevelsInfo> LevelDesigning::FindJob(ItemName item_name) const {
  // The first match is returned as a copy.
  for (const auto& l : levels)
    if (l.item_info.item_name == item_name) return l;
  return std::nullopt;
}
