// Keys drive through the same touch controls a finger uses.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/engine_sound.h"
#include "driving/lights_handling.h"
#include "driving/mobile_input_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/input.h"
#include "platform/vehicle/controls.h"
#include "support/gameplay_fixture.h"

namespace {

// Feeds key states into the SDL input singleton and checks that the truck, wheel, dialogues,
// engine sound and lamps respond. The usual path is to bring the HUD up, press a key, run one or
// more frames and read the vehicle's input or the UI. Frame ties it together by letting the world
// see the press before the one-frame marks are cleared. Key state outlives a test, so set-up
// clears the marks and teardown lets keys go.
class Keys : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(2);
    in.begin_frame();
  }
  // The input object is shared between tests; a key left down when an assertion ends a test early
  // would go on driving in the next.
  void TearDown() override {
    for (const char* k : {"up", "down", "left", "space", "r", "escape"}) in.key(k, false);
    in.begin_frame();
  }
  // One frame with the keys as they are; the "pressed this frame" marks last one frame.
  void Frame() {
    // The world has to run first. Clearing the marks before it would hide a press from code that
    // acts only on the frame a key goes down.
    world.frame();
    in.begin_frame();
  }
  float Throttle() { return hub->truck_vehicle_controller->input().throttle(); }
  eng::Input& in = eng::Input::instance();
};

TEST_F(Keys, PedalsHandBrakeAndGearFollowTheKeys) {
  ui->EngnieStart();
  // Longer than the one second the HUD takes to appear, by which time the handbrake is off too.
  Seconds(1.2f);
  in.key("up", true);
  Frame();
  EXPECT_EQ(Throttle(), 1.0f);
  in.key("up", false);
  Frame();
  EXPECT_EQ(Throttle(), 0.0f);
  in.key("r", true);
  Frame();
  in.key("r", false);
  EXPECT_EQ(hub->mobile_Input->gear_value, -1);
  // The same key as before, but with gear_value at -1 the throttle comes out negative.
  in.key("up", true);
  Frame();
  EXPECT_EQ(Throttle(), -1.0f);  // reverse
  in.key("up", false);
  in.key("space", true);
  Frame();
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);
  in.key("space", false);
  Frame();
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 0.0f);
}

TEST_F(Keys, TurnKeysTurnTheWheelWhichSpringsBack) {
  ui->EngnieStart();
  Seconds(1.2f);
  auto* wheel = hub->steering_wheel.get();
  ASSERT_NE(wheel, nullptr);
  in.key("left", true);
  // The wheel moves gradually, so the key is held over many frames; the release then gets 120
  // frames to return to exactly 0.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_LT(wheel->value(), -0.3f);
  EXPECT_LT(hub->truck_vehicle_controller->input().steering(), -0.3f);
  in.key("left", false);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(wheel->value(), 0.0f);
}

// The first level's tutorial shows a wheel of its own while the HUD's is hidden: the keys turn
// it on the screen, and the truck's steering with it.
TEST_F(Keys, InTheFirstLevelsTutorialTheKeysTurnTheWheelOnTheScreen) {
  // Replaces the level 2 that set-up loaded, so the pointers below have to be fetched after this
  // call.
  Load(0);
  ui->EngnieStart();
  Seconds(1.2f);
  ASSERT_TRUE(ui->tutorial_ui_gear->active_in_hierarchy());
  auto* wheel = hub->steering_wheel.get();
  ASSERT_FALSE(wheel->is_shown()) << "the HUD's wheel waits for the coupling";
  eng::GameObject* shown = ui->tutorial_ui_gear->find_child("TutorialGearSteeringWheel");
  ASSERT_NE(shown, nullptr);
  eng::GameObject* graphic = shown->find_child("Graphic");
  // The picture's turn on the screen, counter-clockwise.
  auto drawn = [graphic] {
    // Turns the unit x axis and measures where it lands: a quarter turn clockwise gives (0, -1),
    // which reads as -90 degrees.
    const eng::Vec3 x = graphic->local_rotation() * eng::Vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
  };
  in.key("right", true);
  // Kept short because atan2 wraps at 180 degrees; a picture turned further clockwise would read
  // as a positive angle and fail the check.
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_GT(wheel->value(), 0.1f);
  EXPECT_GT(hub->truck_vehicle_controller->input().steering(), 0.1f);
  EXPECT_LT(drawn(), -45.0f) << "turned clockwise on the screen";
  in.key("right", false);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(drawn(), 0.0f, 0.01f);
}

TEST_F(Keys, EscapePausesAndResumes) {
  // The HUD is put up by hand, which skips the engine start and its delay.
  ui->Dialogue(DialogueType::EngineStart, false);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  in.key("escape", true);
  Frame();
  in.key("escape", false);
  EXPECT_TRUE(Shown(DialogueType::Pause));
  // A fresh press after the release above, since it is the press that toggles the card and not the
  // key being held.
  in.key("escape", true);
  Frame();
  EXPECT_FALSE(Shown(DialogueType::Pause));
}

}  // namespace

namespace {

TEST_F(Keys, EngineHumRisesWithTheRevsAndStopsWithTheEngine) {
  auto* hum = hub->truck->get<EngineSound>();
  ASSERT_NE(hum, nullptr);
  auto* source = hub->truck->get<eng::AudioSource>();
  ui->EngnieStart();
  Seconds(1.2f);
  EXPECT_TRUE(source->is_playing());
  // Pitch at rest is the baseline, so the check does not depend on the sound's actual tuning.
  float idle = source->pitch;
  in.key("up", true);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_GT(source->pitch, idle + 0.1f);
  in.key("up", false);
  hub->truck_vehicle_controller->stop_engine();
  Frame();
  EXPECT_FALSE(source->is_playing());
}

}  // namespace

namespace {

// The lamp keys press the HUD's lamp switches, and only while the HUD is up.
TEST_F(Keys, LampKeysSwitchTheLampsWhileTheHudIsUp) {
  auto* lamps = hub->lights_handling.get();
  ASSERT_NE(lamps, nullptr);
  // Runs a frame for the press and another for the release, so the next tap counts as a new press
  // and one tap switches once.
  auto tap = [&](const char* k) {
    in.key(k, true);
    Frame();
    in.key(k, false);
    Frame();
  };
  ui->Dialogue(DialogueType::GamePlayUI, false);
  tap("q");
  EXPECT_FALSE(lamps->Left_Indicator());
  ui->Dialogue(DialogueType::EngineStart, false);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  tap("q");
  EXPECT_TRUE(lamps->Left_Indicator());
  // The indicators exclude each other: switching the right one on puts the left one out.
  tap("e");
  EXPECT_TRUE(lamps->Right_Indicator());
  EXPECT_FALSE(lamps->Left_Indicator());
  tap("x");
  EXPECT_TRUE(lamps->Alert_Indicator());
  tap("l");
  EXPECT_EQ(lamps->headlight_state, 1);
}

}  // namespace
