/*
 * Maps the player's progress, cash and settings to keys in the preference store through pairs of
 * getters and setters. On creation the component claims the shared instance, then either writes
 * the first-run defaults in one transaction or applies the stored graphics level again. Cash takes
 * a narrower path: Pay checks with CanPay and hands over to ChangeCash, which limits the sum,
 * stores it and leaves the trace line to a callback that runs when the write has settled.
 */
#include "core/data_storage.h"

#include <algorithm>
#include <climits>

#include "platform/device/device.h"

namespace {
constexpr const char* kResetDefaultSettings = "ResetDefaultSettings";
// Indexed by the memory tier, so it needs one entry for each value MemoryTier can return.
constexpr int kTraffic[] = {0, 3, 5};
// A best time beyond this many seconds (or not a number) was not written by the game.
constexpr float kLongestTime = 1.0e7f;
// The number follows the prefix directly: "BestTime" and level 3 give "BestTime3". Changing this
// form would orphan the values players have stored.
std::string level_key(const char* prefix, int level) { return prefix + std::to_string(level); }
}  // namespace

// A second instance destroys its object and returns before it touches the preferences, so only the
// surviving one writes defaults or sets the quality level.
void DataStorage::on_created() {
  if (DataStorage* existing = instance.get(); existing && existing != this) {
    world().log().info("Destroy duplicate instance");
    world().destroy(&object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&object());
  if (prefs().get_int(kResetDefaultSettings) == 1) {
    // A later start: the engine begins each start at level 0, so the player's stored choice is applied again.
    world().set_quality_level(QualitySettingIndex());
    return;
  }
  // The marker and the values it vouches for land together: a start killed
  // half-way leaves all of them or none.
  eng::PrefTransaction first_run(prefs());
  WriteFirstRunDefaults();
  first_run.commit();
}

// The bounds belong to the lower tier: 1000 MB is tier 0, 1001 to 3000 MB is tier 1 and anything
// above is tier 2.
int DataStorage::MemoryTier() const {
  int memory = world().device().memory_mb();
  return memory <= 1000 ? 0 : (memory <= 3000 ? 1 : 2);
}

// Relies on the caller's open transaction: the marker is set before most of the values, which is
// harmless only because they are all committed together.
void DataStorage::WriteFirstRunDefaults() {
  SteeringOption(0);
  prefs().set_int(kResetDefaultSettings, 1);
  DirectionalTrails(true);
  RentTruckModeTimer(std::to_string(eng::encode_local_date(world().device().utc_now())));
  LevelStatus(0, 1);

  int tier = MemoryTier();
  QualitySettingIndex(tier);
  DefaultSettingIndex(tier);
  world().set_quality_level(tier);
  TrafficRatio(kTraffic[tier]);
  if (tier == 2) {
    Mirror(true);
    MiniMap(true);
  }
}

// A repeated call does nothing. With the step at 2, a call with from = 2 stores 3 and sends the
// event; the same call again finds 3, returns false and sends nothing.
bool DataStorage::AdvanceFirstCycle(int from, const std::string& event) {
  if (FirstCycleTest() != from) return false;
  FirstCycleTest(from + 1);
  world().analytics().log_event(event);
  return true;
}

// The range reaches 3, one above the highest memory tier, so a player can choose a level that the
// first run never picks.
int DataStorage::QualitySettingIndex() const { return prefs().get_int("QualitySettingIndex", 0, 3, MemoryTier()); }
void DataStorage::QualitySettingIndex(int v) { prefs().set_int("QualitySettingIndex", v); }
int DataStorage::DefaultSettingIndex() const { return prefs().get_int("DefaultSettingIndex", 0, 2, MemoryTier()); }
void DataStorage::DefaultSettingIndex(int v) { prefs().set_int("DefaultSettingIndex", v); }
int DataStorage::TrafficRatio() const { return prefs().get_int("TrafficRatio", 0, 100, kTraffic[MemoryTier()]); }
void DataStorage::TrafficRatio(int v) { prefs().set_int("TrafficRatio", v); }
// Traffic follows the level here and not kTraffic: level 2 stores 6, while a first run on tier 2
// stores 5. Both views are written either way, so going down to level 1 switches them off. This
// stores the choice only; it does not call set_quality_level.
void DataStorage::ChooseQuality(int level) {
  const bool views = level >= 2;
  eng::PrefTransaction t(prefs());
  QualitySettingIndex(level);
  TrafficRatio(3 * level);
  Mirror(views);
  MiniMap(views);
  t.commit();
}
bool DataStorage::Mirror() const { return prefs().get_int("MirrorOn") == 1; }
void DataStorage::Mirror(bool v) { prefs().set_int("MirrorOn", v ? 1 : 0); }
bool DataStorage::MiniMap() const { return prefs().get_int("MiniMap") != 0; }
void DataStorage::MiniMap(bool v) { prefs().set_int("MiniMap", v ? 1 : 0); }
int DataStorage::SteeringOption() const { return prefs().get_int("SteeringOption", 0, 2, 0); }
void DataStorage::SteeringOption(int v) { prefs().set_int("SteeringOption", v); }
bool DataStorage::DirectionalTrails() const { return prefs().get_int("DirectionalTrails") != 0; }
void DataStorage::DirectionalTrails(bool v) { prefs().set_int("DirectionalTrails", v ? 1 : 0); }
std::string DataStorage::RentTruckModeTimer() const { return prefs().get_string("RentTruckModeTimer"); }
void DataStorage::RentTruckModeTimer(const std::string& v) { prefs().set_string("RentTruckModeTimer", v); }
int DataStorage::LevelStatus(int level) const { return prefs().get_int(level_key("LevelNumber", level)); }
void DataStorage::LevelStatus(int level, int value) { prefs().set_int(level_key("LevelNumber", level), value); }
float DataStorage::BestTime(int level) const { return prefs().get_float(level_key("BestTime", level), 0.0f, kLongestTime, 0.0f); }
void DataStorage::BestTime(int level, float value) { prefs().set_float(level_key("BestTime", level), value); }
int DataStorage::Cash() const { return prefs().get_int("TotalEarning"); }
// The clamp works on 64 bits before the cast, so 3,000,000,000 becomes 2,147,483,647 instead of
// wrapping.
int DataStorage::CashFigure(long long amount) {
  return static_cast<int>(std::clamp<long long>(amount, INT_MIN, INT_MAX));
}

void DataStorage::ChangeCash(long long amount) {
  const int before = Cash();
  // The amount is first held to 2^40 either way so that the 64-bit addition cannot overflow. That
  // is far beyond the whole 32-bit span, so the final figure is the same as without it. For
  // example, 2,000,000,000 plus 500,000,000 gives a sum of 2,500,000,000, stored as 2,147,483,647.
  const long long sum = static_cast<long long>(before) + std::clamp<long long>(amount, -(1LL << 40), 1LL << 40);
  const int after = CashFigure(sum);
  if (after != sum && !saturation_logged_) {
    saturation_logged_ = true;
    world().log().warning("Cash: " + std::to_string(before) + (amount < 0 ? " - " : " + ") +
                          std::to_string(amount < 0 ? -amount : amount) + " is beyond the 32-bit limit; kept at " +
                          std::to_string(after));
  }
  prefs().set_int("TotalEarning", after);
  // Both figures are captured by value, because the cash may have changed again by the time the
  // callback runs.
  prefs().when_settled([this, before, after](bool committed) { TraceCash(before, after, committed); });
}

bool DataStorage::Pay(long long price) {
  // Must come before the payment: a price of -50 would reach ChangeCash as +50 and add cash.
  // CanPay would refuse it as well, but without the log entry.
  if (price < 0) {
    world().log().error("Cash: refused a negative price " + std::to_string(price));
    return false;
  }
  if (!CanPay(price)) return false;
  ChangeCash(-price);
  return true;
}

// With negative cash even a price of 0 is refused, since -5 does not cover 0.
bool DataStorage::CanPay(long long price) const { return price >= 0 && Cash() >= price; }

// The trace reports what the store holds once the write has settled: a
// failed write shows the old cash and no change.
void DataStorage::TraceCash(long long before, int written, bool committed) {
  const long long value = committed ? written : Cash();
  // The change is measured from the last traced value; `before` serves only the first line. If
  // cash of 100 gets +50 and then +30, the lines show 150 with change 50 and 180 with change 30.
  // If a first +50 fails and the store still holds 100, its line shows 100 with change 0.
  const long long change = value - (traced_cash_ ? last_traced_cash_ : before);
  traced_cash_ = true;
  last_traced_cash_ = value;
  world().trace().write("cash", "\"value\":" + std::to_string(value) + ",\"change\":" + std::to_string(change));
}

int DataStorage::DailyRewardIndex() const { return prefs().get_int("DailyRewardIndex", 0, INT_MAX, 0); }
void DataStorage::DailyRewardIndex(int v) { prefs().set_int("DailyRewardIndex", v); }
int DataStorage::FirstCycleTest() const { return prefs().get_int("FirstCycleTest"); }
void DataStorage::FirstCycleTest(int v) { prefs().set_int("FirstCycleTest", v); }
bool DataStorage::FirstLevelFail() const { return prefs().get_int("FirstLevelFail") != 0; }
void DataStorage::FirstLevelFail(bool v) { prefs().set_int("FirstLevelFail", v ? 1 : 0); }
bool DataStorage::FirstLevelComplete() const { return prefs().get_int("FirstLevelComplete") != 0; }
void DataStorage::FirstLevelComplete(bool v) { prefs().set_int("FirstLevelComplete", v ? 1 : 0); }
bool DataStorage::FreeModePopUp() const { return prefs().get_int("FreeModePopUp") != 0; }
void DataStorage::FreeModePopUp(bool v) { prefs().set_int("FreeModePopUp", v ? 1 : 0); }
int DataStorage::FreeRoaming() const { return prefs().get_int("FreeRoaming"); }
void DataStorage::FreeRoaming(int v) { prefs().set_int("FreeRoaming", v); }
int DataStorage::CurrentMode() const { return prefs().get_int("CurrentMode", 0, 2, 0); }
void DataStorage::CurrentMode(int v) { prefs().set_int("CurrentMode", v); }
// The upper bound follows the total_levels member, so lowering it makes a stored higher level read
// as 0.
int DataStorage::LastSelectedLevel() const { return prefs().get_int("LastSelectedLevel", 0, total_levels, 0); }
void DataStorage::LastSelectedLevel(int v) { prefs().set_int("LastSelectedLevel", v); }
