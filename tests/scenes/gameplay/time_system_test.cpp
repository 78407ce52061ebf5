// The level timer.
#include <gtest/gtest.h>

#include "gameplay/level_designing.h"
#include "gameplay/time_system.h"
#include "support/gameplay_fixture.h"

namespace {

// Checks the timer from its text format up to its part in the scene. The first two tests need no
// scene: one feeds plain numbers to Format, the other steps a lone timer through a long run. The
// fixture tests load a level and let the dialogues start and hold the clock. GameOverTime closes a
// run by turning total_time, the time granted, into the time taken, using what is left in time.
TEST(TimerFormat, MinutesAndSecondsTruncated) {
  struct Case {
    float s;
    const char* text;
  };
  for (Case c : {Case{59.9f, "00:59"}, Case{6000.0f, "100:00"}, Case{370.0f, "06:10"}, Case{-0.2f, "00:00"},
                 Case{0.0f, "00:00"}})
    EXPECT_EQ(TimeSystem::Format(c.s), c.text) << c.s;
}

// A long level counted frame by frame: the time taken is the time the timer
// ran, not more (a 17-minute run once stored 1.6 s too many).
TEST(TimerCount, ALongRunTakesTheTimeItRan) {
  eng::World w;
  auto* timer = w.create("TimeSystem")->add<TimeSystem>();
  w.frame();
  timer->time = timer->total_time = 1560.0f;
  timer->TimeResume(true);
  // Near 1560 neighbouring floats lie about 0.00012 apart, so plainly subtracting 1/60 each frame
  // would round every step and drift by more than a second. The 0.01 tolerance below catches that.
  const int frames = 62000;  // 1033.3 s
  for (int i = 0; i < frames; ++i) w.frame();
  timer->TimeResume(false);
  const float left = timer->time;
  EXPECT_NEAR(left, 1560.0f - frames / 60.0f, 0.01f);
  timer->GameOverTime();
  // About 526.67 s are left of 1560, so total_time must now read about 1033.33.
  EXPECT_NEAR(timer->total_time, frames / 60.0f, 0.01f);
}

class Timer : public GameplayFixture {
 protected:
  TimeSystem* t() { return hub->time_system.get(); }
};

TEST_F(Timer, StartsHeldAtTheLevelTimeAndRunsWithTheHud) {
  Load(0);
  float level_time = hub->levels_designing->LevelTime();
  ASSERT_GT(level_time, 0.0f);
  EXPECT_EQ(t()->time, level_time);
  Seconds(2.0f);
  EXPECT_EQ(t()->time, level_time);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  Seconds(2.0f);
  // The tolerance is a little over one frame (1/60 s), as the clock may start a frame early or
  // late.
  EXPECT_NEAR(t()->time, level_time - 2.0f, 0.02f);
  float held = t()->time;
  ui->Dialogue(DialogueType::Pause, true);
  Seconds(3.0f);
  ui->Dialogue(DialogueType::Pause, false);
  EXPECT_EQ(t()->time, held);  // a pause costs nothing
}

TEST_F(Timer, ExtraTimeCountsTowardTheTimeTakenAndTheBestTime) {
  Load(3);
  t()->time = t()->total_time = 300.0f;
  // Raises the time granted to 300 + 120 = 420. With 50 left, the time taken is 370 s, shown as
  // 06:10.
  t()->ResetTime(120.0f);
  t()->time = 50.0f;
  t()->GameOverTime();
  EXPECT_EQ(t()->level_complete_time->text, "06:10");
  EXPECT_FLOAT_EQ(store->BestTime(3), 370.0f);
  // An equal time does not overwrite; a better one does; a record under 1 s is no record.
  struct Case {
    float stored, taken, expect;
  };
  for (Case c : {Case{370, 370, 370}, Case{370, 200, 200}, Case{0.5f, 900, 900}, Case{100, 200, 100}}) {
    store->BestTime(3, c.stored);
    t()->total_time = c.taken;
    // With nothing left, the time taken equals total_time, so each case sets it directly.
    t()->time = 0;
    t()->GameOverTime();
    EXPECT_FLOAT_EQ(store->BestTime(3), c.expect);
  }
}

TEST_F(Timer, ShowsZeroOnTheFrameTimeRunsOut) {
  Load(0);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  // Less than one frame (about 0.0167 s), so the next frame passes zero and the text must not go
  // negative.
  t()->time = 0.01f;
  Frames(1);
  EXPECT_EQ(t()->timer->text, "00:00");
  EXPECT_TRUE(Shown(DialogueType::TimeRewardedVideo));
}

TEST_F(Timer, ModeRunHasNoTimer) {
  Load(18);
  EXPECT_FALSE(t()->enabled());
  for (auto& o : ui->time_ui) EXPECT_FALSE(o->active_self());
  ui->Dialogue(DialogueType::GamePlayUI, true);
  // An empty clock brings up the offer in a timed level, so this would show a timer still running.
  t()->time = 0.0f;
  Seconds(1.0f);
  EXPECT_FALSE(Shown(DialogueType::TimeRewardedVideo));
}

}  // namespace
