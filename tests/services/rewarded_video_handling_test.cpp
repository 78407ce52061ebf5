// The rewarded-video protocol: every outcome of a video, the shared
// reward-granted flag and the generic video button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/services/ads.h"
#include "services/rewarded_video_handling.h"

namespace {

// One offer screen in its own world, with counters that the component's callbacks raise. Those
// callbacks capture `this`, so a Screen has to stay where it was built and must not be copied or
// moved.
struct Screen {
  eng::World w;
  RewardedVideoHandling* videos = nullptr;
  eng::GameObject* panel = nullptr;
  int paid = 0;
  int closed = 0;
  explicit Screen(int placement = 3, bool start_ads = true) {
    if (start_ads) {
      w.service<eng::AdsService>().initialize(true);
      w.frame();
    }
    eng::GameObject* o = w.create("Screen");
    panel = w.create("ConnectionError");
    panel->set_active(false);
    videos = o->add<RewardedVideoHandling>();
    videos->index = placement;
    videos->connection_error = eng::ObjectRef(panel);
    videos->rewarded_video = RewardedVideo::FreeCash;
    videos->Offer(RewardedVideo::FreeCash, [this] { ++paid; });
    videos->on_closed = [this] { ++closed; };
    // The off and on switch also exercises the subscription: a later test still counts one
    // subscriber after it, so hiding has to undo what showing did.
    o->set_active(false);  // shown again below with the placement set: it preloads
    o->set_active(true);
  }
  eng::AdsService& ads() { return w.service<eng::AdsService>(); }
};

// One row of the table: `before` prepares the failure or success after the Screen is built and
// before Show() is called, and the other fields are what must be seen afterwards.
struct Outcome {
  const char* name;
  std::function<void(Screen&)> before;
  VideoRequest request;
  int paid;
  int closed;
  bool panel;
};

TEST(RewardedVideoHandling, EveryOutcomeOfARequestPaysAtMostOnceAndSaysWhatHappened) {
  const Outcome outcomes[] = {
      {"watched", [](Screen&) {}, VideoRequest::Shown, 1, 0, false},
      {"completes inside the show call", [](Screen& s) { s.ads().set_complete_in_show(true); }, VideoRequest::Shown,
       1, 0, false},
      {"closed early", [](Screen& s) { s.ads().set_close_early(true); }, VideoRequest::Shown, 0, 1, false},
      {"fails to play", [](Screen& s) { s.ads().set_show_fails(true); }, VideoRequest::Shown, 0, 1, false},
      {"none ready", [](Screen& s) { s.ads().set_videos_ready(false); }, VideoRequest::Unavailable, 0, 0, false},
      {"offline", [](Screen& s) { s.w.device().set_network(eng::NetworkReachability::NotReachable); },
       VideoRequest::NoConnection, 0, 0, true},
  };
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.name);
    Screen s;
    // Starting from true matters: the watched rows can pay only if Show() clears the flag, while
    // the rows that show no video must leave it set.
    s.ads().set_reward_claimed(true);  // the previous video was paid for
    o.before(s);
    EXPECT_EQ(s.videos->Show(), o.request);
    // Three frames give a completion or an early close time to arrive, whether it comes inside
    // Show() or on a later frame.
    for (int i = 0; i < 3; ++i) s.w.frame();
    EXPECT_EQ(s.paid, o.paid);
    EXPECT_EQ(s.closed, o.closed);
    EXPECT_EQ(s.panel->active_self(), o.panel);
    EXPECT_FALSE(s.ads().showing().active);
    // A paid video's completion arriving again pays nothing more; a video
    // never shown leaves the last video's flag as it was.
    if (o.paid || o.request != VideoRequest::Shown) {
      // The emit runs for the two paid rows, where the count stays 1, and for "none ready" and
      // "offline", where it stays 0. The two rows that were shown but not paid skip it.
      s.ads().rewarded_completed.emit(3);
      EXPECT_EQ(s.paid, o.paid);
    }
  }
}

