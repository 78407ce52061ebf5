// The touch driving controls on the real truck: speed caps, the player's
// limit, the two pedal techniques, gear, cruise, steering modes and detach.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "navigation/shortest_path_handling.h"
#include "platform/backend/sdl/input.h"
#include "platform/packages/minimap.h"
#include "settings/sound_manager.h"
#include "support/drive_fixture.h"

namespace {

// Presses the driving controls through the input handlers and checks what reaches the recorded
// input, the vehicle's speed limiter and the HUD, and in several tests how the truck then moves.
// Pedal, gear and limit calls are read back at once, while steering and cruise are given frames to
// run first. Speeds are in the vehicle's own units, where 3.34 counts as 10 on the HUD, so the
// starting limit of 13.36 reads "40". Each Load sets up the level again, with its callback writing
// the stored preferences a case depends on.
class Controls : public DriveFixture {
 protected:
  std::string LimitText() { return ui->speed_limit_text->text; }
};

TEST_F(Controls, EngineKitSetsTheSpeedCapThatThePedalLifts) {
  struct Case {
    int kit;
    float cap;
  };
  // The cap starts at 26.72 for a stored kit of -1 and rises by 3.34 a kit to 36.74, then by 3.36
  // to 40.10. The limiter should reach it only while the pedal is down; the HUD limit stays at 40
  // whichever kit is fitted.
  for (Case c : {Case{-1, 26.72f}, Case{0, 30.06f}, Case{1, 33.40f}, Case{2, 36.74f}, Case{3, 40.10f}}) {
    Load(3, [c](eng::PrefStore& p) { p.set_int("Vehicle0CurrentEngine", c.kit); });
    EXPECT_FLOAT_EQ(input->engine_speed_capacity, c.cap) << c.kit;
    EXPECT_FLOAT_EQ(vc->speed_limiter, 13.36f);
    EXPECT_EQ(LimitText(), "40");
    input->ThrottleDown();
    EXPECT_FLOAT_EQ(vc->speed_limiter, c.cap) << c.kit;
    input->ThrottleUp();
    EXPECT_FLOAT_EQ(vc->speed_limiter, 13.36f);
  }
}

TEST_F(Controls, SpeedLimitIsClampedAndNeverAboveTheEngineCap) {
  Load(3);
  struct Step {
    float by, record;
    const char* hud;
    float limiter;
  };
  // The steps build on each other: 13.36 + 3.34 = 16.70, then + 100 is clamped to 40.1, - 36.1
  // gives 4.0 and + 10 gives 14.0. In the second step the record and the HUD go to 40.1 and "120",
  // while the limiter stops at this engine's 26.72.
  for (Step s : {Step{3.34f, 16.70f, "50", 16.70f}, Step{100.0f, 40.1f, "120", 26.72f}, Step{-36.1f, 4.0f, "12", 4.0f},
                 Step{10.0f, 14.0f, "42", 14.0f}}) {
    input->SpeedLimitUpdate(s.by);
    EXPECT_NEAR(input->speed_limit_record, s.record, 1e-4f) << s.by;
    EXPECT_EQ(LimitText(), s.hud) << s.by;
    EXPECT_NEAR(vc->speed_limiter, s.limiter, 1e-4f) << s.by;
  }
}

TEST_F(Controls, TechniqueZeroDrivesByTheGearAndBrakesWithTheServiceBrake) {
  Load(3, [](eng::PrefStore& p) { p.set_int("DrivingTechnique", 0); });
  input->ThrottleDown();
  EXPECT_EQ(Record().throttle(), 1.0f);
  input->GearValue();
  // The pedal was not lifted in between; this new press is what picks up the reversed gear.
  input->ThrottleDown();
  EXPECT_EQ(Record().throttle(), -1.0f);
  input->BrakeDown();
  EXPECT_EQ(Record().brake(), 1.0f);
  EXPECT_EQ(Record().handbrake(), 0.0f) << "the hand brake keeps its own button";
  EXPECT_EQ(Record().clutch(), 0.0f);
  EXPECT_EQ(Record().throttle(), -1.0f);  // untouched
  input->BrakeUp();
  EXPECT_EQ(Record().brake(), 0.0f);
  // The hand-brake button is not let go by the pedal.
  input->HandBrake();
  // With the hand brake already on, a full press and release of the pedal must leave it at 1.
  input->BrakeDown();
  input->BrakeUp();
  EXPECT_EQ(Record().handbrake(), 1.0f);
}

// Driven on the real truck: the brake pedal slows it as a service brake (not
// locking it like the hand brake), a lifted pedal lets the engine hold it back,
// and the steering arrows turn the wheels gradually.
TEST_F(Controls, BrakePedalEngineBrakingAndArrowsDriveTheTruckProgressively) {
  Load(3, [](eng::PrefStore& p) { p.set_int("DrivingTechnique", 0); });
  ui->EngnieStart();
  Seconds(1.2f);
  input->HandBrakeUp();
  // Holds the throttle until the truck reaches v, giving up after 30 seconds of frames. Running
  // out of time does not fail here; it would show in the timings that follow.
  auto up_to = [this](float v) {
    input->ThrottleDown();
    for (int i = 0; i < 60 * 30 && vc->speed() < v; ++i) world.frame();
    input->ThrottleUp();
  };
  // Counts frames until the speed falls to 0.3 and turns them into seconds at 60 a second. It
  // stops at 60 seconds, which is well above the upper bounds checked below, so a truck that never
  // stops fails them.
  auto seconds_to_stop = [this] {
    int n = 0;
    for (; n < 60 * 60 && vc->speed() > 0.3f; ++n) world.frame();
    return n / 60.0f;
  };
  // From 7.7 to 0.3 is a loss of 7.4, so the bounds of 1 and 2.5 seconds allow an average loss of
  // about 3 to 7.4 each second.
  up_to(7.7f);
  input->BrakeDown();
  const float braked = seconds_to_stop();
  input->BrakeUp();
  EXPECT_GT(braked, 1.0f) << "a service brake, not a hand brake";
  EXPECT_LT(braked, 2.5f);
  Seconds(1.0f);
  EXPECT_LT(vc->speed(), 0.1f) << "and it held the truck once stopped";

  // The same start speed with no pedal at all: 5 to 20 seconds means an average loss of about 0.4
  // to 1.5 each second, far gentler than the brake.
  up_to(7.7f);
  const float coasted = seconds_to_stop();
  EXPECT_GT(coasted, 5.0f);
  EXPECT_LT(coasted, 20.0f) << "the engine holds a coasting truck back";

  input->inputType = SteeringOptions::Buttons;
  input->RightDown();
  // Six frames are a tenth of a second, long enough for the steering to have begun but not to have
  // jumped to full lock.
  Frames(6);
  const float early = Record().steering();
  EXPECT_GT(early, 0.05f);
  EXPECT_LT(early, 0.3f) << "a short touch turns a little";
  Seconds(1.0f);
  // Exact equality, as the ramp has to end on 1 and not short of it or past it; the return to 0
  // below is held to the same.
  EXPECT_EQ(Record().steering(), 1.0f) << "held, it reaches full lock";
  input->RightUp();
  Frames(6);
  EXPECT_LT(Record().steering(), 0.8f);
  EXPECT_GT(Record().steering(), 0.3f) << "let go, it straightens over a moment";
  Seconds(0.5f);
  EXPECT_EQ(Record().steering(), 0.0f);
}

TEST_F(Controls, TechniqueOnePedalsDriveForwardAndBackward) {
  Load(3, [](eng::PrefStore& p) { p.set_int("DrivingTechnique", 1); });
  // Pressed first so that the throttle of 1 below shows the call did not reverse the drive.
  input->GearValue();  // no gear selector in this technique
  input->ThrottleDown();
  EXPECT_EQ(Record().throttle(), 1.0f);
  EXPECT_EQ(input->auto_gearbox, 1);
  input->ThrottleUp();
  input->BrakeDown();
  EXPECT_EQ(Record().throttle(), -1.0f);
  EXPECT_EQ(Record().handbrake(), 0.0f);
  EXPECT_EQ(input->auto_gearbox, -1);
  input->BrakeUp();
  EXPECT_EQ(Record().throttle(), 0.0f);
  // Cruise keeps the last pedal's direction.
  input->AutoAcceleration();
  // Cruise is read after a frame has run. The brake pedal was the last one used, so the throttle
  // is -1 although both pedals are up.
  Frames(1);
  EXPECT_EQ(Record().throttle(), -1.0f);
}

TEST_F(Controls, GearToggleTwiceReturnsToForwardWithTwoGearSounds) {
  Load(3);
  auto& r = SoundManager::instance->requests;
  auto shifts = [&] { return std::count(r.begin(), r.end(), "GearShift"); };
  // Counted as a difference, so gear sounds requested earlier do not matter.
  auto before = shifts();
  input->GearValue();
  EXPECT_EQ(input->gear_value, -1);
  EXPECT_EQ(input->gear_slider->value(), -1.0f);
  input->GearValue();
  EXPECT_EQ(input->gear_value, 1);
  EXPECT_EQ(input->gear_slider->value(), 1.0f);
  EXPECT_EQ(shifts() - before, 2);
}

TEST_F(Controls, HandBrakeButtonToggles) {
  Load(3);
  input->HandBrake();
  EXPECT_TRUE(input->handbrake_press);
  EXPECT_EQ(Record().handbrake(), 1.0f);
  input->HandBrake();
  EXPECT_FALSE(input->handbrake_press);
  EXPECT_EQ(Record().handbrake(), 0.0f);
}

// Four taps of "-" from the start bring the limit to 0: with cruise on the
// truck stays where it is, and no pedal lifts it above the engine's cap.
TEST_F(Controls, ALimitOfZeroHoldsTheTruckAndThePedalStopsAtTheEngineCap) {
  Load(18);
  hub->vehicle_setting->ResumeVehicle();
  // 4 x 3.34 = 13.36, exactly the starting limit.
  for (int i = 0; i < 4; ++i) input->SpeedLimitUpdate(-3.34f);
  EXPECT_EQ(LimitText(), "0");
  input->AutoAcceleration();
  ASSERT_TRUE(input->auto_acceleration_on);
  eng::Vec3 start = Truck()->position();
  float fastest = 0.0f;
  // Ten seconds with cruise on. Both the top speed and the distance are checked, since a slow
  // creep could pass the first alone.
  for (int i = 0; i < 10 * 60; ++i) {
    world.frame();
    fastest = std::max(fastest, vc->speed());
  }
  EXPECT_LT(fastest, 0.5f);
  EXPECT_LT(glm::distance(Truck()->position(), start), 0.5f);
  input->ThrottleDown();
  // fastest carries on from the loop above, where it stayed under 0.5, so the new maximum comes
  // from the pedal. It must pass 20 but stay under 26.72 x 1.05, about 28.06.
  for (int i = 0; i < 40 * 60; ++i) {
    world.frame();
    fastest = std::max(fastest, vc->speed());
  }
  EXPECT_GT(fastest, 20.0f);
  EXPECT_LT(fastest, 26.72f * 1.05f);
  input->ThrottleUp();  // back to the limit of 0: the truck comes to a stand
  Seconds(30.0f);
  EXPECT_LT(vc->speed(), 0.5f);
}

// Cruise holds the chosen limit on a flat road; the pedal lifts it to the cap.
TEST_F(Controls, CruiseHoldsTheLimitAndThePedalLiftsItToTheEngineCap) {
  Load(18);
  hub->vehicle_setting->ResumeVehicle();
  input->AutoAcceleration();
  ASSERT_TRUE(input->auto_acceleration_on);
  // Time to settle at the limit; the five seconds after it are measured, and 5 percent allows
  // speeds from about 12.69 to 14.03.
  Seconds(15.0f);
  float lo = 1e9f, hi = 0.0f;
  for (int i = 0; i < 300; ++i) {
    world.frame();
    lo = std::min(lo, vc->speed());
    hi = std::max(hi, vc->speed());
  }
  EXPECT_NEAR(lo, 13.36f, 13.36f * 0.05f);
  EXPECT_NEAR(hi, 13.36f, 13.36f * 0.05f);
  input->ThrottleDown();
  Seconds(25.0f);
  EXPECT_GT(vc->speed(), 20.0f);
  EXPECT_LT(vc->speed(), 26.72f * 1.05f);
  input->ThrottleUp();
  // The limiter drops back at once, but the truck needs the following seconds to slow down to it.
  EXPECT_FLOAT_EQ(vc->speed_limiter, 13.36f);
  Seconds(20.0f);
  EXPECT_LT(vc->speed(), 13.36f * 1.05f);
}

TEST_F(Controls, SteeringModesPickTheSourceAndShowTheWheelOnlyForTheWheel) {
  Load(3);
  eng::GameObject* graphic = hub->steering_wheel->graphic.get();
  input->inputType = SteeringOptions::Buttons;
  Frames(1);
  EXPECT_FALSE(graphic->active_self());
  input->RightDown();
  Seconds(1.0f);
  EXPECT_EQ(Record().steering(), 1.0f);
  input->RightUp();
  Seconds(1.0f);
  EXPECT_EQ(Record().steering(), 0.0f);
  input->inputType = SteeringOptions::Tilt;
  // A sideways reading of 0.4 comes out as 0.6 of full steering, one and a half times as much.
  world.device().set_acceleration({0.4f, -0.9f, 0.0f});
  Frames(1);
  EXPECT_NEAR(Record().steering(), 0.6f, 1e-5f);
  input->inputType = SteeringOptions::Steering;
  Frames(1);
  EXPECT_TRUE(graphic->active_self());
  // Compared with the wheel's own value, so the test does not depend on where the wheel stands.
  EXPECT_EQ(Record().steering(), hub->steering_wheel->value());
}

// Each stored steering mode turns the real truck's front wheels, by touch
// and by the desktop's keys, and the other sources leave it alone.
TEST_F(Controls, EveryStoredSteeringModeSteersTheTruck) {
  struct Mode {
    const char* name;
    int option;
    std::function<void()> steer_right;  // called every frame
    std::function<void()> let_go;
  };
  // The key state is a single shared object that outlives each Load, so let_go has to release the
  // key or the next mode would start with it held.
  eng::Input& keys = eng::Input::instance();
  auto key_right = [&keys](bool down) { return [&keys, down] { keys.key("right", down); }; };
  const Mode modes[] = {
      {"wheel dragged", 0, [this] { hub->steering_wheel->turn(10.0f); }, [] {}},
      {"wheel by key", 0, key_right(true), key_right(false)},
      {"arrow button", 1, [this] { if (Record().steering() == 0.0f) input->RightDown(); }, [this] { input->RightUp(); }},
      {"arrow by key", 1, key_right(true), key_right(false)},
      {"tilted phone", 2,
       [this] {
         world.device().set_has_accelerometer(true);
         world.device().set_acceleration({0.5f, -0.85f, 0.0f});
       },
       [this] { world.device().set_acceleration({0.0f, -1.0f, 0.0f}); }},
      {"tilt by key on a desktop", 2, key_right(true), key_right(false)},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    Load(3, [&](eng::PrefStore& p) { p.set_int("SteeringOption", m.option); });
    EXPECT_EQ(static_cast<int>(input->inputType), m.option);
    ui->EngnieStart();  // the driving controls show with the HUD
    Seconds(1.2f);
    // Every mode starts level and without an accelerometer; only the tilted phone switches it on,
    // in its own steer_right. The keyed tilt case therefore runs as a desktop.
    world.device().set_has_accelerometer(false);
    world.device().set_acceleration({0.0f, -1.0f, 0.0f});
    eng::Wheel* front = vc->wheels()[0];
    ASSERT_TRUE(front->steer);
    for (int i = 0; i < 60; ++i) {
      m.steer_right();
      world.frame();
      // The loop stands in for the window's: key events first, then the world's frame, then the
      // input moves on to its next frame.
      keys.begin_frame();
    }
    EXPECT_GT(Record().steering(), 0.5f);
    // Checks the wheel as well as the recorded input, so steering that is recorded but never
    // reaches the truck fails. Half of the current angle limit is enough.
    EXPECT_GT(front->steer_angle(), 0.5f * vc->steer_angle_limit());
    m.let_go();
    Seconds(2.0f);
    keys.begin_frame();
    EXPECT_NEAR(front->steer_angle(), 0.0f, 1.0f);
  }
}

TEST_F(Controls, TrailerDetachRequestsUncouplingAndClearsTheFreeParking) {
  Load(18);
  eng::GameObject* parking = world.create("FreeModeParking");
  auto* marker = world.create("Marker", parking)->add<eng::MapMarker>();
  hub->free_mode_parking = parking;
  // The hub and the route both point at the same parking, so the test can tell that the route's
  // target is cleared as well as the object hidden.
  hub->shortest_path->target = parking;
  input->TrailerDetach();
  EXPECT_TRUE(Record().trailer_request);
  EXPECT_FALSE(parking->active_self());
  // The marker sits on a child, so hiding the parking object alone is not enough: the map marker
  // has to be removed too.
  EXPECT_TRUE(marker->removed());
  EXPECT_EQ(hub->shortest_path->target.get(), nullptr);
}

TEST_F(Controls, ChangeVehicleWithoutASwitcherLogs) {
  Load(3);
  // The call must come back without a switcher to act on, leaving only the log line as its trace.
  input->ChangeVehicle();
  EXPECT_TRUE(world.log().contains("Vehicle Changer object is null."));
}

}  // namespace
