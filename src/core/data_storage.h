#pragma once
// The player's progress, cash and settings. Every value lives in the
// preference store; this component names the keys, converts the types and
// writes the first-run defaults. Nothing is cached here.
#include <string>
#include <vector>

#include "core/run.h"
#include "platform/scene/world.h"

class DataStorage : public eng::Component {
  ENG_COMPONENT(DataStorage)
 public:
  // The shared instance: reads null until the main menu created the store.
  static inline eng::Ref<DataStorage> instance;

  int total_levels = run::kLastCareerLevel;  // number of the last career level
  std::vector<int> rewarded_video_level_number;  // levels the selection screen unlocks for a video

  void on_created() override;

  // Readers replace a stored value outside its range by its first-run value
  // (with a warning in the log).
  int QualitySettingIndex() const;
  void QualitySettingIndex(int v);
  int DefaultSettingIndex() const;
  void DefaultSettingIndex(int v);
  int TrafficRatio() const;
  void TrafficRatio(int v);
  bool Mirror() const;  // true only for a stored 1
  void Mirror(bool v);
  bool MiniMap() const;  // true for any non-zero value
  void MiniMap(bool v);
  // A graphics level the player picks and what comes with it (traffic, mirrors, mini-map), stored
  // together in one transaction.
  void ChooseQuality(int level);
  int SteeringOption() const;
  void SteeringOption(int v);
  bool DirectionalTrails() const;
  void DirectionalTrails(bool v);
  std::string RentTruckModeTimer() const;
  void RentTruckModeTimer(const std::string& v);
  int LevelStatus(int level) const;
  void LevelStatus(int level, int value);
  float BestTime(int level) const;
  void BestTime(int level, float value);
  int Cash() const;
  void Cash(int v);
  int DailyRewardIndex() const;
  void DailyRewardIndex(int v);
  int FirstCycleTest() const;
  void FirstCycleTest(int v);
  bool FirstLevelFail() const;
  void FirstLevelFail(bool v);
  bool FirstLevelComplete() const;
  void FirstLevelComplete(bool v);
  bool FreeModePopUp() const;
  void FreeModePopUp(bool v);
  int FreeRoaming() const;
  void FreeRoaming(int v);
  int CurrentMode() const;
  void CurrentMode(int v);
  int LastSelectedLevel() const;
  void LastSelectedLevel(int v);

  // One step of the first-play funnel: taken only from `from`, sending `event`.
  bool AdvanceFirstCycle(int from, const std::string& event);

 private:
  eng::PrefStore& prefs() const { return world().prefs(); }
  void WriteFirstRunDefaults();
  int MemoryTier() const;  // 0, 1 or 2 by device memory: the first-run quality level
};
