// The input service without a window: keys, axes, touch phases, drag axes.
#include <gtest/gtest.h>

#include "platform/backend/sdl/input.h"

using namespace eng;

namespace {

// The input service is one shared instance, so state left by one test would leak into the next;
// hence the reset on both sides. The screen width is fixed because drag axes are scaled by it.
struct InputFixture : ::testing::Test {
  Input& in = Input::instance();
  void SetUp() override {
    in.reset();
    in.set_screen_size({1280, 720});
  }
  void TearDown() override { in.reset(); }
};

TEST_F(InputFixture, KeysAreDownForOneFrameAndHeldUntilReleased) {
  in.begin_frame();
  in.key("space", true);
  EXPECT_TRUE(in.get_key("space"));
  EXPECT_TRUE(in.get_key_down("space"));
  // Starting a new frame clears the pressed and released edges but keeps the held state.
  in.begin_frame();
  EXPECT_TRUE(in.get_key("space"));
  EXPECT_FALSE(in.get_key_down("space"));
  in.key("space", false);
  EXPECT_TRUE(in.get_key_up("space"));
  EXPECT_FALSE(in.get_key("space"));
  in.begin_frame();
  EXPECT_FALSE(in.get_key_up("space"));
}

TEST_F(InputFixture, DrivingAxesCombineKeysAndStick) {
  struct Case {
    std::vector<std::string> keys;
    float stick_x, stick_y;
    float horizontal, vertical;
  };
  // Opposite keys cancel to 0. The stick's y axis points down, so -0.8 reads as +0.8 vertical. A
  // key and the stick pushed the same way stay at 1 and do not add up to 1.6.
  const Case cases[] = {
      {{"right"}, 0, 0, 1, 0},   {{"a"}, 0, 0, -1, 0},        {{"w"}, 0, 0, 0, 1},
      {{"down"}, 0, 0, 0, -1},   {{"left", "d"}, 0, 0, 0, 0}, {{}, 0.5f, -0.8f, 0.5f, 0.8f},
      {{}, 0.1f, 0.1f, 0, 0},  // inside the dead zone
      {{"right"}, 0.6f, 0, 1, 0},
  };
  for (const auto& c : cases) {
    in.reset();
    for (const auto& k : c.keys) in.key(k, true);
    in.set_axis("gamepad leftx", c.stick_x);
    in.set_axis("gamepad lefty", c.stick_y);
    EXPECT_FLOAT_EQ(in.get_axis("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(in.get_axis("Vertical"), c.vertical);
  }
}

TEST_F(InputFixture, TouchPhasesRunBeganMovedStationaryEnded) {
  in.begin_frame();
  in.touch_down(1, {100, 100});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  in.begin_frame();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  in.touch_move(1, {110, 95});
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.touches()[0].delta, Vec2(10, -5));
  // On a screen 1280 wide, 10 pixels of drag read as 1.0, so -5 reads as -0.5.
  EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(in.get_axis("Mouse Y"), -0.5f);
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0.0f);
  in.touch_up(1, {110, 95});
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  // An ended touch stays listed for the rest of its frame and is removed when the next one begins.
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(InputFixture, QuickTapIsSeenBeginningThenEnding) {
  in.begin_frame();
  in.touch_down(3, {5, 5});
  // Both events arrive within one frame. The end is held back until the next frame, so code that
  // polls once a frame still sees the touch begin.
  in.touch_up(3, {5, 5});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(InputFixture, SeveralFingersAndTheMouseAreSeparateTouches) {
  in.begin_frame();
  in.touch_down(0, {10, 10});
  in.touch_down(1, {500, 10});
  in.touch_down(Input::kMouseFinger, {900, 300}, true);
  EXPECT_EQ(in.touch_count(), 3);
  EXPECT_TRUE(in.touches()[2].is_mouse);
  // With the third argument set, a touch that began in this same frame is gone after one
  // begin_frame; in the quick tap test, which leaves it out, the touch is still listed then as
  // ended.
  in.touch_up(1, {500, 10}, true);
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 2);
  // Drag axes scale with the screen width: the same sweep reads the same.
  in.set_screen_size({2560, 1440});
  // 20 pixels on a width of 2560 are the same share of the screen as 10 on 1280, so this reads 1.0
  // as well.
  in.touch_move(0, {30, 10});
  EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 1.0f);
}

}  // namespace
