// Parking spots, tasks, the distance read-out and the odometer.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/cam_animator.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "driving/mobile_input_manager.h"
#include "navigation/shortest_path_handling.h"
#include "navigation/show_path.h"
#include "platform/packages/minimap.h"
#include "scenes/levels_scene.h"
#include "support/gameplay_fixture.h"
#include "support/drive_fixture.h"
#include "gameplay/service_station_handling.h"

namespace {

TEST(ParkingRule, SpeedAndHeadingsAcrossNorth) {
  struct Case {
    float spot, truck, trailer, angle, speed, limit;
    bool accepted;
    const char* why;
  };
  const Case cases[] = {
      {90, 90, 90, 10, 2.0f, 2.0f, true, "speed equal to the limit passes"},
      {90, 95, 92, 10, 1.0f, 2.0f, true, "within the angle"},
      {90, 90, 90, 10, 2.01f, 2.0f, false, "too fast"},
      {359, 1, 1, 10, 0.0f, 2.0f, true, "359 and 1 are 2 apart across north"},
      {0, 352, 355, 10, 0.0f, 2.0f, true, "a bay facing north, the rig a little left of it"},
      {0, 8, 358, 10, 0.0f, 2.0f, true, "truck right of north, trailer left of it, each within the angle"},
      {0, 345, 345, 10, 0.0f, 2.0f, false, "15 left of north is beyond 10"},
      {0, 180, 180, 10, 0.0f, 2.0f, false, "facing the wrong way"},
      {90, 90, 90, 10, NAN, 2.0f, false, "no speed reading is no park"},
      {90, 95, 110, 10, 0.0f, 2.0f, false, "trailer out of line with the truck"},
      {90, 100, 109, 10, 0.0f, 2.0f, true, "trailer within the angle of the truck, not of the spot"},
      {90, 101, 101, 10, 0.0f, 2.0f, false, "truck out of line with the spot"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParkingHandling::Accepts(c.spot, c.truck, c.trailer, c.angle, c.speed, c.limit), c.accepted) << c.why;
}

class Delivery : public GameplayFixture {
 protected:
  // A spot whose trigger is told that the truck's "Trigger" collider stays in it.
  ParkingHandling* Spot(ParkingType type) {
    eng::GameObject* spot = world.create("Spot");
    eng::GameObject* gate = world.create("Gate", spot);
    auto* p = gate->add<ParkingHandling>();
    p->parking_type = type;
    p->angle = 10;
    p->speed = 2;
    return p;
  }
  eng::CollisionInfo TruckTrigger(float heading) {
    hub->trailer.reset();  // the trailer then counts as in line with the truck
    eng::GameObject* t = world.create("Trigger");
    t->set_euler({0, heading, 0});
    eng::CollisionInfo info;
    info.object = t;
    info.name = "Trigger";
    info.tag = "Player";
    return info;
  }
};

TEST_F(Delivery, CareerSpotPaysTheBonusCompletesTheLevelAndGoesAway) {
  Load(3);
  hub->parking_bonus = 100;
  ParkingHandling* p = Spot(ParkingType::TaskParking);
  eng::ObjectRef spot = p->object().parent();
  auto info = TruckTrigger(0);
  eng::CollisionInfo other = info;
  other.name = "Body";
  p->on_trigger_stay(other);  // not the truck's trigger
  EXPECT_EQ(hub->parking_bonus, 100);
  p->on_trigger_stay(info);
  EXPECT_EQ(hub->parking_bonus, 600);
  Frames(1);
  EXPECT_FALSE(spot);  // a task spot ends the level once
  // The camera's flight round the parked rig comes first, then the level completes.
  ASSERT_NE(hub->cam_animator.get(), nullptr);
  EXPECT_TRUE(hub->cam_animator->enabled());
  EXPECT_EQ(Events("CompleteLevel4"), 0);
  Seconds(1.5f);
  EXPECT_TRUE(hub->cam_animator->playing());
  Seconds(9.0f);
  EXPECT_FALSE(hub->cam_animator->playing());
  EXPECT_EQ(Events("CompleteLevel4"), 1);
}

TEST_F(Delivery, FreeRoamingSpotSetsTheBonusAndStays) {
  Load(18);
  hub->parking_bonus = 700;
  ParkingHandling* p = Spot(ParkingType::FreeModeParking);
  eng::ObjectRef spot = p->object().parent();
  p->on_trigger_stay(TruckTrigger(0));
  EXPECT_EQ(hub->parking_bonus, 500);
  EXPECT_EQ(Events("CompleteJob19"), 1);
  Frames(1);
  EXPECT_TRUE(spot);
}

TEST_F(Delivery, ShownSpotBecomesTheRouteTarget) {
  Load(2);
  ParkingHandling* p = Spot(ParkingType::TaskParking);
  p->object().set_active(false);
  auto* route = world.create("Route")->add<ShortestPathHandling>();
  hub->shortest_path = route;
  p->map_icon = world.create("Icon");
  p->object().set_active(true);
  EXPECT_EQ(route->target.get(), p->object().parent());
  EXPECT_EQ(hub->parking_map_icon, p->map_icon);
}

TEST_F(Delivery, MultiStopTaskShowsEachSpotThenCompletes) {
  Load(5);
  auto* task = world.create("Task")->add<TaskHandling>();
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* s = world.create("Stop" + std::to_string(i));
    s->set_active(false);
    task->parking.push_back(s);
  }
  Frames(1);
  EXPECT_EQ(hub->task_handling.get(), task);
  for (int i = 0; i < 3; ++i) {
    task->ActiveNextParking();
    EXPECT_TRUE(task->parking[static_cast<size_t>(i)]->active_self());
    EXPECT_EQ(Events("CompleteLevel6"), 0);
  }
  task->ActiveNextParking();
  EXPECT_EQ(Events("CompleteLevel6"), 1);
}

TEST_F(Delivery, AutoParkingIsOfferedOnce) {
  Load(2);
  eng::GameObject* zone = world.create("AutoPark");
  auto* t = zone->add<AutoParkVehicleTrigger>();
  eng::CollisionInfo body;
  body.tag = "PlayerBody";
  t->on_trigger_enter(body);
  EXPECT_TRUE(Shown(DialogueType::ParkingDialogue));
  EXPECT_FALSE(zone->active_self());
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);
}

