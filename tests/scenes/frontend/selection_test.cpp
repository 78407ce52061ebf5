// Mode and level selection on the real scenes, headless.
#include <gtest/gtest.h>

#include <chrono>

#include "core/data_storage.h"
#include "frontend/level_selection.h"
#include "frontend/mode_selection.h"
#include "platform/services/ads.h"
#include "scenes/scene_list.h"

namespace {

using namespace std::chrono;

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    w.set_scenes(scenes::All());
    w.load_scene_now(scenes::kMainMenu);  // creates the store
    store = DataStorage::instance.get();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) w.frame();
  }
  LevelSelection* Levels() {
    w.load_scene_now(scenes::kLevelSelection);
    Seconds(0.1f);
    return w.find_component<LevelSelection>();
  }
  bool Shown(const eng::ObjectRef& o) { return o.get() && o->active_self(); }
  eng::World w;
  DataStorage* store = nullptr;
};

TEST(ModeCountdown, CountsDownFromTheFirstRunWithItsOwnRounding) {
  EXPECT_EQ(ModeSelection::CountdownText(hours(0)), "47:59:60");
  EXPECT_EQ(ModeSelection::CountdownText(hours(30)), "17:59:60");
  EXPECT_EQ(ModeSelection::CountdownText(hours(47) + minutes(59) + seconds(59)), "00:00:01");
  EXPECT_EQ(ModeSelection::CountdownText(-hours(5)), "47:59:60");  // clock set back before the first run
}

TEST_F(Selection, FreeRoamingOpensWithLevelsOneToFiveAndALockedTileExplainsItself) {
  w.load_scene_now(scenes::kModeSelection);
  Seconds(1.2f);
  auto* modes = w.find_component<ModeSelection>();
  ASSERT_NE(modes, nullptr);
  EXPECT_TRUE(Shown(modes->lock_free_mode));
  modes->ModeSelectBtn(1);
  modes->ModeSelectBtn(1);  // second tap on the locked tile: the message, no scene change
  Seconds(0.1f);
  EXPECT_EQ(w.active_scene(), scenes::kModeSelection);
  EXPECT_TRUE(Shown(modes->msg_dialogue));
  EXPECT_EQ(store->FreeRoaming(), 0);

  for (int i = 1; i <= 5; ++i) store->LevelStatus(i, 1);
  w.load_scene_now(scenes::kModeSelection);
  Seconds(0.1f);
  modes = w.find_component<ModeSelection>();
  EXPECT_FALSE(Shown(modes->lock_free_mode));
  EXPECT_EQ(store->FreeRoaming(), 1);
  modes->ModeSelectBtn(1);
  modes->ModeSelectBtn(1);
  Seconds(0.1f);
  EXPECT_EQ(run::current_level, run::kModeRun);
  EXPECT_EQ(store->CurrentMode(), 1);
  EXPECT_EQ(w.active_scene(), scenes::kGarage);  // through the loading scene
  run::current_level = 0;
}

// A mode-unlock video watched while driving opened it before the levels did.
TEST_F(Selection, FreeRoamingOpenedByAVideoShowsNoLock) {
  store->FreeRoaming(1);
  w.load_scene_now(scenes::kModeSelection);
  Seconds(0.1f);
  auto* modes = w.find_component<ModeSelection>();
  ASSERT_NE(modes, nullptr);
  EXPECT_FALSE(Shown(modes->lock_free_mode));
  modes->ModeSelectBtn(1);
  modes->ModeSelectBtn(1);
  Seconds(0.1f);
  EXPECT_EQ(w.active_scene(), scenes::kGarage);
  run::current_level = 0;
}

