// The living world in the gameplay scene as the game builds it, on small layouts: a signalised
// junction between the trailer and the drop bay, a toll plaza on a straight road, and the
// traffic amount setting on the real world.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "frontend/level_selection.h"
#include "gameplay/level_designing.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/services/ads.h"
#include "platform/ui/widgets.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "support/temp_folder.h"
#include "traffic/signals_handling.h"
#include "traffic/toll_plaza.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"
#include "world/world_service.h"

namespace {

// Level 1 heads east in the right-hand lane (z = -2.5): trailer at 0, truck at 14, a signalised cross at 70, the
// drop bay at 190; or a toll plaza at 70 on the same road.
std::string Layout(bool toll) {
  std::string nodes = toll ? R"([{"id": "a", "pos": [-100, 0], "kind": "end"}, {"id": "b", "pos": [320, 0], "kind": "end"}])"
                           : R"([{"id": "a", "pos": [-100, 0], "kind": "end"}, {"id": "c", "pos": [70, 0], "kind": "junction", "signalised": true, "turn_zone": true},
                                {"id": "b", "pos": [320, 0], "kind": "end"}, {"id": "n", "pos": [70, 200], "kind": "end"}, {"id": "s", "pos": [70, -200], "kind": "end"}])";
  std::string segs = toll ? R"([{"id": "ab", "from": "a", "to": "b", "kind": "street"}])"
                          : R"([{"id": "ac", "from": "a", "to": "c", "kind": "street"}, {"id": "cb", "from": "c", "to": "b", "kind": "street"},
                               {"id": "cn", "from": "c", "to": "n", "kind": "street"}, {"id": "cs", "from": "c", "to": "s", "kind": "street"}])";
  std::string toll_anchor = toll ? R"({"name": "toll_plaza_00", "kind": "toll_plaza", "pos": [90, 0], "heading": 90, "width": 10},)" : "";
  return R"({"version": 1, "name": "test cross", "units": "m",
    "extents": {"min": [-150, -250], "max": [350, 250], "centre": [100, 0]},
    "profiles": {"street": {"lanes": 2, "lane_width": 5.0, "median": 0, "sidewalk": 2.0, "kerb_height": 0.15}},
    "nodes": )" + nodes + R"(, "segments": )" + segs + R"(, "lots": [], "blocks": [], "buildings": [],
    "anchors": [)" + toll_anchor + R"(
      {"name": "truck_start_01", "kind": "truck_start", "pos": [14, -2.5], "heading": 90},
      {"name": "trailer_spot_01", "kind": "trailer_spot", "pos": [0, -2.5], "heading": 90},
      {"name": "drop_parking_01", "kind": "drop_parking", "pos": [190, -2.5], "heading": 90,
       "spots": [{"pos": [190, -2.5], "heading": 90, "size": [5, 24]}]}]})";
}

class InPlay : public ::testing::Test {
 protected:
  void Load(bool toll) {
    std::ofstream(folder.path() / "layout.json") << Layout(toll);
    auto& ws = world.service<world::WorldService>();
    ws.set_network_file(folder.path() / "layout.json");
    ws.set_cache_dir(folder.path() / "cache");
    world.trace().set_keep(true);
    world.service<eng::AdsService>().initialize(true);
    world.frame();
    world.set_scenes(scenes::All());
    LevelSelection::current_level = 1;
    scenes::EnsureAppWide(world);
    DataStorage::instance->TrafficRatio(0);  // the rules alone, no AI car in the way
    world.load_scene_now(scenes::kGameplay);
    hub = GamePlayInfo::instance.get();
    ASSERT_NE(hub, nullptr);
    ui = hub->ui_manager.get();
    world.frame();
  }
  template <class Pred>
  bool Until(float max_seconds, Pred done) {
    for (int i = 0; i < static_cast<int>(max_seconds * 60); ++i) {
      if (done()) return true;
      world.frame();
    }
    return done();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) world.frame();
  }
  // Engine on, back onto the trailer, then cruise east at `speed` m/s.
  void CoupleAndCruise(float speed) {
    ui->EngnieStart();
    Seconds(1.1f);
    MobileInputManager* in = hub->mobile_Input.get();
    in->GearValue();
    in->ThrottleDown();
    ASSERT_TRUE(Until(30.0f, [&] { return hub->is_trailer_attach; })) << "did not couple";
    in->ThrottleUp();
    in->GearValue();
    in->SpeedLimitUpdate(speed - in->speed_limit_record);
    in->HandBrakeUp();
    in->AutoAcceleration();
  }
  float TruckX() { return hub->truck->position().x; }
  // On into the bay, as the career run does: declining the offer to park automatically.
  bool ParkAndComplete() {
    return Until(200.0f, [&] {
      if (ui->IsDialogueShown(DialogueType::ParkingDialogue)) {
        ui->AutoParking(false);
        hub->mobile_Input->AutoAcceleration();
      }
      return ui->IsDialogueShown(DialogueType::LevelComplete);
    });
  }
  bool Prompted(const std::string& name) {
    for (const auto& l : world.trace().lines())
      if (l.find("\"type\":\"prompt\"") != std::string::npos && l.find("\"name\":\"" + name + "\",\"shown\":true") != std::string::npos)
        return true;
    return false;
  }

  testing_support::TempFolder folder{"traffic-in-play"};
  eng::World world;
  scenes::GameSystems systems{world};
  GamePlayInfo* hub = nullptr;
  UIManager* ui = nullptr;
};