TEST_F(Delivery, DistanceReadOutCutsTowardZero) {
  Load(2);
  ui->destination_distance = world.create("Distance")->add<eng::ui::Text>();
  eng::GameObject* truck = world.create("Truck");
  hub->truck = truck;
  auto* td = truck->add<TargetDistance>();
  eng::GameObject* target = world.create("Target");
  target->set_position({0, 0, 57.9f});
  td->target = target;
  Frames(1);
  EXPECT_EQ(ui->destination_distance->text, "57m");
}

TEST_F(Delivery, OdometerIgnoresAStandingTruck) {
  Load(2);
  eng::GameObject* truck = world.create("Truck");
  hub->truck = truck;
  auto* odo = truck->add<DistanceCalculation>();
  Seconds(1.2f);
  truck->set_position({0, 0, 500});  // moved without the controller reporting speed
  Frames(5);
  EXPECT_EQ(odo->total_distance_km, 0.0f);
}

// The real drop bay around the real truck: the gate's trigger overlaps the
// truck's "Trigger" collider in every physics step.
class DropBay : public DriveFixture {
 protected:
  int Events(const std::string& e) { return world.analytics().count(e); }
  eng::GameObject* BayAroundTheTruck() {
    hub->vehicle_setting->StopVehicle();
    Seconds(1.0f);  // settled on the road
    hub->trailer.reset();  // in line with the truck
    eng::GameObject* trigger = Truck()->find_child("Trigger");
    EXPECT_NE(trigger, nullptr);
    eng::GameObject* bay = scenes::BuildParking(world, nullptr, "Bay", Truck()->position(), Truck()->euler().y,
                                                {4.0f, 20.0f}, 0);
    eng::GameObject* gate = bay->find("Spot/ParkingTrigger");
    EXPECT_NE(gate, nullptr);
    if (gate && trigger) gate->set_position(trigger->position());
    return bay;
  }
};

// A slow frame runs several physics steps; the bay pays and ends the run in
// the first of them only.
TEST_F(DropBay, ALongFrameOfSeveralPhysicsStepsPaysOnce) {
  Load(3);
  int cash = store->Cash();
  hub->parking_bonus = 0;
  int reward = hub->levels_designing->LevelReward();
  eng::ObjectRef spot = BayAroundTheTruck()->find_child("Spot");
  world.frame(0.1f);
  EXPECT_EQ(hub->parking_bonus, 500);
  EXPECT_FALSE(spot);  // gone at the end of that frame
  Seconds(10.0f);  // the flight round the rig, then the result
  EXPECT_EQ(Events("CompleteLevel4"), 1);
  EXPECT_EQ(store->Cash(), cash + reward + 500 + hub->reward_points - hub->rule_violation_points);
  Seconds(10.0f);
  EXPECT_EQ(ui->points_ui[0].total->object().get<eng::ui::Text>()->text,
            std::to_string(reward + 500 + hub->reward_points - hub->rule_violation_points));
}