TEST_F(Selection, TruckRentOpensFortyEightHoursAfterTheFirstRun) {
  w.load_scene_now(scenes::kModeSelection);
  Seconds(0.1f);
  auto* modes = w.find_component<ModeSelection>();
  EXPECT_FALSE(modes->rent_truck_modeUnlock);
  EXPECT_EQ(modes->rent_truck_timer->text.substr(0, 3), "47:");
  w.device().set_clock_offset(hours(48));
  Seconds(0.1f);
  EXPECT_TRUE(modes->rent_truck_modeUnlock);
  EXPECT_FALSE(Shown(modes->rent_truck_msg));
}

TEST_F(Selection, FreshInstallPagesAndTwoTapStart) {
  LevelSelection* levels = Levels();
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->level_range, 18);
  const auto& b = levels->level_btn;
  EXPECT_TRUE(Shown(b[0].start_btn));
  EXPECT_TRUE(Shown(b[1].rewarded_video_btn));  // its predecessor is unlocked
  bool listed = false;
  for (int n : store->rewarded_video_level_number) listed |= n == 2;
  EXPECT_EQ(Shown(b[2].lock_btn), !listed);
  EXPECT_FALSE(Shown(levels->back_btn));
  for (int page = 0; page < 4; ++page) levels->LevelUpdate(1);
  EXPECT_EQ(levels->selected_level, 16);
  EXPECT_FALSE(Shown(levels->next_btn));
  EXPECT_TRUE(Shown(b[1].parent));
  EXPECT_FALSE(Shown(b[2].parent));
  EXPECT_FALSE(Shown(b[3].parent));
  levels->LevelUpdate(1);  // no page past the last: a warning, nothing moves
  EXPECT_EQ(levels->selected_level, 16);
  EXPECT_TRUE(w.log().contains("LevelSelection: no page"));

  for (int page = 0; page < 4; ++page) levels->LevelUpdate(-1);
  levels->LevelStart(0);
  Seconds(0.1f);
  EXPECT_EQ(w.active_scene(), scenes::kLevelSelection);  // the first tap only selects
  levels->LevelStart(0);
  Seconds(0.1f);
  EXPECT_EQ(run::current_level, 0);
  EXPECT_EQ(store->LastSelectedLevel(), 0);
  EXPECT_NE(w.active_scene(), scenes::kLevelSelection);
}

// "Next" on a result card stores the level it leads on to: the selection opens on that level's page
// with it selected, so one more tap starts it; a card the player picks first is not overridden.
TEST_F(Selection, OpensOnThePageOfTheLastSelectedLevelWithItSelected) {
  for (int i = 1; i <= 5; ++i) store->LevelStatus(i, 1);
  store->LastSelectedLevel(5);
  LevelSelection* levels = Levels();
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->selected_level, 4);
  EXPECT_TRUE(Shown(levels->back_btn));
  Seconds(1.5f);
  auto selected = [&](int i) {
    return levels->level_btn[static_cast<std::size_t>(i)].parent->get<eng::ui::Animator>()->get_bool("ButtonSelect");
  };
  EXPECT_TRUE(selected(1));
  EXPECT_TRUE(Shown(levels->level_btn[1].highlight));
  EXPECT_FALSE(selected(0));
  levels->LevelStart(1);
  Seconds(0.1f);
  EXPECT_EQ(run::current_level, 5);
  EXPECT_EQ(w.active_scene(), scenes::kGarage);

  // A card tapped before the selection comes: it stays the one selected and nothing starts.
  store->LastSelectedLevel(2);
  levels = Levels();
  EXPECT_EQ(levels->selected_level, 0);
  levels->LevelStart(0);
  Seconds(1.6f);
  EXPECT_EQ(w.active_scene(), scenes::kLevelSelection);
  EXPECT_TRUE(selected(0));
  EXPECT_FALSE(selected(2));

  // Out of range (written by another tool): the last level's page.
  w.prefs().set_int("LastSelectedLevel", 99);
  levels = Levels();
  EXPECT_EQ(levels->selected_level, 0) << "an out-of-range key reads its first-run value";
  run::current_level = 0;
}

