// The truck set-up of the gameplay scene, and the coupling events it handles,
// on the real Bullet world.
#include <gtest/gtest.h>

#include <algorithm>

#include "cargo/trailer_items.h"
#include "driving/distance_calculation.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "scenes/vehicles_scene.h"
#include "settings/sound_manager.h"
#include "support/drive_fixture.h"

namespace {

// Loads the scene with chosen preferences and checks what the set-up made of them: the truck
// shown, its engine, steering and rims, and the trailer. The coupling tests place the trailer with
// TrailerBehind, then either back onto it under cruise or start close enough to couple within a
// few frames. Preferences go in through the function given to Load, because the set-up reads them
// while loading; a test over several values therefore loads again for each one. Hub, controller
// and catalogue are shared by all helpers, which need a loaded scene.
class Setup : public DriveFixture {
 protected:
  Vehicles* cat() { return Vehicles::instance.get(); }
  // The entry of the selected truck. CurrentVehicle is used as an index unchecked, so it must lie
  // within the catalogue.
  const VehicleInfo& Info() { return cat()->vehicleInfos[static_cast<std::size_t>(cat()->CurrentVehicle())]; }
  // The coupling prompt is found by its place in the list, here and in GaugeText, so reordering
  // the prompts breaks both.
  bool PromptShown() { return ui->prompts[1].ui_element->active_self(); }
  std::string GaugeText() { return ui->prompts[1].ui_element->get_in_children<eng::ui::Text>(true)->text; }
  eng::Vec3 FifthWheel() { return Truck()->find_child("CouplingPoint")->position(); }
  eng::Vec3 Kingpin(eng::GameObject* t) { return t->find_child("CouplingPoint")->position(); }
  // Puts the trailer's kingpin `gap` metres straight behind the fifth wheel, lined up with the truck.
  void TrailerBehind(eng::GameObject* t, float gap) {
    // The rotation comes first because it moves the kingpin. The offset is then measured from
    // where the kingpin really is, and the whole trailer is shifted by it, wherever its own origin
    // lies.
    t->set_rotation(Truck()->rotation());
    eng::Vec3 offset = FifthWheel() - Truck()->forward() * gap - Kingpin(t);
    t->set_position(t->position() + offset);
  }
};

TEST_F(Setup, ShowsTheSelectedTruckAloneAndWiresItIntoTheHub) {
  Load(3, [](eng::PrefStore& p) { p.set_int("CurrentVehicle", 2); });
  for (std::size_t i = 0; i < cat()->vehicleInfos.size(); ++i)
    EXPECT_EQ(cat()->vehicleInfos[i].vehicle->active_self(), i == 2) << i;
  EXPECT_EQ(hub->truck.get(), cat()->vehicleInfos[2].vehicle.get());
  EXPECT_TRUE(vc->active());
  EXPECT_EQ(input->vehicleController.get(), vc);
  EXPECT_TRUE(input->enabled());
  // The desktop input is wired to the truck as well but stays off, so only one input drives it.
  EXPECT_FALSE(hub->desktop_Input->enabled());
  EXPECT_EQ(hub->desktop_Input->vehicle_controller.get(), vc);
  EXPECT_EQ(&hub->distance_calculate->object(), Truck());
  ASSERT_NE(hub->shortest_path.get(), nullptr);
  EXPECT_TRUE(hub->shortest_path->object().is_descendant_of(Truck()));
  EXPECT_EQ(Info().body_material->color, (eng::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(Setup, PowerComesFromTheEngineRecordAfterTheKit) {
  for (int kit : {-1, 0, 1, 3}) {
    Load(3, [kit](eng::PrefStore& p) { p.set_int("Vehicle0CurrentEngine", kit); });
    // Kit -1 means no kit and uses record 0; kit 3 uses record 4. The list must therefore hold one
    // record more than there are kits.
    EXPECT_FLOAT_EQ(vc->max_engine_power, Info().engine[static_cast<std::size_t>(kit + 1)].property[0].physics_value)
        << "kit " << kit;
  }
  // Kits differ, so the wrong record would show.
  EXPECT_NE(Info().engine[0].property[0].physics_value, Info().engine[1].property[0].physics_value);
}

TEST_F(Setup, SteeringSensitivityAddsToTheBaseValues) {
  struct Case {
    float s, low, high, cross;
  };
  // A stored 0 (an earlier build's lowest step) reads as today's lowest, 0.2.
  for (Case c : {Case{0.0f, 8, 6, 4}, Case{0.2f, 8, 6, 4}, Case{0.5f, 20, 15, 10}, Case{1.0f, 40, 30, 20}}) {
    Load(3, [c](eng::PrefStore& p) { p.set_float("SteeringSensitivity", c.s); });
    const SteeringValuesInfo& base = Info().steering_values;
    EXPECT_FLOAT_EQ(vc->low_speed_steer_angle, base.low_speed_angle + c.low) << c.s;
    EXPECT_FLOAT_EQ(vc->high_speed_steer_angle, base.high_speed_angle + c.high) << c.s;
    EXPECT_FLOAT_EQ(vc->crossover_speed, base.crossover_speed + c.cross) << c.s;
  }
}

TEST_F(Setup, RentModeShowsRimSetOneAndEveryAccessory) {
  Load(18, [](eng::PrefStore& p) {
    p.set_int("CurrentMode", 2);
    p.set_int("Vehicle0CurrentWheel", 2);
  });
  for (std::size_t s = 0; s < Info().wheels.size(); ++s)
    for (auto& rim : Info().wheels[s].rim) EXPECT_EQ(rim->active_self(), s == 1) << s;
  for (auto& a : Info().accessories) EXPECT_TRUE(a.accessory->active_self());
}

TEST_F(Setup, CareerRunCreatesTheTrailerAndPointsTheRouteAtIt) {
  Load(3);
  eng::GameObject* t = hub->trailer.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(hub->shortest_path->target.get(), t);
  // The icon is taken by position, so the third child of AttachmentPointers has to stay the map
  // icon.
  EXPECT_EQ(hub->parking_map_icon.get(), t->find_child("AttachmentPointers")->child(2));
  EXPECT_NE(t->get<TrailerItems>(), nullptr);
  // The marker waits for the engine start.
  EXPECT_FALSE(t->get<eng::MapMarker>()->enabled());
  hub->vehicle_setting->MapTargetActive();
  EXPECT_TRUE(t->get<eng::MapMarker>()->enabled());
}

TEST_F(Setup, ModeRunCreatesNoTrailer) {
  Load(18);
  EXPECT_EQ(hub->trailer.get(), nullptr);
  // The tag search also finds a trailer that was created but never put in the hub.
  EXPECT_TRUE(world.find_all_with_tag("Semi Trailer").empty());
}

TEST_F(Setup, StopHoldsTheTruckAndTurnsCruiseOffResumeReleases) {
  for (bool cruise : {false, true}) {
    Load(3);
    // The pedal is never released in this test, so the stop has to win over a finger still on it.
    input->ThrottleDown();
    if (cruise) input->AutoAcceleration();
    hub->vehicle_setting->StopVehicle();
    EXPECT_EQ(Record().handbrake(), 1.0f);
    EXPECT_EQ(Record().clutch(), 1.0f);
    EXPECT_EQ(Record().throttle(), 0.0f);
    EXPECT_FALSE(input->auto_acceleration_on) << "cruise was " << cruise;
    // Lets the input run again: the held pedal must not bring the throttle back on a later frame.
    Frames(2);
    EXPECT_EQ(Record().throttle(), 0.0f);
    hub->vehicle_setting->ResumeVehicle();
    EXPECT_EQ(Record().handbrake(), 0.0f);
    EXPECT_EQ(Record().clutch(), 0.0f);
  }
}

TEST_F(Setup, AStoppedTruckDoesNotCreep) {
  Load(18);
  Seconds(1.0f);
  input->ThrottleDown();
  Seconds(3.0f);
  input->ThrottleUp();
  hub->vehicle_setting->StopVehicle();
  // Time to roll to a halt, so that the 5 cm allowed below measure creep and not braking distance.
  Seconds(4.0f);
  eng::Vec3 at = Truck()->position();
  Seconds(5.0f);
  EXPECT_LT(glm::distance(at, Truck()->position()), 0.05f);
}

TEST_F(Setup, ExhaustSmokeNeedsQualityTwoAndTheExhaustFitted) {
  struct Case {
    int quality;
    bool fitted, smoke;
  };
  for (Case c : {Case{1, true, false}, Case{2, false, false}, Case{2, true, true}, Case{3, true, true}}) {
    Load(3, [c](eng::PrefStore& p) {
      p.set_int("QualitySettingIndex", c.quality);
      p.set_int("Vehicle0CurrentAccessories2", c.fitted ? 1 : 0);
    });
    hub->vehicle_setting->EnableExhaustParticles();
    // The accessory may have other children, so only those named Smoke are judged.
    for (eng::GameObject* smoke : Info().accessories[2].accessory->children()) {
      if (smoke->name() != "Smoke") continue;
      EXPECT_EQ(smoke->active_self(), c.smoke) << c.quality << c.fitted;
    }
  }
}

TEST_F(Setup, WiperTogglesTheAnimationFlagAndTheButton) {
  Load(3);
  auto* anim = Info().wiper_animator.get();
  auto sprite = [&] {
    for (auto& b : ui->onOffButtons)
      if (b.btn_name == ButtonName::Wiper) return b.img->sprite;
    // No wiper button gives an empty name, which matches neither expected sprite, so the test
    // fails.
    return std::string();
  };
  hub->vehicle_setting->Wiper();
  EXPECT_TRUE(anim->get_bool("WiperOn"));
  EXPECT_EQ(sprite(), "WiperOn");
  hub->vehicle_setting->Wiper();
  EXPECT_FALSE(anim->get_bool("WiperOn"));
  EXPECT_EQ(sprite(), "WiperOff");
}

// The trailer's lamps follow the truck's while coupled and are dark while it
// stands alone, through the scene's own wiring.
TEST_F(Setup, TheCoupledTrailersLampsFollowTheTrucksAndGoDarkAlone) {
  Load(3);
  eng::GameObject* t = hub->trailer.get();
  ASSERT_NE(t, nullptr);
  // Reads the first lamp of the first brake group that has lamps. Having none is reported as a
  // failure, since a plain false would pass for dark lamps.
  auto lit = [](const std::vector<VehicleLights>& groups) {
    for (const auto& g : groups)
      if (g.light_type == VehicleLightType::BrakeLight && !g.lights.empty()) return g.lights[0]->active_self();
    ADD_FAILURE() << "no brake lamps";
    return false;
  };
  std::vector<VehicleLights>& truck = cat()->vehicleInfos[static_cast<std::size_t>(cat()->CurrentVehicle())].vehicle_lights;
  std::vector<VehicleLights>& trailer = t->get<TrailerLights>()->trailer_lights;
  hub->vehicle_setting->StopVehicle();
  Frames(5);
  EXPECT_TRUE(lit(truck));     // the hand brake lights the truck's brake lamps
  EXPECT_FALSE(lit(trailer));  // not the uncoupled trailer's

  // The stop above left the hand brake on, so the truck must be released before it can back up.
  hub->vehicle_setting->ResumeVehicle();
  TrailerBehind(t, 3.0f);
  input->GearValue();
  input->SpeedLimitUpdate(-13.36f + 1.0f);
  input->AutoAcceleration();
  // At most 1200 frames, 20 seconds of play, so a truck that misses the trailer fails the test
  // instead of hanging it.
  for (int i = 0; i < 60 * 20 && !hub->is_trailer_attach; ++i) world.frame();
  ASSERT_TRUE(hub->is_trailer_attach);
  hub->vehicle_setting->StopVehicle();
  Frames(5);
  EXPECT_TRUE(lit(truck));
  EXPECT_TRUE(lit(trailer));  // coupled: along with the truck's

  ui->ControlsHandling(GameplayCommand::Detach);
  Frames(2);
  ASSERT_FALSE(hub->is_trailer_attach);
  // The truck is still held by StopVehicle, so its own lamps stay lit and only the trailer's
  // change.
  EXPECT_TRUE(lit(truck));
  EXPECT_FALSE(lit(trailer));  // alone again: dark
}

// Backing onto the career trailer: gauge, coupling once, then "Detach".
TEST_F(Setup, BackingOntoTheTrailerCouplesItOnceAndDetachUncouplesIt) {
  // Step 6 is the one at which the first coupling is reported; coupling moves the stored step on
  // to 7.
  Load(3, [](eng::PrefStore& p) { p.set_int("FirstCycleTest", 6); });
  eng::GameObject* t = hub->trailer.get();
  ASSERT_NE(t, nullptr);
  // At 7 m the prompt must still be hidden; it has to come up on the way and pass through "5m".
  TrailerBehind(t, 7.0f);
  Seconds(1.0f);
  EXPECT_FALSE(PromptShown());
  // Reverse first, then the lowered speed limit, then cruise, which keeps the truck backing up
  // with no pedal held.
  input->GearValue();
  input->SpeedLimitUpdate(-13.36f + 1.0f);  // creep back at about 1 m/s
  input->AutoAcceleration();
  bool saw_prompt = false, saw_five = false;
  // The sound requests pile up in one list, so the test compares counts from before and after.
  int attach_sounds_before = static_cast<int>(std::count(SoundManager::instance->requests.begin(),
                                                         SoundManager::instance->requests.end(), "TrailerAttach"));
  for (int i = 0; i < 60 * 20 && !hub->is_trailer_attach; ++i) {
    world.frame();
    if (PromptShown()) {
      saw_prompt = true;
      if (GaugeText() == "5m") saw_five = true;
    }
  }
  ASSERT_TRUE(hub->is_trailer_attach);
  EXPECT_TRUE(saw_prompt);
  EXPECT_TRUE(saw_five);
  EXPECT_FALSE(PromptShown());
  EXPECT_LT(glm::distance(FifthWheel(), Kingpin(t)), 0.1f);
  EXPECT_EQ(world.analytics().count("AttachTrailerFirstTime4"), 1);
  EXPECT_EQ(store->FirstCycleTest(), 7);
  EXPECT_EQ(hub->trailer_lights.get(), t->get<TrailerLights>());
  EXPECT_FALSE(t->find_child("AttachmentPointers")->active_self());
  EXPECT_TRUE(t->get<eng::MapMarker>()->removed());
  // Waits well past the coupling, so that a set-up repeated on later frames would add a second
  // sound.
  Seconds(2.0f);
  int attach_sounds = static_cast<int>(std::count(SoundManager::instance->requests.begin(),
                                                  SoundManager::instance->requests.end(), "TrailerAttach"));
  EXPECT_EQ(attach_sounds - attach_sounds_before, 1);  // TrailerValuesSet ran once

  hub->vehicle_setting->StopVehicle();
  Seconds(1.0f);
  ui->ControlsHandling(GameplayCommand::Detach);
  Frames(2);
  EXPECT_FALSE(hub->is_trailer_attach);
  EXPECT_TRUE(t->find_child("LandingLegs")->active_self());
  EXPECT_EQ(t->tag(), "Untagged");
  EXPECT_EQ(hub->trailer.get(), nullptr);
  // With the trailer gone, the handler in use is the truck's own again.
  EXPECT_EQ(hub->vehicle_setting->trailer_handler.get(), vc->trailer_handler());
  EXPECT_EQ(hub->shortest_path->target.get(), nullptr);
  // Taken while the trailer still exists. The reference reads null once the object is destroyed,
  // whereas the plain pointer t must not be used after the wait.
  eng::ObjectRef gone(t);
  Seconds(5.5f);
  EXPECT_EQ(gone.get(), nullptr);
}

TEST_F(Setup, FirstCouplingSendsNoFunnelEventOutsideItsStep) {
  Load(3, [](eng::PrefStore& p) { p.set_int("FirstCycleTest", 7); });
  // Close enough to couple within three frames without driving.
  TrailerBehind(hub->trailer.get(), 0.3f);
  Frames(3);
  ASSERT_TRUE(hub->is_trailer_attach);
  // The step is already 7 here, so coupling sends no event and leaves the step as it is.
  EXPECT_EQ(world.analytics().count("AttachTrailerFirstTime4"), 0);
  EXPECT_EQ(store->FirstCycleTest(), 7);
}

// In a mode run the detach button shows only while coupled and standing.
TEST_F(Setup, ModeRunDetachButtonNeedsACoupledStandingTruck) {
  Load(18);
  input->ThrottleUp();
  hub->vehicle_setting->ResumeVehicle();
  Seconds(1.0f);
  EXPECT_FALSE(ui->detach_btn->active_self());  // nothing coupled
  eng::GameObject* t = world.instantiate(scenes::GameTrailerTemplate(content::LoadVehicleCatalogue(world.log()).data.trailer));
  // The trailer was added after the scene had loaded, so the handler has to search again before it
  // can couple.
  vc->trailer_handler()->find_trailers();
  TrailerBehind(t, 0.3f);
  Frames(3);
  ASSERT_TRUE(hub->is_trailer_attach);
  EXPECT_TRUE(ui->detach_btn->active_self());
  input->ThrottleDown();
  // Waits up to 10 seconds for 1.5 m/s, while the check after it accepts 1.0, leaving room for a
  // small dip in speed.
  for (int i = 0; i < 600 && vc->forward_velocity() < 1.5f; ++i) world.frame();
  ASSERT_GE(vc->forward_velocity(), 1.0f);
  // The trailer is still coupled; the button goes because the truck is moving.
  EXPECT_FALSE(ui->detach_btn->active_self());
}

}  // namespace
