// How a run ends: pay-out, unlocks, dialogues and events.
#include <gtest/gtest.h>

#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "driving/mobile_input_manager.h"
#include "gameplay/time_system.h"
#include "platform/services/ads.h"
#include "support/gameplay_fixture.h"

namespace {

// Ends runs by calling the game manager directly, then checks what each ending leaves behind: the
// balance, unlocked levels, dialogues and analytics events. SetRun puts the figures of the pay-out
// into the hub and the current level's entry, so it has to follow Load and any change of
// current_job_index. Cash changes within the call, while a level's result panel opens and counts
// up over the next seconds, so the tests step simulated time between checks. The later tests cover
// stopping, running out of time and the start of a run.
class GameFlow : public GameplayFixture {
 protected:
  GameManager* gm() { return hub->game_manager.get(); }
  void SetRun(int reward, int bonus, int incentives, int penalties) {
    hub->levels_designing->levels[static_cast<size_t>(hub->levels_designing->current_job_index)].level_reward = reward;
    hub->parking_bonus = bonus;
    hub->reward_points = incentives;
    hub->rule_violation_points = penalties;
  }
};

TEST_F(GameFlow, CompletedLevelPaysRewardBonusAndIncentivesLessPenalties) {
  Load(3);
  hub->levels_designing->current_job_index = 3;
  store->world().prefs().set_int("TotalEarning", 100);
  SetRun(2000, 500, 150, 50);
  gm()->LevelComplete();
  // 100 held + 2000 + 500 + 150 - 50 = 2700.
  EXPECT_EQ(store->Cash(), 2700);
  EXPECT_EQ(store->LevelStatus(4), 1);
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  EXPECT_TRUE(hub->camera_control->level_complete_view);
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);  // the truck is stopped
  EXPECT_EQ(SoundManager::instance->requests.back(), "LevelComplete");
  EXPECT_FALSE(Shown(DialogueType::LevelComplete));
  Seconds(1.0f);
  EXPECT_TRUE(Shown(DialogueType::LevelComplete));
  // The two events number levels differently: CompleteLevel counts from 1 and
  // LevelCompleteFirstTime from 0, so both names mean level 3.
  EXPECT_EQ(Events("CompleteLevel4"), 1);
  EXPECT_EQ(Events("LevelCompleteFirstTime3"), 1);
  // The result panel counts up to the exact figures.
  Seconds(8.0f);
  // The panel shows what the run itself paid, 2000 + 500 + 150 - 50 = 2600, without the 100 held
  // before.
  EXPECT_EQ(ui->points_ui[0].total->object().get<eng::ui::Text>()->text, "2600");
  EXPECT_EQ(ui->points_ui[0].level_reward->object().get<eng::ui::Text>()->text, "2000");
}

// The last level counts its pay-out up and offers the double reward like the
// others; the game-complete notice follows once the panel leads on.
TEST_F(GameFlow, LastLevelPresentsItsPayOutThenShowsGameCompleteAndUnlocksNothing) {
  struct Case {
    int level;
    bool last;
  };
  world.service<eng::AdsService>().initialize(true);  // by the start-up scene in the game
  world.frame();
  // Level 17 has no career level after it, as 18 is the mode run, so status 18 must stay 0. Level
  // 16 is the contrast, which unlocks 17 and shows no game-complete notice.
  for (Case c : {Case{17, true}, Case{16, false}}) {
    SCOPED_TRACE(c.level);
    Load(c.level);
    hub->levels_designing->current_job_index = c.level;
    SetRun(3000, 500, 0, 0);
    gm()->LevelComplete();
    Seconds(1.0f);
    EXPECT_TRUE(Shown(DialogueType::LevelComplete));
    EXPECT_FALSE(Shown(DialogueType::GameComplete));
    EXPECT_EQ(store->LevelStatus(c.level + 1), c.last ? 0 : 1);
    Seconds(2.0f);
    EXPECT_EQ(ui->points_ui[0].total->object().get<eng::ui::Text>()->text, "3500");
    EXPECT_TRUE(Shown(DialogueType::DoubleRewardPanel));
    // The buttons stay hidden while the offer is open, so the panel leads on only after the offer
    // has ended.
    EXPECT_FALSE(ui->level_Complete_btns->active_self());
    Seconds(4.5f);  // the offer runs out
    EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
    EXPECT_TRUE(ui->level_Complete_btns->active_self());
    EXPECT_EQ(Shown(DialogueType::GameComplete), c.last);
    EXPECT_EQ(ui->completion_status[0]->active_self(), !c.last);  // "next level unlocked"
  }
}