TEST_F(Selection, VideoUnlocksOnceAndOfflineShowsTheConnectionError) {
  w.service<eng::AdsService>().initialize(true);
  Seconds(0.1f);
  LevelSelection* levels = Levels();
  w.device().set_network(eng::NetworkReachability::NotReachable);
  levels->ShowRewardedVideo(1);
  Seconds(0.1f);
  EXPECT_TRUE(w.log().contains("Error. Check internet connection!"));
  EXPECT_TRUE(Shown(levels->connection_error));
  EXPECT_EQ(store->LevelStatus(1), 0);
  levels->invoke("CloseConnectionError");
  EXPECT_FALSE(Shown(levels->connection_error));
  w.device().set_network(eng::NetworkReachability::ViaLocalArea);
  levels->ShowRewardedVideo(1);
  Seconds(0.2f);
  EXPECT_EQ(store->LevelStatus(1), 1);
  EXPECT_TRUE(Shown(levels->level_btn[1].start_btn));
  EXPECT_TRUE(Shown(levels->level_btn[2].rewarded_video_btn));  // the next one is offered now
  levels->VideoComplete();  // a late second event grants nothing more
  EXPECT_EQ(store->LevelStatus(2), 0);
}

// Whatever becomes of the video, the level stays locked unless it was watched
// to the end, and its video button is still there to try again.
TEST_F(Selection, AVideoThatIsNotWatchedToTheEndUnlocksNothing) {
  struct Outcome {
    const char* name;
    void (eng::AdsService::*knob)(bool);
    bool ready;
    int unlocked;
  };
  const Outcome outcomes[] = {
      {"closed early", &eng::AdsService::set_close_early, true, 0},
      {"fails to play", &eng::AdsService::set_show_fails, true, 0},
      {"none ready", nullptr, false, 0},
      {"ends inside the show call", &eng::AdsService::set_complete_in_show, true, 1},
  };
  auto& ads = w.service<eng::AdsService>();
  ads.initialize(true);
  Seconds(0.1f);
  LevelSelection* levels = Levels();
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.name);
    store->LevelStatus(1, 0);
    if (o.knob) (ads.*o.knob)(true);
    ads.set_videos_ready(o.ready);
    levels->ShowRewardedVideo(1);
    Seconds(0.2f);
    if (o.knob) (ads.*o.knob)(false);
    ads.set_videos_ready(true);
    ads.load_rewarded(LevelSelection::kPlacement);
    EXPECT_EQ(store->LevelStatus(1), o.unlocked);
    EXPECT_EQ(Shown(levels->level_btn[1].rewarded_video_btn), o.unlocked == 0);
    EXPECT_FALSE(ads.showing().active);
  }
}

// A card names its cargo as a player would ("Cement pipes") and shows a best time, labelled, only
// once the level has been finished.
TEST_F(Selection, CardsNameTheirCargoAndShowABestTimeOnlyAfterAFinish) {
  store->BestTime(1, 95.7f);
  LevelSelection* levels = Levels();
  ASSERT_NE(levels, nullptr);
  const auto& b = levels->level_btn;
  auto cargo = [&](int i) { return b[static_cast<std::size_t>(i)].icon->object().find_child("Name")->get<eng::ui::Text>()->text; };
  EXPECT_EQ(cargo(3), "Cement pipes");
  EXPECT_EQ(cargo(0), "Cargo boxes");
  EXPECT_EQ(b[0].time->text, "") << "no time before a first finish";
  EXPECT_EQ(b[1].time->text, "Best 01:35");
}

TEST(LevelTimes, BestTimeShowsWholeMinutesAndSeconds) {
  EXPECT_EQ(LevelSelection::TimeText(95.7f), "01:35");
  EXPECT_EQ(LevelSelection::TimeText(0.0f), "00:00");
  EXPECT_EQ(LevelSelection::TimeText(-3.0f), "00:00");
}

}  // namespace
