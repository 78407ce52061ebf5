// Every way the gameplay scene changes cash, at the edges of 32 bits: a
// stored value of 2^31 or more reads as the largest cash, and no pay-out,
// penalty, video or refill wraps it round.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "platform/services/ads.h"
#include "support/gameplay_fixture.h"

namespace {

// Runs one parameterised test over a table of ways cash can change. Each row names a stored
// balance, a change and the expected result; the test writes the balance into the prefs, applies
// the change, then compares both the store's reading and the saved int with the expectation. The
// using-declarations re-export fixture members as public, because the table's lambdas are not
// members and reach the fixture only through a reference.
class CashLimits : public GameplayFixture {
 public:
  using GameplayFixture::Frames;
  using GameplayFixture::hub;
  using GameplayFixture::Seconds;
  using GameplayFixture::store;
  using GameplayFixture::ui;
  using GameplayFixture::world;
  int FuelPrice() const { return hub->fuel_handling->fuel_cash; }
};

struct WayCase {
  const char* name;
  std::int64_t stored;
  std::function<void(CashLimits&)> change;
  // A function rather than a number, because the refill rows need the fuel price, which can be
  // read only once the scene is loaded.
  std::function<long long(CashLimits&)> expected;
};

class GameplayCashWays : public CashLimits, public ::testing::WithParamInterface<WayCase> {};

TEST_P(GameplayCashWays, SaturateAtThe32BitLimits) {
  const WayCase& c = GetParam();
  world.service<eng::AdsService>().initialize(true);
  world.frame();
  Load(0);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  // Written as 64 bits and after the load, so that a value such as 1LL << 40 reaches the prefs
  // unchanged and the game code has to cope with reading it.
  world.prefs().set_int64_for_test("TotalEarning", c.stored);
  c.change(*this);
  EXPECT_EQ(store->Cash(), c.expected(*this));
  EXPECT_EQ(world.prefs().get_int("TotalEarning"), c.expected(*this));
}

const WayCase kWays[] = {
    {"level_payout_at_max", INT_MAX,
     [](CashLimits& f) {
       f.hub->parking_bonus = 500;
       f.hub->game_manager->LevelComplete();
     },
     [](CashLimits&) { return INT_MAX; }},
    {"level_payout_stored_beyond_32_bits", 2147483648LL,
     [](CashLimits& f) { f.hub->game_manager->LevelComplete(); }, [](CashLimits&) { return INT_MAX; }},
    {"payout_items_beyond_32_bits", 0,
     [](CashLimits& f) {
       // Here the pay-out overflows by itself: INT_MAX + 500 is past 32 bits before it meets the
       // balance of 0.
       f.hub->reward_points = INT_MAX;
       f.hub->parking_bonus = 500;
       f.hub->game_manager->LevelComplete();
     },
     [](CashLimits&) { return INT_MAX; }},
    {"fail_with_tolls_at_min", INT_MIN + 10,
     [](CashLimits& f) {
       f.hub->rule_violation_points = INT_MAX;  // tolls and red lights
       f.hub->game_manager->LevelFail();
     },
     [](CashLimits&) { return INT_MIN; }},
    {"job_payout_at_max", INT_MAX, [](CashLimits& f) { f.hub->game_manager->JobComplete(); },
     [](CashLimits&) { return INT_MAX; }},
    {"double_reward_at_max", INT_MAX - 100,
     [](CashLimits& f) {
       f.hub->game_manager->LevelComplete();
       f.Seconds(5.0f);
       f.Frames(90);
       f.ui->ControlsHandling(GameplayCommand::DoubleReward);
       f.Frames(1);
       // A balance held at INT_MAX looks the same with or without the second payment, so the log
       // line is what shows that the doubling ran.
       EXPECT_TRUE(f.world.log().contains("Double Reward "));
     },
     [](CashLimits&) { return INT_MAX; }},
    {"free_cash_video_pays_the_refill", 2147483648LL,
     [](CashLimits& f) {
       // The expected balance is INT_MAX less one fuel price: the video's cash cannot raise a
       // balance that already reads as the largest, and the refill is then charged from it.
       f.ui->Dialogue(DialogueType::NotEnoughCash, true);
       f.ui->ControlsHandling(GameplayCommand::FreeCashVideo);
       f.Frames(1);
     },
     [](CashLimits& f) { return INT_MAX - static_cast<long long>(f.FuelPrice()); }},
    {"fuel_refill_from_beyond_32_bits", 1LL << 40, [](CashLimits& f) { f.hub->fuel_handling->FuelRefill(); },
     [](CashLimits& f) { return INT_MAX - static_cast<long long>(f.FuelPrice()); }},
    {"fuel_refill_refused_at_min", INT_MIN, [](CashLimits& f) { f.hub->fuel_handling->FuelRefill(); },
     [](CashLimits&) { return INT_MIN; }},
};

INSTANTIATE_TEST_SUITE_P(Ways, GameplayCashWays, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<WayCase>& i) { return std::string(i.param.name); });

}  // namespace
