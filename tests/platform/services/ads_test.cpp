// The ads service stand-in: start-up, banners, rewarded videos and their events.
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/ads.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own world and the
// service taken from it.
class Ads : public ::testing::Test {
 protected:
  // Start-up finishes on the frame after initialize(), so the frame belongs here: without it, a
  // load_rewarded() straight after would leave nothing available.
  void Start() {
    ads.initialize(true);
    world.frame();
  }
  eng::World world;
  // Must stay declared below world: members are initialised in declaration order, and this
  // reference is taken from the finished world.
  eng::AdsService& ads = world.service<eng::AdsService>();
};

TEST_F(Ads, OneServicePerWorld) { EXPECT_EQ(&ads, &world.service<eng::AdsService>()); }

TEST_F(Ads, InitialisationSucceedsOnTheNextFrameWithOneEvent) {
  int events = 0;
  // The handler lives only as long as the returned connection, so c has to be kept even though
  // nothing reads it.
  auto c = ads.initialized_event.connect([&] { ++events; });
  ads.initialize(true);
  EXPECT_FALSE(ads.initialized());
  ads.load_rewarded(5);
  EXPECT_FALSE(ads.rewarded_available(5));  // nothing is served before start-up
  world.frame();
  world.frame();
  EXPECT_TRUE(ads.initialized());
  EXPECT_TRUE(ads.consent());
  EXPECT_EQ(events, 1);
}

TEST_F(Ads, FailedInitialisationServesNothing) {
  ads.set_initialization_fails(true);
  ads.initialize(false);
  world.frame();
  EXPECT_FALSE(ads.initialized());
  ads.show_banner(3);
  EXPECT_FALSE(ads.banner_shown());
}

TEST_F(Ads, BannersAndInterstitialsAreRecorded) {
  Start();
  ads.show_banner(3);
  EXPECT_TRUE(ads.banner_shown());
  EXPECT_EQ(ads.banner_placement(), 3);
  ads.hide_banner();
  EXPECT_FALSE(ads.banner_shown());
  ads.show_interstitial(2);
  EXPECT_EQ(ads.interstitials_shown(), 1);
  EXPECT_EQ(ads.requests(), (std::vector<std::string>{"initialize consent", "initialized", "show_banner 3",
                                                      "hide_banner", "show_interstitial 2"}));
}

TEST_F(Ads, HeadlessVideoCompletesOnTheNextFrameAndIsLoadedAgain) {
  Start();
  std::vector<int> completed;
  auto c = ads.rewarded_completed.connect([&](int p) { completed.push_back(p); });
  EXPECT_FALSE(ads.show_rewarded(5));  // not loaded yet
  ads.load_rewarded(5);
  EXPECT_TRUE(ads.rewarded_available(5));
  EXPECT_FALSE(ads.rewarded_available(2));
  ASSERT_TRUE(ads.show_rewarded(5));
  EXPECT_TRUE(ads.showing().active);
  // Showing uses up the loaded video. It becomes available again once the video ends, with no
  // second load_rewarded().
  EXPECT_FALSE(ads.rewarded_available(5));
  EXPECT_TRUE(completed.empty());
  world.frame();
  EXPECT_EQ(completed, std::vector<int>{5});
  EXPECT_FALSE(ads.showing().active);
  EXPECT_TRUE(ads.rewarded_available(5));
  world.frame();
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(Ads, WindowVideoIsAnOverlayThePlayerSitsThroughOrCloses) {
  Start();
  ads.set_video_seconds(1.0f);
  int completed = 0;
  auto c = ads.rewarded_completed.connect([&](int) { ++completed; });
  ads.load_rewarded(5);
  ads.show_rewarded(5);
  // A default frame steps 1/60 s, so 30 frames use up half of the 1 second video.
  for (int i = 0; i < 30; ++i) world.frame();
  EXPECT_TRUE(ads.showing().active);
  EXPECT_NEAR(ads.showing().remaining_seconds, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(ads.showing().total_seconds, 1.0f);
  // 61 frames in total, about 1.017 s: one frame beyond the video's length leaves room for
  // rounding.
  for (int i = 0; i < 31; ++i) world.frame();
  EXPECT_EQ(completed, 1);

  ads.show_rewarded(5);
  world.frame();
  ads.close();
  // 90 frames are 1.5 s, longer than the whole video, so a completion still pending after close()
  // would be counted here.
  for (int i = 0; i < 90; ++i) world.frame();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(ads.rewarded_available(5));
}

TEST_F(Ads, KnobsForNoVideoAndClosedEarly) {
  Start();
  int completed = 0;
  auto c = ads.rewarded_completed.connect([&](int) { ++completed; });
  // Has to be set before the load: the load then leaves nothing available, and show_rewarded()
  // returns false.
  ads.set_videos_ready(false);
  ads.load_rewarded(5);
  EXPECT_FALSE(ads.rewarded_available(5));
  EXPECT_FALSE(ads.show_rewarded(5));
  ads.set_videos_ready(true);
  ads.load_rewarded(5);
  // The video still starts, so show_rewarded() returns true, but the next frame ends it without a
  // completed event.
  ads.set_close_early(true);
  ASSERT_TRUE(ads.show_rewarded(5));
  world.frame();
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(ads.showing().active);
}

TEST_F(Ads, ListenersMayDisconnectDuringTheEventAndEndWithTheirConnection) {
  Start();
  std::vector<char> calls;
  // Declared ahead of the handlers because these capture them by reference and disconnect them
  // from inside the event.
  eng::Connection second, third;
  auto first = ads.rewarded_completed.connect([&](int) {
    calls.push_back('a');
    // Handlers run in connection order, so this removes the second one before its turn in the same
    // event and 'b' is never recorded.
    second.disconnect();
  });
  second = ads.rewarded_completed.connect([&](int) { calls.push_back('b'); });
  third = ads.rewarded_completed.connect([&](int) {
    calls.push_back('c');
    third.disconnect();
  });
  {
    auto scoped = ads.rewarded_completed.connect([&](int) { calls.push_back('d'); });
  }  // gone with its connection
  ads.load_rewarded(5);
  ads.show_rewarded(5);
  world.frame();
  EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
  // Four were connected; the second, the third and the scoped one are gone, which leaves the
  // first.
  EXPECT_EQ(ads.rewarded_subscribers(), 1u);
}

}  // namespace
