// The daily reward of the main menu over its seven-day cycle and after,
// driven by the device clock.
#include <set>
#include <string>

#include <cstdlib>
#include <memory>

#include "garage/daily_reward.h"
#include "support/garage_fixture.h"
#include "platform/render/ui_layout.h"
#include "support/look_shot.h"
#include "platform/services/notifications.h"
#include "services/start_up.h"

namespace {

using std::chrono::hours;
using std::chrono::seconds;

class Daily : public GarageScenes {
 protected:
  // Opens the main menu afresh and points d at the new screen. Call it before Timer(), and do not
  // keep pointers into the earlier screen across a call.
  DailyReward* Menu() {
    d = Open<DailyReward>(scenes::kMainMenu);
    return d;
  }
  std::string Timer() { return d->next_reward_timer->text; }
  DailyReward* d = nullptr;
};

TEST_F(Daily, AFreshInstallOffersDayOneAtOnceAndClosesFourSecondsAfterTheClaim) {
  ASSERT_NE(Menu(), nullptr);
  EXPECT_TRUE(Shown(d->daily_reward_dialogue));
  EXPECT_FALSE(Shown(d->cross_btn)) << "a due reward is claimed before the dialogue closes";
  EXPECT_TRUE(d->btns[0].claim_btn->interactable);
  EXPECT_FALSE(d->btns[1].claim_btn->interactable);
  // Asking the dialogue to close while a reward is due has no effect.
  d->DailyRewardDialogue(false);
  EXPECT_TRUE(Shown(d->daily_reward_dialogue));
  const int cash = store->Cash();
  d->ClaimReward();
  EXPECT_EQ(store->Cash(), cash + 1000);
  EXPECT_EQ(store->DailyRewardIndex(), 1);
  // Advance moves the device clock, which the countdown is measured against; Seconds then runs the
  // scene so that the label is rewritten.
  Advance(seconds(1));
  Seconds(0.1f);
  EXPECT_EQ(Timer(), "23:59:59");
  // With the 0.1 seconds above this makes 3.9 since the claim, and the next step makes 4.2, so the
  // close is pinned around four seconds. The second added to the device clock does not count
  // towards it.
  Seconds(3.8f);
  EXPECT_TRUE(Shown(d->daily_reward_dialogue));
  Seconds(0.3f);
  EXPECT_FALSE(Shown(d->daily_reward_dialogue));
}

TEST_F(Daily, SevenDaysOfRewardsThenFiveThousandADayEachWithANewReminder) {
  ASSERT_NE(Menu(), nullptr);
  std::set<int> ids;
  auto& reminders = w.service<eng::NotificationService>();
  for (int day = 1; day <= 9; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    if (day > 1) {
      // Stops one second short of the full day, so that the refusal is tested at the last moment
      // before the reward falls due.
      Advance(hours(24) - seconds(1));
      Menu();
      // Nothing is due yet, so the test opens the dialogue itself.
      d->DailyRewardDialogue(true);
      Seconds(0.1f);
      EXPECT_EQ(Timer(), "00:00:01");
      d->ClaimReward();  // not due yet: refused
      EXPECT_EQ(store->DailyRewardIndex(), day - 1);
      Advance(seconds(1));
      Seconds(0.1f);
    }
    ASSERT_TRUE(Shown(d->daily_reward_dialogue));
    // calculate_time is true while the countdown runs and false once a reward can be claimed.
    ASSERT_FALSE(d->calculate_time);
    const int cash = store->Cash();
    d->ClaimReward();
    d->ClaimReward();  // a second tap pays nothing more
    EXPECT_EQ(store->DailyRewardIndex(), day);
    // Covers both taps, so paying twice on day one would show as 2000.
    const int paid = store->Cash() - cash;
    switch (day) {
      case 1: EXPECT_EQ(paid, 1000); break;
      case 2: EXPECT_EQ(Prefs().get_int("Vehicle1"), 1); break;
      case 3: EXPECT_EQ(paid, 2000); break;
      case 4:
        // The accessory must be both owned and fitted; day six checks the same for the wheel,
        // where 0 is the index of the fitted one.
        EXPECT_EQ(Prefs().get_int("Vehicle0Accessories1"), 1);
        EXPECT_EQ(Prefs().get_int("Vehicle0CurrentAccessories1"), 1);
        break;
      case 5: EXPECT_EQ(Prefs().get_int("Vehicle2"), 1); break;
      case 6:
        EXPECT_EQ(Prefs().get_int("Vehicle0Wheel0"), 1);
        EXPECT_EQ(Prefs().get_int("Vehicle0CurrentWheel"), 0);
        break;
      // Days seven, eight and nine: the last day of the cycle pays the same as the days after it.
      default: EXPECT_EQ(paid, 5000);
    }
    // One reminder for each paid claim. The count also proves that the refused early claim and the
    // second tap added none.
    ASSERT_EQ(reminders.pending().size(), static_cast<std::size_t>(day)) << "earlier reminders are kept";
    ids.insert(reminders.pending().back().id);
  }
  // A set drops duplicates, so nine entries mean that no reminder reused an earlier id.
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_TRUE(Shown(d->cash_reward.parent->object().ref()));
  EXPECT_EQ(d->cash_reward.day_number->text, "Day 9") << "the claimed cash card keeps its day until the next is due";
}

TEST_F(Daily, FourToSixClaimsOpenTheSecondPageWithTheFourthCardHidden) {
  // Five claims make day six the next one. The second page starts at day five, so its cards run to
  // day seven and the fourth has no day to show.
  store->DailyRewardIndex(5);
  Prefs().set_string("Date", "garbage");
  ASSERT_NE(Menu(), nullptr);
  d->DailyRewardDialogue(true);
  EXPECT_EQ(d->btns[0].day_number->text, "Day 5");
  EXPECT_FALSE(d->btns[3].parent->object().active_self());
  EXPECT_TRUE(Shown(d->prev_btn));
  EXPECT_FALSE(Shown(d->next_btn));
}

TEST_F(Daily, ClockMovedBackOrAnUnreadableDateNeverPaysTwice) {
  ASSERT_NE(Menu(), nullptr);
  d->ClaimReward();
  const int cash = store->Cash();
  // The last string is the largest signed 64-bit number, to which a day cannot be added without
  // overflow.
  for (const char* stored : {"", "not a date", "9223372036854775807"}) {
    SCOPED_TRACE(stored);
    // Stored before the menu is opened again, so the new screen has to cope with it from the
    // start.
    Prefs().set_string("Date", stored);
    Menu();
    Seconds(0.2f);
    EXPECT_TRUE(d->calculate_time) << "nothing is due";
  }
  Advance(-hours(24 * 400));  // back by more than a year
  Seconds(0.2f);
  EXPECT_TRUE(d->calculate_time);
  Advance(hours(24 * 400));
  Seconds(0.2f);
  EXPECT_TRUE(d->calculate_time) << "the claim date was moved to the earlier clock, a day has not passed since";
  // Taken against the cash after the single claim, so a payment at any step above would show here.
  EXPECT_EQ(store->Cash(), cash);
  EXPECT_EQ(store->DailyRewardIndex(), 1);
}

// The card as the real renderer draws it in a window.
class DailyDrawn : public Daily {
 protected:
  void SetUp() override {
    // Set before the backend is created, so that SDL picks its dummy audio driver and the test
    // needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Daily::SetUp();
    backend = std::make_unique<eng::SdlBackend>(w, eng::SdlBackendOptions{1280, 720, "daily", true});
    // A skip in SetUp keeps the test body from running, so the tests below can use the backend
    // without checking it.
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
  }
  void TearDown() override { backend.reset(); }
  testing_support::CapturedFrame Take(const std::string& name) { return testing_support::TakeShot(*backend, name, 2); }
  // Where `o` is drawn, in the frame's pixels (top row first).
  eng::ui::Rect Pixels(eng::GameObject& o) {
    eng::ui::Rect r = eng::ui::screen_rect(o, {1280, 720});
    // Screen rectangles count y upwards and frames count it downwards, so the edges swap: y from
    // 100 to 150 becomes 570 to 620.
    return {{r.min.x, 720 - r.max.y}, {r.max.x, 720 - r.min.y}};
  }
  // The share of the rectangle's pixels that differ between two frames.
  static float Changed(const testing_support::CapturedFrame& a, const testing_support::CapturedFrame& b, eng::ui::Rect r) {
    int changed = 0, all = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x, ++all) {
        eng::Color p = a.at(x, y), q = b.at(x, y);
        // The comparison applies to the sum of the three channels and adds 0 or 1. A shift of 0.04
        // in each channel gives 0.12 and counts; the same shift in one channel does not.
        changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1f;
      }
    // An empty rectangle counts as unchanged, which avoids dividing by zero.
    return all ? static_cast<float>(changed) / static_cast<float>(all) : 0.0f;
  }
  std::unique_ptr<eng::SdlBackend> backend;
};

