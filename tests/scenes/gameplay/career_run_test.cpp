// A career level played from engine start to pay-out on the headless engine,
// on a small layout: one straight street running east with the trailer
// behind the truck and the drop bay ahead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "driving/mobile_input_manager.h"
#include "platform/services/ads.h"
#include "scenes/game_systems.h"
#include "gameplay/time_system.h"
#include "support/gameplay_fixture.h"
#include "support/street_layout.h"
#include "world/world_service.h"

namespace fs = std::filesystem;

namespace {


class CareerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("career-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "layout.json") << testlayout::kStreet;
    auto& ws = world.service<world::WorldService>();
    ws.set_network_file(dir / "layout.json");
    ws.set_cache_dir(dir / "cache");
    world.trace().set_keep(true);
    world.service<eng::AdsService>().initialize(true);  // done by the start-up scene in the game
    world.frame();
    world.set_scenes(scenes::All());
    LevelSelection::current_level = 1;
    scenes::EnsureAppWide(world);
    world.load_scene_now(scenes::kGameplay);
    hub = GamePlayInfo::instance.get();
    ASSERT_NE(hub, nullptr);
    ui = hub->ui_manager.get();
    store = DataStorage::instance.get();
    world.frame();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) world.frame();
  }
  template <class Pred>
  bool Until(float max_seconds, Pred done) {
    for (int i = 0; i < static_cast<int>(max_seconds * 60); ++i) {
      if (done()) return true;
      world.frame();
    }
    return done();
  }
  std::vector<std::string> DialogueTrace() {
    std::vector<std::string> out;
    for (const auto& l : world.trace().lines())
      if (l.find("\"type\":\"dialogue\"") != std::string::npos) {
        auto n = l.find("\"name\":\"") + 8;
        auto s = l.find("\"shown\":") + 8;
        out.push_back(l.substr(n, l.find('"', n) - n) + (l.compare(s, 4, "true") == 0 ? "+" : "-"));
      }
    return out;
  }
  // Plays the run up to the result screen; returns the total the level pays.
  int PlayToResult() {
    // The run opens on its delivery card; its button leads to the engine start.
    EXPECT_TRUE(ui->IsDialogueShown(DialogueType::DeliveryTaskOption));
    EXPECT_FALSE(ui->IsDialogueShown(DialogueType::EngineStart));
    ui->StartGame();
    EXPECT_TRUE(ui->IsDialogueShown(DialogueType::EngineStart));
    ui->EngnieStart();
    Seconds(1.1f);
    EXPECT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI));
    MobileInputManager* in = hub->mobile_Input.get();
    in->GearValue();  // reverse
    in->ThrottleDown();
    EXPECT_TRUE(Until(30.0f, [&] { return hub->is_trailer_attach; })) << "did not couple";
    in->ThrottleUp();
    in->GearValue();  // forward
    in->SpeedLimitUpdate(1.5f - in->speed_limit_record);
    in->HandBrakeUp();
    in->AutoAcceleration();  // cruise at the chosen limit
    bool offered = false;
    bool parked = Until(150.0f, [&] {
      if (ui->IsDialogueShown(DialogueType::ParkingDialogue)) {
        // The bay offers to park automatically: we park ourselves, at cruise again.
        offered = true;
        ui->AutoParking(false);
        in->AutoAcceleration();
      }
      return hub->parking_bonus == 500;
    });
    EXPECT_TRUE(offered) << "the bay made no offer to park automatically";
    EXPECT_TRUE(parked) << "did not park: truck at x " << hub->truck->position().x << ", z " << hub->truck->position().z
                        << ", heading " << hub->truck->euler().y << ", speed " << hub->TruckSpeed() << ", trailer heading "
                        << (hub->trailer ? hub->trailer->euler().y : -1.0f) << ", frames " << world.frame_count();
    return hub->levels_designing->LevelReward() + 500 + hub->reward_points - hub->rule_violation_points;
  }

  fs::path dir;
  eng::World world;
  scenes::GameSystems systems{world};
  GamePlayInfo* hub = nullptr;
  UIManager* ui = nullptr;
  DataStorage* store = nullptr;
};

TEST_F(CareerRun, EngineStartCoupleParkAndGetPaid) {
  int cash_before = store->Cash();
  int total = PlayToResult();
  Seconds(8.5f);  // the camera's flight round the parked rig, then the card
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelComplete));
  EXPECT_EQ(store->Cash(), cash_before + total);
  EXPECT_EQ(store->LevelStatus(2), 1);
  EXPECT_GT(store->BestTime(1), 1.0f);
  Seconds(2.5f);
  EXPECT_EQ(ui->points_ui[0].total->object().get<eng::ui::Text>()->text, std::to_string(total));
  // A video is ready: the double-reward offer follows the count-up.
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::DoubleRewardPanel));

  auto order = DialogueTrace();
  std::vector<std::string> expected = {"DeliveryTaskOption+", "DeliveryTaskOption-", "EngineStart+", "EngineStart-",
                                       "GamePlayUI+", "GamePlayUI-", "LevelComplete+", "DoubleRewardPanel+"};
  std::size_t at = 0;
  for (const auto& d : order)
    if (at < expected.size() && d == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << ::testing::PrintToString(order);
}

TEST_F(CareerRun, WithoutAReadyVideoTheButtonsFollowTheTotal) {
  world.service<eng::AdsService>().set_videos_ready(false);
  PlayToResult();
  Seconds(17.0f);  // the flight round the rig, the card and its count-up
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::DoubleRewardPanel));
  EXPECT_TRUE(ui->level_Complete_btns->active_self());
}

}  // namespace
