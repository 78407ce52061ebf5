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
  // The one door for cash: every change of the player's cash goes through it.
  // Adds `amount` (negative pays); the sum saturates at the 32-bit limits
  // (logged once per run) and never wraps. Each change writes a `cash` trace
  // line once its write has settled, its change the difference from the line
  // before, so the changes of a run sum to the change of the cash.
  void ChangeCash(long long amount);
  // Pays `price` out of the cash through ChangeCash; refuses (writes nothing,
  // returns false) a price the cash does not cover or a negative one.
  bool Pay(long long price);
  // Whether Pay would take `price`: the cash covers it and it is not negative.
  bool CanPay(long long price) const;
  // A sum of cash figures (pay-out items, prices) held to the 32-bit range.
  static int CashFigure(long long amount);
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
  void TraceCash(long long before, int written, bool committed);

  bool saturation_logged_ = false;
  bool traced_cash_ = false;   // a cash line was written this run
  long long last_traced_cash_ = 0;
};
