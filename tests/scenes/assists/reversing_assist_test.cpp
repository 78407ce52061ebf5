// The reversing assist on the first level, with its real truck, trailer and
// drop bay: holding only the pedal in reverse, it backs onto the trailer's
// kingpin, and with the trailer it backs the rig into the bay, which then
// pays no parking bonus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assists/reversing_assist.h"
#include "assists/reversing_guide.h"
#include "assists/route_assist.h"
#include "navigation/shortest_path_handling.h"
#include "support/drive_fixture.h"

namespace {

class AssistedReversing : public DriveFixture {
 protected:
  ReversingAssist* Assist() { return world.find_component<ReversingAssist>(); }
  RouteAssist* Route() { return world.find_component<RouteAssist>(); }
  // Backs onto the trailer with the reversing assist from 16 m ahead of its kingpin, 1.5 m aside and 6 degrees off.
  void Couple() {
    eng::GameObject* trailer = hub->trailer.get();
    const float th = trailer->euler().y;
    const eng::Vec3 along{std::sin(glm::radians(th)), 0.0f, std::cos(glm::radians(th))};
    const eng::Vec3 aside{along.z, 0.0f, -along.x};
    eng::Vec3 kingpin = trailer->find_child("CouplingPoint")->position();
    PlaceRig(eng::Vec3(kingpin.x, Truck()->position().y, kingpin.z) + along * 16.0f + aside * 1.5f, th + 6.0f);
    Seconds(1.0f);
    // The player taps the assist's button, wherever the first level shows it.
    eng::ui::Image* shown = nullptr;
    for (auto& b : Assist()->buttons)
      if (b.get() && b->object().active_in_hierarchy()) shown = b.get();
    ASSERT_NE(shown, nullptr) << "offered on screen in the first level";
    shown->object().get<eng::ui::Button>()->click();
    EXPECT_TRUE(Assist()->engaged());
    EXPECT_EQ(shown->color, Assist()->on_color);
    HoldReverse();
    for (int i = 0; i < 60 * 40 && !vc->trailer_handler()->attached(); ++i) world.frame();
    input->ThrottleUp();
    Assist()->SetEngaged(false);
    Seconds(2.0f);
  }
  // Starts the engine and lets the truck go, through the first level's tutorial steps.
  void Release() {
    ui->EngnieStart();
    for (int i = 0; i < 60 * 5; ++i) {
      world.frame();
      if (Shown(ui->tutorial_ui_gear)) input->TutorialGear();
      if (Shown(ui->tutorial_ui_race)) ui->invoke("RaceTutorialLayerRemove", "");
      if (ui->IsDialogueShown(DialogueType::GamePlayUI) && i > 60) break;
    }
  }
  static bool Shown(const eng::ObjectRef& o) { return o.get() && o->active_in_hierarchy(); }
  // Moves the rig (truck and, coupled, its trailer) so that the truck stands at `p` facing `heading`.
  void PlaceRig(eng::Vec3 p, float heading) {
    eng::GameObject* truck = Truck();
    eng::GameObject* trailer = vc->trailer_handler()->attached() ? hub->trailer.get() : nullptr;
    const float behind = trailer ? glm::length(truck->position() - trailer->position()) : 0.0f;
    const eng::Vec3 dir{std::sin(glm::radians(heading)), 0.0f, std::cos(glm::radians(heading))};
    for (eng::GameObject* o : {truck, trailer}) {
      if (!o) continue;
      o->set_euler({0.0f, heading, 0.0f});
      o->set_position(o == truck ? p : p - dir * behind);
      if (auto* rb = o->get<eng::Rigidbody>()) {
        rb->set_velocity(eng::Vec3(0.0f));
        rb->set_angular_velocity(eng::Vec3(0.0f));
      }
    }
  }
  void HoldReverse() {
    if (input->gear_value > 0) input->GearValue();
    input->ThrottleDown();
  }
};

TEST_F(AssistedReversing, BacksOntoTheKingpinThenIntoTheBayOfTheFirstLevel) {
  Load(0);
  Release();
  ASSERT_NE(Assist(), nullptr);
  eng::GameObject* trailer = hub->trailer.get();
  ASSERT_NE(trailer, nullptr);
  eng::TrailerHandler* handler = vc->trailer_handler();
  ASSERT_FALSE(handler->attached());

  // 16 m ahead of the kingpin, 1.5 m aside and 6 degrees off the trailer's line (backing straight misses it).
  const float th = trailer->euler().y;
  const eng::Vec3 along{std::sin(glm::radians(th)), 0.0f, std::cos(glm::radians(th))};
  const eng::Vec3 aside{along.z, 0.0f, -along.x};
  eng::Vec3 kingpin = trailer->find_child("CouplingPoint")->position();
  PlaceRig(eng::Vec3(kingpin.x, Truck()->position().y, kingpin.z) + along * 16.0f + aside * 1.5f, th + 6.0f);
  Seconds(1.0f);
  Assist()->SetEngaged(true);
  HoldReverse();
  for (int i = 0; i < 60 * 40 && !handler->attached(); ++i) world.frame();
  ASSERT_TRUE(handler->attached()) << "fifth wheel " << glm::distance(Truck()->find_child("CouplingPoint")->position(), kingpin);
  input->ThrottleUp();
  Seconds(2.0f);

  // The drop bay is shown once coupled; stand the rig 30 m short of it, facing away, 1.2 m and 5 degrees off its line.
  eng::GameObject* spot = assists::RouteBay(hub->shortest_path->target.get());
  ASSERT_NE(spot, nullptr);
  const float bh = spot->euler().y;
  const eng::Vec3 bay_dir{std::sin(glm::radians(bh)), 0.0f, std::cos(glm::radians(bh))};
  const eng::Vec3 bay_side{bay_dir.z, 0.0f, -bay_dir.x};
  PlaceRig(spot->position() + bay_dir * 30.0f + bay_side * 1.2f + eng::Vec3(0, Truck()->position().y, 0), bh - 5.0f);
  Seconds(1.0f);
  ASSERT_TRUE(handler->attached());
  const int bonus_before = hub->parking_bonus;
  HoldReverse();
  for (int i = 0; i < 60 * 60 && !ui->IsDialogueShown(DialogueType::LevelComplete); ++i) {
    world.frame();
    // Backing in, the bay offers to park automatically: the player declines and holds the pedal on.
    if (ui->IsDialogueShown(DialogueType::ParkingDialogue)) {
      ui->invoke("AutoParking", "false");
      HoldReverse();
    }
  }
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelComplete));
  EXPECT_TRUE(hub->assisted_park);
  EXPECT_EQ(hub->parking_bonus, bonus_before) << "an assisted park pays no bonus";
  ASSERT_NE(Assist()->note.get(), nullptr);
  EXPECT_TRUE(Assist()->note->active_in_hierarchy()) << "the result card says the park was assisted";
}

