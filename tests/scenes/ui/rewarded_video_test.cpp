// Rewarded videos on the gameplay screen: each purpose's reward, paid once,
// and the double-reward offer at the end of a completed level.
#include <gtest/gtest.h>

#include <functional>

#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "driving/mobile_input_manager.h"
#include "platform/services/ads.h"
#include "gameplay/time_system.h"
#include "support/gameplay_fixture.h"

namespace {

// Follows a rewarded video from the offer to the payout. A button command sets the purpose in
// rewarded_video and asks the ads service to show a video; its completion reaches the gameplay
// screen, which pays, raises the claimed flag and resets the purpose. The table of purposes runs
// through the watched, ended-at-once and failed cases, and further tests cover other listeners, a
// lost network and subscriptions. DoubleReward repeats the idea on the completion panel, where
// each outcome must also bring the buttons back.
class Videos : public GameplayFixture {
 public:
  using GameplayFixture::hub;
  using GameplayFixture::Shown;
  using GameplayFixture::store;
  using GameplayFixture::ui;
  using GameplayFixture::world;
  eng::AdsService& Ads() { return world.service<eng::AdsService>(); }
  void LoadWithAds(int level) {
    // The service starts and gets a frame before the level loads, so the gameplay screen finds it
    // ready when it first appears, subscribes and preloads.
    Ads().initialize(true);
    world.frame();
    Load(level);
    ui->Dialogue(DialogueType::GamePlayUI, true);
  }
  // Reads the figure as displayed at this moment, which lags behind the target while it is still
  // counting.
  std::string Text(const eng::Ref<CashIncrement>& c) { return c->object().get<eng::ui::Text>()->text; }
};

// One row of the table: how the offer is opened, which button call starts the video and what must
// hold once it is paid.
struct PurposeCase {
  const char* name;
  // Operation and command go to invoke as strings, the way a button names its action, so the name
  // lookup is tested as well.
  const char* op;
  const char* command;
  std::function<void(Videos&)> setup;
  // Runs more than once against the same game, so it must state final values; a second payout then
  // shows up as a wrong number.
  std::function<void(Videos&)> check;
  // The offer's dialogue, still open when no reward came (its cancel button leads on).
  DialogueType offer;
};

class VideoRewards : public Videos, public ::testing::WithParamInterface<PurposeCase> {};

TEST_P(VideoRewards, AreGrantedOnceWhenTheVideoIsWatched) {
  LoadWithAds(2);
  const PurposeCase& c = GetParam();
  if (c.setup) c.setup(*this);
  // Starting the video pays nothing yet; the claimed flag must still be down right after this
  // call.
  ui->invoke(c.op, c.command);
  EXPECT_FALSE(Ads().reward_claimed());
  Frames(1);  // headless: the video ends on the next frame
  EXPECT_TRUE(Ads().reward_claimed());
  EXPECT_EQ(ui->rewarded_video, RewardedVideo::None);
  c.check(*this);
  // The same completion arriving again grants nothing more.
  ASSERT_TRUE(Ads().show_rewarded(5));
  // This second video was started on the service itself, leaving the purpose at None, so its
  // completion finds nothing to pay for.
  Frames(1);
  c.check(*this);
}

const std::vector<PurposeCase> kPurposes = {
    {"ExtraTime", "ControlsHandling", "TimeVideo",
     [](Videos& f) {
       // Leaves 10 of 300 seconds, so that the new remaining time and the new total can be told
       // apart.
       f.hub->time_system->time = 10.0f;
       f.hub->time_system->total_time = 300.0f;
       f.hub->game_manager->TimeRewardedVideo();
     },
     [](Videos& f) {
       EXPECT_FALSE(f.Shown(DialogueType::TimeRewardedVideo));
       // The remaining time is set to 120 and not raised to 130, while the total grows by 120,
       // from 300 to 420. The tolerance covers the little that ticks away in the frames since.
       EXPECT_NEAR(f.hub->time_system->time, 120.0f, 0.1f);
       EXPECT_FLOAT_EQ(f.hub->time_system->total_time, 420.0f);
       EXPECT_TRUE(f.hub->time_system->TimeResume());
       EXPECT_EQ(f.hub->truck_vehicle_controller->input().handbrake(), 0.0f);
     },
     DialogueType::TimeRewardedVideo},
    {"HealthRefill", "ControlsHandling", "HealthVideo",
     [](Videos& f) {
       // Both the count and the bar are emptied; the bar call at zero is what opens the offer.
       f.hub->damage_count = 0.0f;
       f.ui->DamageBarHandling(0.0f);
     },
     [](Videos& f) {
       EXPECT_FALSE(f.Shown(DialogueType::HealthRewardedVideo));
       EXPECT_FLOAT_EQ(f.hub->damage_count, 1.0f);
       EXPECT_FLOAT_EQ(f.ui->damage_bar->fill_amount, 1.0f);
       EXPECT_EQ(f.hub->truck_vehicle_controller->input().handbrake(), 0.0f);
     },
     DialogueType::HealthRewardedVideo},
    {"FreeCash", "ControlsHandling", "FreeCashVideo",
     [](Videos& f) {
       // Starts from 20, so the reward and the refill price can both be read from the balance: 20
       // + 1000 - price.
       f.store->world().prefs().set_int("TotalEarning", 20);
       f.ui->Dialogue(DialogueType::NotEnoughCash, true);
     },
     [](Videos& f) {
       EXPECT_FALSE(f.Shown(DialogueType::NotEnoughCash));
       // 1000 more, which now covers the refill: paid for at once, once.
       EXPECT_EQ(f.store->Cash(), 1020 - f.hub->fuel_handling->fuel_cash);
       EXPECT_TRUE(f.hub->fuel_handling->refillbar);
     },
     DialogueType::NotEnoughCash},
    {"FuelRefill", "RefillFuel", "FuelVideo",
     [](Videos& f) {
       // An empty purse shows that the refill costs nothing, as the balance must still be 0
       // afterwards.
       f.store->world().prefs().set_int("TotalEarning", 0);
       f.ui->Dialogue(DialogueType::OutofFuel, true);
     },
     [](Videos& f) {
       EXPECT_TRUE(f.hub->fuel_handling->refillbar);  // a free refill: the bar fills
       EXPECT_EQ(f.store->Cash(), 0);
     },
     DialogueType::OutofFuel},
    {"ModeUnlock", "ControlsHandling", "ModeVideo",
     [](Videos& f) { f.ui->Dialogue(DialogueType::ModeVideoDialogue, true); },
     [](Videos& f) {
       EXPECT_FALSE(f.Shown(DialogueType::ModeVideoDialogue));
       // Here the payout is simply that play goes on, with the card gone, the timer running and
       // the handbrake off.
       EXPECT_TRUE(f.hub->time_system->TimeResume());
       EXPECT_EQ(f.hub->truck_vehicle_controller->input().handbrake(), 0.0f);
     },
     DialogueType::ModeVideoDialogue},
};

// Some services end a cached video inside the show call itself: the flag is
// already down by then, so the reward is paid, and only once.
TEST_P(VideoRewards, AreGrantedOnceWhenTheVideoEndsInsideTheShowCall) {
  LoadWithAds(2);
  const PurposeCase& c = GetParam();
  if (c.setup) c.setup(*this);
  Ads().set_complete_in_show(true);
  ui->invoke(c.op, c.command);
  // No frame has run since the command, so the whole payout must have happened inside it.
  EXPECT_TRUE(Ads().reward_claimed());
  EXPECT_EQ(ui->rewarded_video, RewardedVideo::None);
  c.check(*this);
  Frames(2);
  c.check(*this);
  // Two more frames must not deliver a second completion for the same video.
  EXPECT_EQ(Ads().rewarded_completed_count(), 1);
}

// A video closed early, failing to play or not ready grants nothing; the
// offer stays open, so its cancel button leads on.
TEST_P(VideoRewards, NoRewardWithoutACompletedVideoAndTheOfferStaysOpen) {
  const PurposeCase& c = GetParam();
  // Pointers to the service's setters, so one loop can switch each failure on before the video and
  // off again after it.
  const std::pair<const char*, void (eng::AdsService::*)(bool)> knobs[] = {
      {"closed early", &eng::AdsService::set_close_early},
      {"fails to play", &eng::AdsService::set_show_fails},
  };
  LoadWithAds(2);
  for (const auto& [name, knob] : knobs) {
    SCOPED_TRACE(name);
    if (c.setup) c.setup(*this);
    // Read after the setup, which may itself overwrite the balance.
    const int cash = store->Cash();
    (Ads().*knob)(true);
    ui->invoke(c.op, c.command);
    Frames(3);
    (Ads().*knob)(false);
    EXPECT_TRUE(Shown(c.offer));
    EXPECT_FALSE(Ads().reward_claimed());
    EXPECT_EQ(store->Cash(), cash);
    EXPECT_FALSE(hub->fuel_handling->refillbar);
    // Closed by hand, so the next failure starts from a freshly opened offer and not from one left
    // over.
    ui->Dialogue(c.offer, false);
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Purposes, VideoRewards, ::testing::ValuesIn(kPurposes),
                         [](const ::testing::TestParamInfo<PurposeCase>& i) { return std::string(i.param.name); });

TEST_F(Videos, AnotherListenerGrantingFirstLeavesNothingToPay) {
  // A generic video button subscribed before the gameplay screen claims the reward first.
  auto other = Ads().rewarded_completed.connect([this](int) { Ads().set_reward_claimed(true); });
  LoadWithAds(2);
  store->world().prefs().set_int("TotalEarning", 0);
  ui->Dialogue(DialogueType::NotEnoughCash, true);
  ui->ControlsHandling(GameplayCommand::FreeCashVideo);
  Frames(1);
  // The flag is already up when the screen hears of the completion, so it neither pays nor closes
  // the offer.
  EXPECT_EQ(store->Cash(), 0);
  EXPECT_TRUE(Shown(DialogueType::NotEnoughCash));
  EXPECT_TRUE(world.log().contains("Video Complete True  type  FreeCash"));
}

// Every video offered without a network shows the connection-error card
// over the offer, which stays open; OK closes the card.
TEST_F(Videos, WithoutANetworkEveryOfferShowsTheConnectionErrorCardThatOkCloses) {
  struct Offer {
    const char* op;
    const char* command;
    DialogueType dialogue;
  };
  const Offer offers[] = {
      {"ControlsHandling", "TimeVideo", DialogueType::TimeRewardedVideo},
      {"ControlsHandling", "HealthVideo", DialogueType::HealthRewardedVideo},
      {"RefillFuel", "FuelVideo", DialogueType::OutofFuel},
      {"ControlsHandling", "FreeCashVideo", DialogueType::NotEnoughCash},
      {"ControlsHandling", "ModeVideo", DialogueType::ModeVideoDialogue},
  };
  LoadWithAds(2);
  // Cut only after loading, so the ads service is already running and the network is all that is
  // missing.
  world.device().set_network(eng::NetworkReachability::NotReachable);
  eng::GameObject* card = ui->connection_error.get();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->active_self());
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.command);
    ui->Dialogue(o.dialogue, true);
    ui->invoke(o.op, o.command);
    Frames(2);
    EXPECT_TRUE(card->active_in_hierarchy());
    EXPECT_TRUE(Shown(o.dialogue));
    // The request stops before the service, so no video is left waiting behind the card.
    EXPECT_FALSE(Ads().showing().active);
    eng::GameObject* ok = card->find("Card/OkButton");
    ASSERT_NE(ok, nullptr);
    ok->get<eng::ui::Button>()->click();
    EXPECT_FALSE(card->active_self());
    EXPECT_TRUE(Shown(o.dialogue));
    ui->Dialogue(o.dialogue, false);
  }
  EXPECT_TRUE(world.log().contains("Error. Check internet connection!"));
  EXPECT_EQ(Ads().rewarded_completed_count(), 0);
}

