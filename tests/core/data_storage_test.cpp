// The player's store: first-run defaults, device tiers, key names.
#include <gtest/gtest.h>

#include "core/data_storage.h"
#include "platform/device/device.h"
#include "scenes/scene_list.h"

namespace {

// A memory size and the first-run values it must lead to. One flag covers the mirror and the mini
// map, as both go on or off together.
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
  // Must come before the store is created, because creating it is what reads the memory size and
  // writes the defaults.
  w.device().set_memory_mb(c.memory_mb);
  w.instantiate(scenes::DataStorageTemplate());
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

// The sizes lie on both sides of each limit: 1000 MB is still the lowest tier and 1001 the middle
// one, 3000 is still the middle one and 3001 the highest.
INSTANTIATE_TEST_SUITE_P(Memory, StoreTiers,
                         ::testing::Values(TierCase{512, 0, 0, false}, TierCase{1000, 0, 0, false},
                                           TierCase{1001, 1, 3, false}, TierCase{3000, 1, 3, false},
                                           TierCase{3001, 2, 5, true}, TierCase{8192, 2, 5, true}));

TEST(Store, SecondStartWritesNoDefaults) {
  eng::World w;
  w.device().set_memory_mb(4000);
  w.instantiate(scenes::DataStorageTemplate());
  DataStorage* s = DataStorage::instance.get();
  // A device with 4000 MB gets quality 2 by default, so the 0 read after the restart can only be
  // the stored choice.
  s->QualitySettingIndex(0);
  s->SteeringOption(2);
  w.set_quality_level(3);  // what a menu would leave
  w.destroy(&s->object());
  // The destroyed store goes away as the frame runs, and the instance must be empty before a
  // second one is made, or that one would count as a duplicate.
  w.frame();
  ASSERT_FALSE(DataStorage::instance);
  // Taken after the old store is gone, so that only writes made by the second start can change the
  // count.
  auto writes = w.prefs().write_count();
  w.instantiate(scenes::DataStorageTemplate());
  EXPECT_EQ(w.prefs().write_count(), writes);
  EXPECT_EQ(DataStorage::instance->QualitySettingIndex(), 0);
  EXPECT_EQ(DataStorage::instance->SteeringOption(), 2);
  EXPECT_EQ(w.quality_level(), 0);  // the stored choice is applied on every start
}

TEST(Store, DuplicateRemovesItselfAndKeepsTheFirst) {
  eng::World w;
  eng::GameObject* first = w.instantiate(scenes::DataStorageTemplate());
  // Held as an ObjectRef because the object is destroyed in the next frame; the reference then
  // tests false, where a plain pointer would dangle.
  eng::ObjectRef second = w.instantiate(scenes::DataStorageTemplate());
  w.frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(&DataStorage::instance->object(), first);
  EXPECT_TRUE(w.log().contains("Destroy duplicate instance"));
  EXPECT_TRUE(first->survives_scene_loads());
}

TEST(Store, BooleanReadingsAndPerLevelKeys) {
  eng::World w;
  w.instantiate(scenes::DataStorageTemplate());
  DataStorage* s = DataStorage::instance.get();
  auto& p = w.prefs();
  // The value 2 separates the two readings: it is not zero, yet it is not 1.
  p.set_int("MirrorOn", 2);
  p.set_int("MiniMap", 2);
  EXPECT_FALSE(s->Mirror());  // exactly 1 only
  EXPECT_TRUE(s->MiniMap());  // any non-zero
  s->LevelStatus(12, 1);
  s->BestTime(12, 95.5f);
  EXPECT_EQ(p.get_int("LevelNumber12"), 1);
  EXPECT_FLOAT_EQ(p.get_float("BestTime12"), 95.5f);
  // A debt is stored as it is, not raised to zero.
  s->Cash(-60);
  EXPECT_EQ(p.get_int("TotalEarning"), -60);
}

TEST(Store, FirstRunDateIsALocalDateOfNow) {
  eng::World w;
  // A fixed clock makes the ticks predictable: 739972 whole days of 864000000000 ticks plus 9
  // hours of 36000000000 give 639336132000000000.
  auto fixed = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{9};
  w.device().set_clock([fixed] { return std::chrono::system_clock::time_point(fixed); });
  w.instantiate(scenes::DataStorageTemplate());
  std::string text = DataStorage::instance->RentTruckModeTimer();
  // With bit 63 set the number is negative as a signed value, so it is parsed as signed and masked
  // as unsigned below.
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
  w.instantiate(scenes::DataStorageTemplate());
  DataStorage* s = DataStorage::instance.get();
  // The counter is still 0, so step 1 is refused. Each accepted call raises it by one, which is
  // why repeating step 1 later fails as well.
  EXPECT_FALSE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_TRUE(s->AdvanceFirstCycle(0, "SplashScreen_Ok"));
  EXPECT_TRUE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_FALSE(s->AdvanceFirstCycle(1, "MainMenu_Scene"));
  EXPECT_EQ(s->FirstCycleTest(), 2);
  // Only the two accepted steps send an event; the refused calls leave no trace here.
  EXPECT_EQ(w.analytics().events(), (std::vector<std::string>{"SplashScreen_Ok", "MainMenu_Scene"}));
}

}  // namespace