// With the trailer coupled, the route assist steers all the way into the drop
// bay while the player only works the pedals: the throttle up to 36 km/h, and
// the brake down to a walking pace over the last 60 m.
TEST_F(AssistedReversing, RouteAssistSteersFromTheTrailerIntoTheBay) {
  Load(0);
  Release();
  Couple();
  ASSERT_TRUE(vc->trailer_handler()->attached());
  eng::GameObject* spot = assists::RouteBay(hub->shortest_path->target.get());
  ASSERT_NE(spot, nullptr);
  // The bay's object goes once the rig is parked; it never moves, so keep where it stood.
  const eng::Vec3 bay = spot->position();
  ASSERT_NE(Route(), nullptr);
  Route()->SetEngaged(true);
  if (input->gear_value < 0) input->GearValue();
  const int bonus_before = hub->parking_bonus;
  bool throttle = false, brake = false, offered = false;
  for (int i = 0; i < 60 * 240 && !ui->IsDialogueShown(DialogueType::LevelComplete); ++i) {
    const float target = glm::distance(Truck()->position(), bay) > 60.0f ? 10.0f : 1.5f;
    const bool want_throttle = vc->speed() < target, want_brake = vc->speed() > target + 0.5f;
    if (want_throttle != throttle) (throttle = want_throttle) ? input->ThrottleDown() : input->ThrottleUp();
    if (want_brake != brake) (brake = want_brake) ? input->HandBrakeDown() : input->HandBrakeUp();
    world.frame();
    // The bay offers to park automatically: the player declines and drives on.
    if (ui->IsDialogueShown(DialogueType::ParkingDialogue)) {
      offered = true;
      ui->invoke("AutoParking", "false");
      throttle = brake = false;
      input->HandBrakeUp();
    }
  }
  EXPECT_TRUE(offered);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelComplete));
  EXPECT_TRUE(hub->assisted_park);
  EXPECT_EQ(hub->parking_bonus, bonus_before);
}

}  // namespace