TEST_F(Videos, BeforeTheAdsStartARequestDoesNothing) {
  // Plain Load leaves the ads service without the initialize call that LoadWithAds makes.
  Load(2);
  hub->game_manager->TimeRewardedVideo();
  ui->ControlsHandling(GameplayCommand::TimeVideo);
  Frames(2);
  EXPECT_TRUE(Shown(DialogueType::TimeRewardedVideo));
  EXPECT_EQ(Ads().rewarded_completed_count(), 0);
}

TEST_F(Videos, AVideoClosedEarlyGrantsNothingAndKeepsThePurpose) {
  LoadWithAds(2);
  Ads().set_close_early(true);
  hub->game_manager->TimeRewardedVideo();
  ui->ControlsHandling(GameplayCommand::TimeVideo);
  Frames(2);
  EXPECT_TRUE(Shown(DialogueType::TimeRewardedVideo));
  // Only a completion resets the purpose; after an early close it stays set.
  EXPECT_EQ(ui->rewarded_video, RewardedVideo::ExtraTime);
  EXPECT_FALSE(Ads().reward_claimed());
}

TEST_F(Videos, TheScreenListensOnlyWhileShownAndShowsTheBanner) {
  LoadWithAds(2);
  EXPECT_TRUE(Ads().banner_shown());
  EXPECT_EQ(Ads().banner_placement(), 3);
  EXPECT_TRUE(Ads().rewarded_available(5));  // preloaded when shown
  EXPECT_EQ(Ads().rewarded_subscribers(), 1u);
  // Hiding the screen must drop its subscription. One left behind would make the count 2 on the
  // next showing, and a single completion would then reach the screen twice.
  ui->object().set_active(false);
  EXPECT_EQ(Ads().rewarded_subscribers(), 0u);
  ui->object().set_active(true);
  EXPECT_EQ(Ads().rewarded_subscribers(), 1u);
}