TEST_F(GameFlow, FailedLevelPaysOnlyIncentivesLessPenalties) {
  Load(0);
  store->world().prefs().set_int("TotalEarning", 1000);
  SetRun(2000, 500, 40, 100);
  gm()->LevelFail();
  // 1000 + 40 - 100 = 940. The reward of 2000 and the bonus of 500 are set so that paying either
  // by mistake would show.
  EXPECT_EQ(store->Cash(), 940);
  EXPECT_TRUE(Shown(DialogueType::LevelFail));
  EXPECT_EQ(Events("LevelFailFirstTime0"), 1);
  EXPECT_EQ(Events("FailLevel1"), 1);
  Seconds(8.0f);
  auto text = [&](const eng::Ref<CashIncrement>& c) { return c->object().get<eng::ui::Text>()->text; };
  EXPECT_EQ(text(ui->points_ui[1].level_reward), "0");
  EXPECT_EQ(text(ui->points_ui[1].parking_bonus), "0");
  // 40 - 100: the count-up has to reach a negative total as well.
  EXPECT_EQ(text(ui->points_ui[1].total), "-60");
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  // The first fail is sent once ever: the next run ends in game over.
  Load(0);
  gm()->GameOver();
  EXPECT_EQ(Events("LevelFailFirstTime0"), 1);
  // Game over counts as a failed run too, so the event of each run goes from 1 to 2 while the
  // first-time event stays at 1.
  EXPECT_EQ(Events("FailLevel1"), 2);
  EXPECT_TRUE(Shown(DialogueType::GameOver));
}

TEST_F(GameFlow, CashMayGoBelowZero) {
  Load(2);
  SetRun(0, 0, 0, 300);
  gm()->GameOver();
  // The penalty is taken in full from an empty balance instead of stopping at 0.
  EXPECT_EQ(store->Cash(), -300);
}

TEST_F(GameFlow, ModeRunJobPaysFixedRewardAndShowsResultAtOnce) {
  Load(18);
  store->CurrentMode(1);
  hub->parking_bonus = 500;
  gm()->JobComplete();
  // The fixed 5000 of a mode run plus the parking bonus of 500.
  EXPECT_EQ(store->Cash(), 5500);
  // No time is stepped before this check: a job's result opens within the call, unlike a level's,
  // which is still closed when LevelComplete returns.
  EXPECT_TRUE(Shown(DialogueType::LevelComplete));
  EXPECT_TRUE(ui->completion_status[1]->active_self());
  EXPECT_FALSE(ui->completion_status[0]->active_self());
  EXPECT_EQ(Events("CompleteJob19"), 1);
  // A finished job unlocks nothing, so the status after index 18 stays 0.
  EXPECT_EQ(store->LevelStatus(19), 0);
}

TEST_F(GameFlow, StopAndResumeLeaveTheTimerRunningAndTheBrakeOff) {
  Load(1);
  // Switched on first, so that the check after the stop proves it was turned off.
  hub->mobile_Input->auto_acceleration_on = true;
  gm()->GameStop();
  // Without an argument TimeResume reports whether the clock is running.
  EXPECT_FALSE(hub->time_system->TimeResume());
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);
  EXPECT_FALSE(hub->mobile_Input->auto_acceleration_on);
  gm()->GameResume();
  EXPECT_TRUE(hub->time_system->TimeResume());
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 0.0f);
}

TEST_F(GameFlow, OutOfTimeStopsTheGameAndOffersExtraTime) {
  Load(0);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  // Half a second is left and 0.6 s is stepped, so the clock crosses zero without waiting out the
  // level's full time.
  hub->time_system->time = 0.5f;
  Seconds(0.6f);
  EXPECT_TRUE(Shown(DialogueType::TimeRewardedVideo));
  EXPECT_FALSE(hub->time_system->TimeResume());
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);
}

TEST_F(GameFlow, FirstRunSendsStartEventsAndAdvancesTheFunnel) {
  world.set_scenes(scenes::All());
  // The store has to exist before Load here, because the counter is set to 5 first and the load
  // must then move it on to 6.
  scenes::EnsureAppWide(world);
  DataStorage::instance->FirstCycleTest(5);
  Load(6);
  EXPECT_EQ(Events("StartLevel7"), 1);
  EXPECT_EQ(Events("GamePlay_Scene"), 1);
  EXPECT_EQ(store->FirstCycleTest(), 6);
  auto& r = SoundManager::instance->requests;
  // Searched for anywhere in the list, so other sounds requested during the load do not upset the
  // check.
  EXPECT_NE(std::find(r.begin(), r.end(), "Music -1"), r.end());
  EXPECT_NE(std::find(r.begin(), r.end(), "GamePlayBackgroudSound"), r.end());
}

TEST_F(GameFlow, ModeRunStartSendsTheMode) {
  scenes::EnsureAppWide(world);
  // Set before the load, since the start event is sent during it and carries the mode's number.
  DataStorage::instance->CurrentMode(2);
  Load(18);
  EXPECT_EQ(Events("StartMode2"), 1);
  EXPECT_EQ(hub->levels_designing->LevelReward(), 5000);
}

TEST_F(GameFlow, HubIsReplacedByTheNextGameplayLoad) {
  Load(0);
  // This reference turns false when its hub is destroyed, which is how the test sees that the old
  // one is gone and not merely replaced as the instance.
  eng::Ref<GamePlayInfo> first = GamePlayInfo::instance;
  // A mark on the old hub: the new one must start from 0 and not carry the 70 over.
  hub->reward_points = 70;
  world.load_scene(scenes::kGameplay);
  world.frame();
  EXPECT_FALSE(first);
  ASSERT_TRUE(GamePlayInfo::instance);
  EXPECT_EQ(GamePlayInfo::instance->reward_points, 0);
  EXPECT_EQ(GamePlayInfo::instance->damage_count, 1.0f);
  EXPECT_TRUE(DataStorage::instance);  // the store survives
}

}  // namespace
