// The canvas scale: the screen's shape, and never physically smaller than on
// the reference phone where the density is known (within a third more).
#include <gtest/gtest.h>

#include "platform/render/ui_layout.h"

namespace {

TEST(CanvasScale, FollowsTheShapeAndTheDensity) {
  namespace ui = eng::ui;
  struct Case {
    eng::Vec2 screen;
    float dpi;
    float scale;
  };
  const float ref = ui::kReferenceDpi;
  const Case cases[] = {
      {{1280, 720}, 0, 1.0f},             // density unknown: the shape alone
      {{1280, 720}, 160, 1.0f},           // a coarse screen keeps the reference size
      {{1280, 720}, ref, 1.0f},           // the reference phone
      {{1280, 720}, ref * 1.2f, 1.2f},    // a smaller, denser phone: bigger controls
      {{1280, 720}, ref * 3.0f, 4.0f / 3.0f},  // but never more than a third more
      {{2560, 1440}, ref, 2.0f},          // the shape wins when it gives more
      {{0, 720}, ref, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ui::canvas_scale(c.screen, c.dpi), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " " << c.dpi;
}

}  // namespace