// A workshop bay stops the truck and shows the bay; with no service station
// in the scene yet, the truck and the HUD come back after the camera's view.
TEST_F(DropBay, AWorkshopBayHandsTheTruckBack) {
  Load(3);
  ui->EngnieStart();
  Seconds(1.2f);
  ASSERT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI));
  hub->vehicle_setting->StopVehicle();
  Seconds(1.0f);
  hub->trailer.reset();
  eng::GameObject* trigger = Truck()->find_child("Trigger");
  eng::GameObject* bay = scenes::BuildParking(world, nullptr, "Workshop", Truck()->position(), Truck()->euler().y,
                                              {4.0f, 20.0f}, static_cast<int>(ParkingType::WorkShopParking));
  bay->find("Spot/ParkingTrigger")->set_position(trigger->position());
  bay->find("AutoParkZone")->set_active(false);
  // The world's service station serves this bay: its mechanics stand beside it.
  ServiceStationHandling* station = hub->workshop_handling.get();
  ASSERT_NE(station, nullptr);
  station->object().set_position(Truck()->position());
  station->object().set_rotation(Truck()->rotation());
  hub->vehicle_setting->ResumeVehicle();
  world.frame(0.1f);
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::GamePlayUI));
  EXPECT_EQ(Record().handbrake(), 1.0f);
  ASSERT_TRUE(station->serving());
  for (int i = 0; i < 60 * 60 && station->serving(); ++i) world.frame();
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI));
  EXPECT_EQ(Record().handbrake(), 0.0f);
  EXPECT_TRUE(world.log().contains("Service station: service done"));
  EXPECT_EQ(world.analytics().count("CompleteLevel4"), 0);
}

// Accepting automatic parking takes the whole bay away: its marking, the
// trigger that would accept the truck again, and its map icon.
TEST_F(Delivery, AcceptedAutoParkingRemovesTheBayTriggerAndMapIcon) {
  Load(2);
  eng::GameObject* bay = scenes::BuildParking(world, nullptr, "Bay", {0, 0, 40}, 0, {4.0f, 20.0f}, 0);
  Frames(1);  // the marking registers itself as the current spot
  eng::ObjectRef gate = bay->find("Spot/ParkingTrigger");
  auto* icon = bay->find("Spot/MapIcon")->get<eng::MapMarker>();
  ASSERT_TRUE(gate);
  ui->Dialogue(DialogueType::ParkingDialogue, true);
  ui->AutoParking(true);
  EXPECT_TRUE(icon->removed());
  EXPECT_EQ(Events("CompleteLevel3"), 1);
  EXPECT_EQ(hub->parking_bonus, 0);
  Frames(1);
  EXPECT_FALSE(gate);
  EXPECT_FALSE(Shown(DialogueType::ParkingDialogue));
}

// Every way a run ends is refused once it has ended; a mode run's job ends
// once until "Next" starts the next one.
TEST_F(Delivery, ARunEndsOnceWhicheverWayItEnds) {
  Load(3);
  GameManager* gm = hub->game_manager.get();
  store->world().prefs().set_int("TotalEarning", 0);
  hub->reward_points = 10;
  gm->LevelFail();
  int after_fail = store->Cash();
  gm->LevelFail();
  gm->GameOver();
  gm->LevelComplete();
  EXPECT_EQ(store->Cash(), after_fail);
  EXPECT_EQ(Events("FailLevel4"), 1);
  EXPECT_EQ(Events("CompleteLevel4"), 0);
  EXPECT_TRUE(gm->RunEnded());
  EXPECT_TRUE(world.log().contains("LevelComplete refused: this run has already ended"));
}

TEST_F(Delivery, AModeRunJobEndsOnceUntilTheNextJob) {
  Load(18);
  GameManager* gm = hub->game_manager.get();
  gm->JobComplete();
  gm->JobComplete();
  gm->GameOver();
  EXPECT_EQ(Events("CompleteJob19"), 1);
  EXPECT_EQ(Events("FailLevel19"), 0);
  ui->ControlsHandling(GameplayCommand::Next);
  gm->JobComplete();
  EXPECT_EQ(Events("CompleteJob19"), 2);
}

}  // namespace

namespace {

// The gameplay scene places the parts of a run: the auto-park offer at the
// drop bay, the multi-stop task, the route line to the drop point, and the
// mini-map the HUD shows and hides.
TEST_F(Delivery, TheSceneCarriesTheRunsParts) {
  Load(2);
  EXPECT_NE(hub->task_handling.get(), nullptr);
  // The route line comes with the drop point, shown once the trailer is coupled.
  eng::GameObject* parking = hub->levels_designing->levels[2].item_info.parking.get();
  ASSERT_NE(parking, nullptr);
  eng::GameObject* path = parking->find_child("RoutePath");
  ASSERT_NE(path, nullptr);
  auto* show = path->get<ShowPath>();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->endTransform.get(), parking);
  auto* minimap = dynamic_cast<eng::MiniMap*>(hub->map.get());
  ASSERT_NE(minimap, nullptr);
  EXPECT_EQ(&minimap->object(), ui->map.get());
  ui->MapState(false);
  EXPECT_FALSE(minimap->is_shown());
  ui->Dialogue(DialogueType::GamePlayUI, true);
  EXPECT_EQ(minimap->is_shown(), store->MiniMap());
  EXPECT_EQ(minimap->follow_target.get(), hub->truck.get());
  if (eng::GameObject* drop = hub->levels_designing->levels[2].item_info.parking.get()) {
    EXPECT_NE(drop->find_child("AutoParkZone")->get<AutoParkVehicleTrigger>(), nullptr);
  }
}

}  // namespace