// The junction's pole whose stop line the truck heading east crosses.
eng::GameObject* EastboundLine(eng::World& w, SignalsHandling*& signals) {
  signals = w.find_component<SignalsHandling>();
  if (!signals) return nullptr;
  for (auto& p : signals->poles)
    if (eng::GameObject* line = p->child(6); line && line->position().x < 70.0f && line->position().z < 0.0f) return line;
  return nullptr;
}

TEST_F(InPlay, TheLightCyclesAndARedLightIsFinedAndShownOnTheResult) {
  Load(false);
  SignalsHandling* signals = nullptr;
  eng::GameObject* line = EastboundLine(world, signals);
  ASSERT_NE(line, nullptr) << "no stop line for the eastbound lanes";
  // The cycle runs: 4 approaches, 1 s of yellow each change.
  std::string first = line->tag();
  int changes = 0;
  for (int i = 0; i < 60 * 30; ++i) {
    world.frame();
    if (line->tag() != first) ++changes, first = line->tag();
  }
  EXPECT_GE(changes, 2) << "the eastbound light never changed";
  // Hold it red and drive through.
  signals->stop_all_routines();
  line->set_tag("Red");
  CoupleAndCruise(1.5f);
  ASSERT_TRUE(Until(90.0f, [&] { return TruckX() > 80.0f; })) << "truck at x " << TruckX();
  EXPECT_EQ(hub->rule_violation_points, 20);
  EXPECT_EQ(hub->reward_points, 0);
  EXPECT_TRUE(Prompted("RedSignalViolation"));
  // The result screen counts the penalty up.
  ASSERT_TRUE(ParkAndComplete()) << "no level complete; truck at x " << TruckX();
  Seconds(9.0f);
  ASSERT_FALSE(ui->points_ui.empty());
  EXPECT_EQ(ui->points_ui[0].penalties->object().get<eng::ui::Text>()->text, "20");
}

TEST_F(InPlay, AGreenLightPassedIsRewardedOnTheResult) {
  Load(false);
  SignalsHandling* signals = nullptr;
  eng::GameObject* line = EastboundLine(world, signals);
  ASSERT_NE(line, nullptr);
  signals->stop_all_routines();
  line->set_tag("Green");
  CoupleAndCruise(1.5f);
  ASSERT_TRUE(Until(90.0f, [&] { return TruckX() > 80.0f; }));
  EXPECT_EQ(hub->reward_points, 40);
  EXPECT_EQ(hub->rule_violation_points, 0);
  EXPECT_TRUE(Prompted("GreenSignalReward"));
  ASSERT_TRUE(ParkAndComplete()) << "no level complete; truck at x " << TruckX();
  Seconds(9.0f);
  EXPECT_EQ(ui->points_ui[0].incentives->object().get<eng::ui::Text>()->text, "40");
}

// The notice at the booth holds the truck for 3 s while the barrier opens and charges the toll;
// GAS held by a finger all the while drives the truck on through it once it is released.
TEST_F(InPlay, ATollPlazaHoldsTheTruckAtTheBoothChargesOnceAndAHeldThrottleDrivesOn) {
  Load(true);
  CoupleAndCruise(3.0f);
  ASSERT_TRUE(Until(60.0f, [&] { return TruckX() > 55.0f; })) << "truck at x " << TruckX();
  MobileInputManager* in = hub->mobile_Input.get();
  in->AutoAcceleration();  // cruise off: a finger holds GAS from here on, through the hold
  in->ThrottleDown();
  ASSERT_TRUE(Until(30.0f, [&] { return Prompted("TollPlazaNotification"); })) << "no notice; truck at x " << TruckX();
  EXPECT_GT(TruckX(), 90.0f - 18.0f) << "the notice is at the booth, just before the barrier";
  Seconds(2.0f);
  const float held_at = TruckX();
  EXPECT_LT(hub->truck_vehicle_controller->speed(), 0.5f) << "the truck was not stopped";
  EXPECT_EQ(hub->truck_vehicle_controller->input().throttle(), 0.0f) << "the held GAS drives through the hold";
  EXPECT_EQ(hub->rule_violation_points, 50);
  EXPECT_TRUE(Prompted("TollTax"));
  Seconds(0.5f);
  EXPECT_NEAR(TruckX(), held_at, 1.0f);
  // Released, the pedal takes the finger's state: on through the open barrier, not into its arm.
  ASSERT_TRUE(Until(30.0f, [&] { return TruckX() > 130.0f; })) << "truck stuck at x " << TruckX();
  EXPECT_GT(hub->truck_vehicle_controller->input().throttle(), 0.0f);
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f) << "the arm was hit";
  Seconds(6.0f);
  EXPECT_EQ(hub->rule_violation_points, 50);
}

class TrafficAmount : public ::testing::Test {};

TEST_F(TrafficAmount, NoSomeAndMoreCarsForTheSettingsZeroThreeAndFive) {
  int previous = -1;
  for (int ratio : {0, 3, 5}) {
    testing_support::TempFolder folder("traffic-amount");
    eng::World world;
    scenes::GameSystems systems(world);
    world.service<world::WorldService>().set_cache_dir(folder.path() / "cache");
    world.set_scenes(scenes::All());
    LevelSelection::current_level = 0;
    scenes::EnsureAppWide(world);
    DataStorage::instance->TrafficRatio(ratio);
    world.load_scene_now(scenes::kGameplay);
    for (int i = 0; i < 60 * 8; ++i) world.frame();
    auto* spawner = world.find_component<eng::TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    const int cars = spawner->active_cars();
    if (ratio == 0) EXPECT_EQ(cars, 0);
    else EXPECT_GT(cars, previous) << "setting " << ratio;
    previous = cars;
  }
}

}  // namespace
