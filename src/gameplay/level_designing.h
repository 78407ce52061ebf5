#pragma once
// The catalogue of delivery jobs: career levels by number, and the jobs a
// free-roaming trailer can offer.
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "platform/scene/world.h"

class LevelDesigning : public eng::Component {
  ENG_COMPONENT(LevelDesigning)
 public:
  static constexpr int kModeJobReward = 5000;

  std::vector<LevelsInfo> levels;
  int current_job_index = 0;
  int current_job_reward = 0;

  void on_first_run() override;

  // Puts the career level's job into play (the first record of that number).
  void ActiveLevel();
  void ItemActivate(int index);
  // Opens the active job's drop point once its trailer is coupled.
  void ActiveDropPointParking();
  void WeatherSoundCheck();
  const LevelsInfo* ActiveJob() const;

  // The reward of the active career job, or of the current mode-run job.
  int LevelReward() const;
  void LevelReward(int value) { current_job_reward = value; }
  float LevelTime() const;
  // The first record carrying that cargo, in catalogue order.
  std::optional<LevelsInfo> FindJob(ItemName item_name) const;

 private:
  eng::Routine WeatherSoundLater();
};
