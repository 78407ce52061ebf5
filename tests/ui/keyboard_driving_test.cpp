// Keys drive through the same touch controls a finger uses.
#include <gtest/gtest.h>

#include "driving/engine_sound.h"
#include "driving/lights_handling.h"
#include "driving/mobile_input_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/input.h"
#include "platform/vehicle/controls.h"
#include "support/gameplay_fixture.h"

namespace {

// Presses named keys on the shared input object, steps the world frame by frame and checks what
// reaches the truck, the steering wheel, the pause screen, the engine sound and the lamps. A test
// sets a key, calls Frame so the world can act on it, then reads the result. The input object is a
// singleton that outlives the test, so SetUp starts it on a new frame and TearDown lifts keys that
// may still be down.
class Keys : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(2);
    in.begin_frame();
  }
  void TearDown() override {
    // The escape test ends with its key held, and a failed ASSERT can leave others down; the next
    // test would inherit them.
    for (const char* k : {"up", "down", "left", "space", "r", "escape"}) in.key(k, false);
    in.begin_frame();
  }
  // One frame with the keys as they are; the "pressed this frame" marks last one frame.
  void Frame() {
    world.frame();
    in.begin_frame();
  }
  float Throttle() { return hub->truck_vehicle_controller->input().throttle(); }
  eng::Input& in = eng::Input::instance();
};

TEST_F(Keys, PedalsHandBrakeAndGearFollowTheKeys) {
  ui->EngnieStart();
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
  // The gear stays at -1 after the key is lifted, so the same up key now gives -1 instead of 1.
  EXPECT_EQ(hub->mobile_Input->gear_value, -1);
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
  // The turn need only pass -0.3 within 30 frames, but the return must reach exactly 0 within 120.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_LT(wheel->value(), -0.3f);
  EXPECT_LT(hub->truck_vehicle_controller->input().steering(), -0.3f);
  in.key("left", false);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(wheel->value(), 0.0f);
}

TEST_F(Keys, EscapePausesAndResumes) {
  ui->Dialogue(DialogueType::EngineStart, false);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  in.key("escape", true);
  Frame();
  in.key("escape", false);
  EXPECT_TRUE(Shown(DialogueType::Pause));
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
  auto tap = [&](const char* k) {
    in.key(k, true);
    Frame();
    // The second frame runs with the key up, so the next tap counts as a new press.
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
  // The two indicators exclude each other: switching the right one on puts the left one out.
  tap("e");
  EXPECT_TRUE(lamps->Right_Indicator());
  EXPECT_FALSE(lamps->Left_Indicator());
  tap("x");
  EXPECT_TRUE(lamps->Alert_Indicator());
  tap("l");
  EXPECT_EQ(lamps->headlight_state, 1);
}

}  // namespace