TEST_F(Videos, OtherScreensPurposesOnlyResetThePurpose) {
  LoadWithAds(2);
  for (RewardedVideo v : {RewardedVideo::LevelUnlock, RewardedVideo::StoreFreeCash}) {
    // Lowered before each round, so the check below shows that this screen did not claim a reward
    // belonging to another purpose.
    Ads().set_reward_claimed(false);
    ui->rewarded_video = v;
    ui->VideoComplete();
    EXPECT_EQ(ui->rewarded_video, RewardedVideo::None);
    EXPECT_FALSE(Ads().reward_claimed());
  }
}

// ---- the double-reward offer ----

class DoubleReward : public Videos {
 protected:
  // Completes the level and waits until the completion panel's total is counted.
  void Complete() {
    // Loads afresh and empties the purse, so a test may call this repeatedly without earlier
    // payouts adding up.
    LoadWithAds(2);
    store->world().prefs().set_int("TotalEarning", 0);
    hub->parking_bonus = 500;
    reward = hub->levels_designing->LevelReward();
    hub->game_manager->LevelComplete();
    total = reward + 500;
    // Enough for the figures to finish and the offer to open, but short enough that its countdown
    // is still running on return.
    Seconds(1.8f);
    Frames(90);
  }
  // The level reward alone, which is the part a watched video pays again; total adds the parking
  // bonus of 500.
  int reward = 0;
  int total = 0;
};