// Claimed while the clock ran 30 hours ahead, then the clock set right: the
// reward is 54 hours away, and the countdown shows that and runs.
TEST_F(DailyDrawn, TheCountdownRunsAfterAClaimMadeWithTheClockAhead) {
  Advance(hours(30));
  ASSERT_NE(Menu(), nullptr);
  d->ClaimReward();
  // The claim date now lies 30 hours in the future, so the hours shown go past 24.
  Advance(-hours(30));
  Menu();
  d->DailyRewardDialogue(true);
  Seconds(0.1f);
  EXPECT_EQ(Timer(), "54:00:00");
  const auto first = Take("daily_countdown_first");
  Advance(seconds(2));
  Seconds(0.1f);
  EXPECT_EQ(Timer(), "53:59:58");
  const auto later = Take("daily_countdown_later");
  // From 54:00:00 to 53:59:58 five of the six digits change, so a live label clears the two per
  // cent easily.
  EXPECT_GT(Changed(first, later, Pixels(d->next_reward_timer->object())), 0.02f) << "the drawn countdown stood still";
}

// After the seventh day a cash card a day: claimable in looks only once it is due.
TEST_F(DailyDrawn, AfterDaySevenTheCashCardLooksClaimableOnlyWhenDue) {
  // Seven claims done, so the single cash card takes the place of the day cards.
  store->DailyRewardIndex(7);
  ASSERT_NE(Menu(), nullptr);
  d->ClaimReward();  // the eighth, due at once on a first start
  Menu();
  d->DailyRewardDialogue(true);
  Seconds(0.1f);
  // Taken after the last Menu(), because opening the screen again replaces d and its buttons.
  eng::GameObject& claim = d->cash_reward.claim_btn->object();
  auto green = [&](const testing_support::CapturedFrame& f) {
    eng::ui::Rect r = Pixels(claim);
    // One pixel stands for the whole button, 14 pixels in from its left edge at mid height. Green
    // must lead both red and blue: (0.3, 0.6, 0.3) passes, an even grey fails.
    eng::Color c = f.at(static_cast<int>(r.min.x) + 14, static_cast<int>((r.min.y + r.max.y) / 2));  // left of the label
    return c.g > c.r + 0.2f && c.g > c.b + 0.15f;
  };
  EXPECT_FALSE(green(Take("daily_cash_waiting"))) << "a day before it is due, the cash card looked claimable";
  EXPECT_FALSE(d->cash_reward.claim_btn->interactable);
  // Exactly 24 hours after the claim is enough for the card to be due.
  Advance(hours(24));
  Seconds(0.2f);
  EXPECT_TRUE(green(Take("daily_cash_due")));
  EXPECT_TRUE(d->cash_reward.claim_btn->interactable);
}

// The second argument is the number of entries, so with 5 the valid results are 0 to 4, and the
// random ones lie between 2 and 4.
TEST(DailyReminder, PicksTheFixedEntriesAndOtherwiseOneAtRandomFromTheThird) {
  eng::World w;
  auto* d = w.create("Daily")->add<DailyReward>();
  EXPECT_EQ(d->ReminderEntry(5, 5), 0);
  for (int n : {2, 3, 4}) EXPECT_EQ(d->ReminderEntry(n, 5), 1);
  for (int n : {1, 6, 7, 30})
    for (int i = 0; i < 20; ++i) {
      // Repeated because the pick is random: one draw could land in range by luck, twenty hardly
      // can.
      int e = d->ReminderEntry(n, 5);
      EXPECT_GE(e, 2);
      EXPECT_LE(e, 4);
    }
}

}  // namespace
