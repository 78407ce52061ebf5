// The player's store: first-run defaults, device tiers, key names.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_storage.h"
#include "platform/device/device.h"

namespace {

// The store as the main menu makes it: an object of its own that outlives scene loads.
eng::ObjectTemplate Store() {
  // The template makes a fresh object with a DataStorage on each instantiate call, which lets the
  // tests start the store twice in one world. They reach the running store through
  // DataStorage::instance.
  return {"DataStorage", [](eng::GameObject& root) { root.add<DataStorage>(); }};
}

// One memory size and the first-run values it must lead to. The mirror and the map share a flag
// because they are switched on by the same tier.
struct TierCase {
  int memory_mb;
  int quality;
  int traffic;
  bool mirror_and_map;
};

class StoreTiers : public ::testing::TestWithParam<TierCase> {};

TEST_P(StoreTiers, FirstRunValuesFollowDeviceMemory) {
  const TierCase c = GetParam();
  eng::World w;
  // The memory size has to be set before the store is made, because the defaults are chosen from
  // it at that point.
  w.device().set_memory_mb(c.memory_mb);
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  ASSERT_NE(s, nullptr);
  auto& p = w.prefs();
  EXPECT_EQ(p.get_int("QualitySettingIndex"), c.quality);
  EXPECT_EQ(p.get_int("DefaultSettingIndex"), c.quality);
  EXPECT_EQ(w.quality_level(), c.quality);
  EXPECT_EQ(p.get_int("TrafficRatio"), c.traffic);
  EXPECT_EQ(s->Mirror(), c.mirror_and_map);
  EXPECT_EQ(s->MiniMap(), c.mirror_and_map);
  // On the lower tiers the two keys stay absent, not written as 0.
  bool mirror_key = false;
  // Mirror() is false both for an absent key and for a stored 0, so the key list itself has to be
  // searched to tell them apart.
  for (auto& e : p.all()) mirror_key |= e.key == "MirrorOn";
  EXPECT_EQ(mirror_key, c.mirror_and_map);
  // The same on every tier.
  EXPECT_EQ(s->LevelStatus(0), 1);
  EXPECT_EQ(s->LevelStatus(1), 0);
  EXPECT_EQ(s->Cash(), 0);
  EXPECT_EQ(s->SteeringOption(), 0);
  EXPECT_TRUE(s->DirectionalTrails());
  EXPECT_EQ(p.get_int("ResetDefaultSettings"), 1);
}

// The sizes sit on both sides of each step: 1000 MB is still the lowest tier and 1001 the middle
// one, 3000 is still the middle one and 3001 the top.
INSTANTIATE_TEST_SUITE_P(Memory, StoreTiers,
                         ::testing::Values(TierCase{512, 0, 0, false}, TierCase{1000, 0, 0, false},
                                           TierCase{1001, 1, 3, false}, TierCase{3000, 1, 3, false},
                                           TierCase{3001, 2, 5, true}, TierCase{8192, 2, 5, true}));

TEST(Store, SecondStartWritesNoDefaults) {
  eng::World w;
  w.device().set_memory_mb(4000);
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  // With 4000 MB the first run picks quality 2, so a stored 0 shows that the player's choice was
  // kept and not worked out again from memory.
  s->QualitySettingIndex(0);
  s->SteeringOption(2);
  w.set_quality_level(3);  // what a menu would leave
  w.destroy(&s->object());
  // The frame completes the removal. The next start needs the instance to be empty, or the new
  // store would take itself for a duplicate and go.
  w.frame();
  ASSERT_FALSE(DataStorage::instance);
  auto writes = w.prefs().write_count();
  w.instantiate(Store());
  // An unchanged count shows that nothing was written at all, which comparing values would miss if
  // a default were rewritten with the same value.
  EXPECT_EQ(w.prefs().write_count(), writes);
  EXPECT_EQ(DataStorage::instance->QualitySettingIndex(), 0);
  EXPECT_EQ(DataStorage::instance->SteeringOption(), 2);
  EXPECT_EQ(w.quality_level(), 0);  // the stored choice is applied on every start
}

TEST(Store, DuplicateRemovesItselfAndKeepsTheFirst) {
  eng::World w;
  eng::GameObject* first = w.instantiate(Store());
  // Held as an ObjectRef because the object is gone after the frame: the reference then tests
  // false, where a plain pointer would dangle.
  eng::ObjectRef second = w.instantiate(Store());
  w.frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(&DataStorage::instance->object(), first);
  EXPECT_TRUE(w.log().contains("Destroy duplicate instance"));
  EXPECT_TRUE(first->survives_scene_loads());
}

TEST(Store, BooleanReadingsAndPerLevelKeys) {
  eng::World w;
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  auto& p = w.prefs();
  // The value 2 is what tells the two readings apart; 0 and 1 read the same under both rules.
  p.set_int("MirrorOn", 2);
  p.set_int("MiniMap", 2);
  EXPECT_FALSE(s->Mirror());  // exactly 1 only
  EXPECT_TRUE(s->MiniMap());  // any non-zero
  s->LevelStatus(12, 1);
  s->BestTime(12, 95.5f);
  // The level number is appended to the key as it is, so level 12 uses "LevelNumber12" and
  // "BestTime12".
  EXPECT_EQ(p.get_int("LevelNumber12"), 1);
  EXPECT_FLOAT_EQ(p.get_float("BestTime12"), 95.5f);
  // ChangeCash may take the total below zero, here from 0 to -60. Pay is the call that refuses
  // when the cash is short.
  s->ChangeCash(-60);
  EXPECT_EQ(p.get_int("TotalEarning"), -60);
}

TEST(Store, FirstRunDateIsALocalDateOfNow) {
  eng::World w;
  auto fixed = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{9};
  // The clock is fixed before the store is made, since the date is written during its first run.
  w.device().set_clock([fixed] { return std::chrono::system_clock::time_point(fixed); });
  w.instantiate(Store());
  // The date is stored as the decimal text of a signed 64-bit number, so the set top bit shows up
  // as a minus sign.
  std::string text = DataStorage::instance->RentTruckModeTimer();
  long long v = std::stoll(text);
  EXPECT_LT(v, 0);  // bit 63 marks a local time
  std::chrono::system_clock::time_point back;
  ASSERT_TRUE(eng::decode_date(v, back));
  EXPECT_EQ(back, std::chrono::system_clock::time_point(fixed));
  // 2026-12-23 09:00 UTC in 100 ns ticks since year 1, with bit 63 set.
  EXPECT_EQ(static_cast<unsigned long long>(v) & ~(1ull << 63), 639336132000000000ull);
}

TEST(Store, FunnelStepsOnlyFromThePreviousStep) {
  eng::World w;
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  // The first argument is the step the store must be at. A new store is at 0, so this call is
  // refused; the next two move it to 1 and then 2, and the repeat from 1 is refused.
  EXPECT_FALSE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_TRUE(s->AdvanceFirstCycle(0, "SplashScreen_Ok"));
  EXPECT_TRUE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_FALSE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_EQ(s->FirstCycleTest(), 2);
  // Refused calls send no event, so each step is reported once.
  EXPECT_EQ(w.analytics().events(), (std::vector<std::string>{"SplashScreen_Ok", "MainMenu_Scene"}));
}

// Cash at the edges of 32 bits: whatever is stored, a change saturates and never wraps.
struct CashCase {
  const char* name;
  std::int64_t stored;  // as another tool may have written it
  long long change;
  int expected;
};

class StoreCashEdges : public ::testing::TestWithParam<CashCase> {};

TEST_P(StoreCashEdges, SaturatesAndNeverWraps) {
  const CashCase c = GetParam();
  eng::World w;
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  // Writes 64 bits straight into the preferences, as the ordinary int setter could not store a
  // value beyond the range.
  w.prefs().set_int64_for_test("TotalEarning", c.stored);
  s->ChangeCash(c.change);
  EXPECT_EQ(w.prefs().get_int("TotalEarning"), c.expected);
}

// A stored value is brought into range before the change is applied. So 2^35 less 1000 gives
// INT_MAX - 1000, not INT_MAX, and a value far below the minimum plus 5 gives INT_MIN + 5. The
// case one below the maximum reaches the limit exactly, without passing it.
INSTANTIATE_TEST_SUITE_P(
    Edges, StoreCashEdges,
    ::testing::Values(CashCase{"level0_payout_at_max", INT_MAX, 2080, INT_MAX},
                      CashCase{"stored_2_pow_31", 2147483648LL, 2080, INT_MAX},
                      CashCase{"stored_far_beyond", 1LL << 40, 1, INT_MAX},
                      CashCase{"one_below_max", INT_MAX - 1, 1, INT_MAX},
                      CashCase{"two_below_max", INT_MAX - 2, 1, INT_MAX - 1},
                      CashCase{"penalty_at_min", INT_MIN, -1, INT_MIN},
                      CashCase{"stored_below_min", -(1LL << 40), 5, INT_MIN + 5},
                      CashCase{"huge_gain", 0, 1LL << 62, INT_MAX},
                      CashCase{"huge_loss", 0, -(1LL << 62), INT_MIN},
                      CashCase{"pay_from_max_stored_beyond", 1LL << 35, -1000, INT_MAX - 1000}),
    [](const ::testing::TestParamInfo<CashCase>& i) { return std::string(i.param.name); });

TEST(StoreCash, SaturationIsLoggedOnceAndPaymentsNeedTheCash) {
  eng::World w;
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  w.prefs().set_int("TotalEarning", INT_MAX);
  s->ChangeCash(2080);
  s->ChangeCash(5000);
  int warnings = 0;
  // Counts the lines that begin with "Cash: ". The second gain hits the limit as well but adds no
  // further line.
  for (const auto& l : w.log().captured()) warnings += l.text.find("Cash: ") == 0;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(w.log().contains("Cash: 2147483647 + 2080 is beyond the 32-bit limit; kept at 2147483647"));

  w.prefs().set_int("TotalEarning", 999);
  EXPECT_FALSE(s->Pay(1000));
  EXPECT_EQ(s->Cash(), 999);
  EXPECT_FALSE(s->Pay(-5)) << "a negative price would pay the player";
  EXPECT_EQ(s->Cash(), 999);
  // A price equal to the cash is accepted, and a price of 0 goes through even with nothing left.
  EXPECT_TRUE(s->Pay(999));
  EXPECT_EQ(s->Cash(), 0);
  EXPECT_TRUE(s->Pay(0));
}

// Each cash line's change is the difference from the line before it, in a
// transaction of several changes and across one that failed.
TEST(StoreCash, TraceChangesSumToTheChangeOfTheCash) {
  eng::World w;
  // Trace lines have to be kept from before the first change, as they are read back at the end.
  w.trace().set_keep(true);
  w.instantiate(Store());
  DataStorage* s = DataStorage::instance.get();
  w.prefs().set_int("TotalEarning", 5000);
  {
    eng::PrefTransaction basket(w.prefs());
    ASSERT_TRUE(s->Pay(800));
    ASSERT_TRUE(s->Pay(1200));
    basket.commit();
  }
  // From here writes fail, both inside the transaction and for the single change after it, so the
  // cash stays at 3000 and those three lines report a change of 0.
  w.prefs().fail_writes_for_test(13);  // SQLITE_FULL
  {
    eng::PrefTransaction lost(w.prefs());
    s->ChangeCash(700);
    s->ChangeCash(300);
    lost.commit();
  }
  s->ChangeCash(50);
  w.prefs().fail_writes_for_test(0);
  // Saturates from 3000, so the change traced is 2147483647 - 3000 = 2147480647 and not the amount
  // asked for.
  s->ChangeCash(INT_MAX);
  std::vector<std::string> cash;
  for (const auto& l : w.trace().lines())
    if (l.find("\"type\":\"cash\"") != std::string::npos) cash.push_back(l.substr(l.find("\"value\"")));
  // The changes add up to 2147478647, which is the final cash less the 5000 at the start. Setting
  // those 5000 directly in the preferences leaves no cash line.
  EXPECT_EQ(cash, (std::vector<std::string>{
                      "\"value\":4200,\"change\":-800}", "\"value\":3000,\"change\":-1200}",
                      "\"value\":3000,\"change\":0}", "\"value\":3000,\"change\":0}",
                      "\"value\":3000,\"change\":0}", "\"value\":2147483647,\"change\":2147480647}"}));
}

}  // namespace
