// The window's rewarded-video overlay: shown while a video plays, counting
// down, and closable early for no reward.
#include <gtest/gtest.h>

#include "platform/services/ads.h"
#include "platform/services/ads_overlay.h"

namespace {

// Plays a rewarded video through AdsService and follows the overlay from hidden to shown and back.
// Frames of 1/60 s drive both the video and the countdown, and the service's two signals fill this
// tally, which shows whether the video ended with a reward or was closed without one.
struct Played {
  int completed = 0;
  int closed = 0;
};

TEST(AdsOverlay, ShowsWhileAVideoPlaysAndItsCloseButtonEndsItWithoutAReward) {
  struct Case {
    const char* name;
    bool close_early;
    int frames;  // at 1/60 s
    Played expected;
  };
  const Case cases[] = {
      {"watched to the end", false, 5 * 60 + 2, {1, 0}},
      {"closed after a second", true, 60, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World w;
    auto& ads = w.service<eng::AdsService>();
    eng::AdsOverlay* overlay = eng::AdsOverlay::Install(w);
    ads.set_video_seconds(5.0f);
    ads.initialize(true);
    w.frame(1.0f / 60.0f);
    Played got;
    // The connections are kept in locals because a listener is heard only while its connection
    // lives.
    auto a = ads.rewarded_completed.connect([&](int) { ++got.completed; });
    auto b = ads.rewarded_closed.connect([&](int) { ++got.closed; });
    ads.load_rewarded(3);
    w.frame(1.0f / 60.0f);
    // Loading a video alone must not bring the overlay up.
    EXPECT_FALSE(overlay->layer()->active_self());
    ASSERT_TRUE(ads.show_rewarded(3));
    w.frame(1.0f / 60.0f);
    EXPECT_TRUE(overlay->layer()->active_in_hierarchy());
    EXPECT_EQ(overlay->countdown(), "Reward in 5");
    // Starts at 1 because one frame has already run since the video began.
    for (int i = 1; i < c.frames; ++i) w.frame(1.0f / 60.0f);
    if (c.close_early) {
      EXPECT_EQ(overlay->countdown(), "Reward in 4");
      // Presses the button directly, with no pointer involved; the overlay is checked after one
      // more frame.
      overlay->close_button()->get<eng::ui::Button>()->click();
    }
    w.frame(1.0f / 60.0f);
    EXPECT_EQ(got.completed, c.expected.completed);
    EXPECT_EQ(got.closed, c.expected.closed);
    EXPECT_FALSE(overlay->layer()->active_self());
    // It is an app-wide layer: a scene load keeps it.
    EXPECT_TRUE(overlay->object().survives_scene_loads());
  }
}

}  // namespace