TEST(RewardedVideoHandling, BeforeTheAdsStartNothingIsAskedAndAVideoIsFetchedOnceTheyHave) {
  Screen s(3, false);
  s.ads().set_reward_claimed(true);
  EXPECT_EQ(s.videos->Show(), VideoRequest::NotInitialized);
  // A request turned down before the start must not clear the shared flag, or a late completion
  // could pay again.
  EXPECT_TRUE(s.ads().reward_claimed());
  for (const std::string& r : s.ads().requests()) EXPECT_EQ(r.find("show_rewarded"), std::string::npos) << r;
  s.ads().initialize(true);
  s.w.frame();
  // The screen was neither hidden nor shown again since the start, so the component itself has to
  // notice that the ads are ready and fetch placement 3.
  EXPECT_TRUE(s.ads().rewarded_available(3));
  EXPECT_EQ(s.videos->Show(), VideoRequest::Shown);
}

TEST(RewardedVideoHandling, TwoScreensListeningPayOneVideoOnce) {
  Screen s;
  int other_paid = 0;
  eng::GameObject* o = s.w.create("Other");
  auto* other = o->add<RewardedVideoHandling>();
  other->index = 3;
  other->rewarded_video = RewardedVideo::FreeCash;
  other->Offer(RewardedVideo::FreeCash, [&] { ++other_paid; });
  EXPECT_EQ(s.videos->Show(), VideoRequest::Shown);
  s.w.frame();
  // Both components listen for placement 3 with the same purpose. The sum is checked, not either
  // counter, so the test does not depend on which listener is called first.
  EXPECT_EQ(s.paid + other_paid, 1);
  EXPECT_TRUE(s.ads().reward_claimed());
}

TEST(RewardedVideoHandling, OnlyItsOwnPlacementAndPurposesArePaid) {
  Screen s;
  // A video at another placement completes: not this screen's.
  s.ads().set_reward_claimed(false);
  s.ads().rewarded_completed.emit(5);
  EXPECT_EQ(s.paid, 0);
  // The generic button with a purpose its table lacks leaves the flag alone.
  s.videos->rewarded_video = RewardedVideo::LevelUnlock;
  // Only FreeCash was offered, so LevelUnlock finds no entry: nothing is paid and the purpose
  // stays. The FreeCash call below pays and resets the purpose to None.
  s.videos->GiveReward();
  EXPECT_EQ(s.paid, 0);
  EXPECT_FALSE(s.ads().reward_claimed());
  EXPECT_EQ(s.videos->rewarded_video, RewardedVideo::LevelUnlock);
  s.videos->rewarded_video = RewardedVideo::FreeCash;
  s.videos->GiveReward();
  EXPECT_EQ(s.paid, 1);
  EXPECT_EQ(s.videos->rewarded_video, RewardedVideo::None);
}

TEST(RewardedVideoHandling, ListensOnlyWhileShownAndPreloadsItsPlacement) {
  Screen s;
  EXPECT_TRUE(s.ads().rewarded_available(3));
  EXPECT_EQ(s.ads().rewarded_subscribers(), 1u);
  s.videos->object().set_active(false);
  EXPECT_EQ(s.ads().rewarded_subscribers(), 0u);
  // Clearing the flag leaves the missing subscription as the only reason why the hidden screen is
  // not paid.
  s.ads().set_reward_claimed(false);
  s.ads().rewarded_completed.emit(3);
  EXPECT_EQ(s.paid, 0);
}

TEST(RewardedVideoHandling, TheGenericButtonIsCallableByName) {
  Screen s;
  // The button is bound by this string, so renaming the handler without it would break the
  // binding.
  EXPECT_TRUE(s.videos->invoke("showRewardedVideo"));
  s.w.frame();
  EXPECT_EQ(s.paid, 1);
}

}  // namespace