TEST_F(DoubleReward, WatchedVideoPaysTheLevelRewardOnceMore) {
  Complete();
  // With a reward of 0, paying it once more or not at all would leave the same balance, and the
  // checks below would prove nothing.
  ASSERT_GT(reward, 20);
  EXPECT_TRUE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_FALSE(ui->level_Complete_btns->active_self());
  EXPECT_EQ(Text(ui->points_ui[0].total), std::to_string(total));
  Seconds(2.2f);
  int left = std::stoi(ui->double_reward_timer->text);  // the countdown has begun
  EXPECT_GE(left, 1);
  EXPECT_LE(left, 8);
  ui->ControlsHandling(GameplayCommand::DoubleReward);
  Frames(1);
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_TRUE(ui->level_Complete_btns->active_self());
  // For a level reward of 1000 the total is 1500 and the balance ends at 2500, not 3000, because
  // the parking bonus is not doubled.
  EXPECT_EQ(store->Cash(), total + reward);  // the level reward again, not the whole total
  EXPECT_TRUE(world.log().contains("Double Reward "));
  // The panel counts up again to the new figures, so they are read only after it has had time to
  // finish.
  Frames(120);
  EXPECT_EQ(Text(ui->points_ui[0].level_reward), std::to_string(2 * reward));
  EXPECT_EQ(Text(ui->points_ui[0].total), std::to_string(total + reward));
  EXPECT_EQ(Text(ui->points_ui[0].parking_bonus), "500");
  // The stopped countdown does not come back to close anything.
  std::string timer = ui->double_reward_timer->text;
  Seconds(5.0f);
  EXPECT_EQ(ui->double_reward_timer->text, timer);
  EXPECT_EQ(store->Cash(), total + reward);
}

TEST_F(DoubleReward, CountdownRunningOutShowsTheButtons) {
  Complete();
  ASSERT_TRUE(Shown(DialogueType::DoubleRewardPanel));
  // The figure drops by one a second: 4 now, 1 after three seconds and 0 after four and a half,
  // when the offer has closed by itself.
  EXPECT_EQ(ui->double_reward_timer->text, "4") << "counting down at once";
  Seconds(3.0f);
  EXPECT_TRUE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_EQ(ui->double_reward_timer->text, "1");
  Seconds(1.5f);
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_EQ(ui->double_reward_timer->text, "0");
  EXPECT_TRUE(ui->level_Complete_btns->active_self());
  EXPECT_EQ(store->Cash(), total);
}

TEST_F(DoubleReward, TheOffersCloseButtonShowsTheButtonsAtOnceAndPaysNothingMore) {
  Complete();
  ASSERT_TRUE(Shown(DialogueType::DoubleRewardPanel));
  eng::GameObject* close = ui->DialoguePanel(DialogueType::DoubleRewardPanel)->find_child("Card")->find_child("DoubleRewardCloseButton");
  ASSERT_NE(close, nullptr);
  close->get<eng::ui::Button>()->click();
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_TRUE(ui->level_Complete_btns->active_self());
  // Longer than the whole countdown, so one that was still running would have shown itself by now.
  Seconds(5.0f);
  EXPECT_TRUE(ui->level_Complete_btns->active_self()) << "the stopped countdown closes nothing later";
  EXPECT_EQ(store->Cash(), total);
  EXPECT_EQ(world.service<eng::AdsService>().rewarded_completed_count(), 0) << "no video played";
}

TEST_F(DoubleReward, WithoutAReadyVideoTheButtonsComeStraightAfterTheTotal) {
  // Set before the level completes, because the choice between offer and buttons falls once the
  // total is counted.
  Ads().set_videos_ready(false);
  Complete();
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_TRUE(ui->level_Complete_btns->active_self());
}

// Whatever becomes of the video, the panel leads on with its buttons.
TEST_F(DoubleReward, EveryOutcomeOfTheVideoBringsTheButtonsBack) {
  struct Outcome {
    const char* name;
    std::function<void(DoubleReward&)> before_press;
    bool paid;
  };
  const Outcome outcomes[] = {
      {"watched", [](DoubleReward&) {}, true},
      {"closed early", [](DoubleReward& f) { f.Ads().set_close_early(true); }, false},
      {"fails to play", [](DoubleReward& f) { f.Ads().set_show_fails(true); }, false},
      {"ends inside the show call", [](DoubleReward& f) { f.Ads().set_complete_in_show(true); }, true},
      {"no video ready any more", [](DoubleReward& f) { f.Ads().set_videos_ready(false); }, false},
      {"offline",
       [](DoubleReward& f) { f.world.device().set_network(eng::NetworkReachability::NotReachable); }, false},
  };
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.name);
    Complete();
    ASSERT_TRUE(Shown(DialogueType::DoubleRewardPanel));
    // Applied only after the offer is up. Without a ready video, for instance, the panel would not
    // have opened at all.
    o.before_press(*this);
    ui->ControlsHandling(GameplayCommand::DoubleReward);
    Frames(2);
    EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
    ASSERT_TRUE(ui->level_Complete_btns->active_self());
    for (const char* b : {"NextButton", "RestartButton", "HomeButton"})
      EXPECT_NE(ui->level_Complete_btns->find_child(b), nullptr) << b;
    EXPECT_EQ(store->Cash(), o.paid ? total + reward : total);
    // The knobs and the network outlive the round, so they are put back; the next Complete needs a
    // ready video to reach the offer.
    Ads().set_close_early(false);
    Ads().set_show_fails(false);
    Ads().set_complete_in_show(false);
    Ads().set_videos_ready(true);
    world.device().set_network(eng::NetworkReachability::ViaLocalArea);
  }
}

TEST_F(DoubleReward, FailedLevelsNeverOfferIt) {
  LoadWithAds(2);
  // Points gathered before the failure still count, so the failed card shows a level reward of 0
  // and a total of 40.
  hub->reward_points = 40;
  hub->game_manager->LevelFail();
  // Far beyond the time the offer takes to appear after a completed level, so its absence is not a
  // matter of waiting.
  Seconds(8.0f);
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
  EXPECT_EQ(Text(ui->points_ui[1].level_reward), "0");
  EXPECT_EQ(Text(ui->points_ui[1].total), "40");
}

}  // namespace
