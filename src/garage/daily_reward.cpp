/*
 * Moves a reward through waiting, due and claimed. calculate_time is the switch: true while the
 * next reward is still to come, false once it can be taken. on_frame measures the wait, RewardCall
 * ends it, and ClaimReward stores the claim and starts the next one. The stored claim count
 * decides which page and cards are shown, and building the page also finds the card to enable, so
 * RewardCall opens the dialogue before it enables a button.
 */
#include "garage/daily_reward.h"

#include <algorithm>
#include <climits>

#include "core/data_storage.h"
#include "garage/selection_ui.h"
#include "services/start_up.h"

using garage::SetShown;
using garage::SetText;

namespace {
void set_shown(eng::Component* c, bool v) {
  if (c) c->object().set_active(v);
}
}  // namespace

int DailyReward::Claims() const {
  DataStorage* d = DataStorage::instance.get();
  return d ? d->DailyRewardIndex() : 0;
}

void DailyReward::ReadPrevTime() {
  const std::string text = world().prefs().get_string("Date");
  const auto now = world().device().utc_now();
  if (!garage::ReadDate(text, prev_time)) {
    // Counting again from now never pays twice: the next reward waits a whole day.
    world().log().warning("DailyReward: the last claim's date \"" + text + "\" is not a date; counting from now");
    CountFrom(now);
    return;
  }
  current_time = now;
  difference = current_time - prev_time;
}

void DailyReward::CountFrom(std::chrono::system_clock::time_point now) {
  // Equal times make the difference zero, so on_frame starts from a full day.
  prev_time = current_time = now;
  difference = {};
  world().prefs().set_string("Date", garage::DateText(now));
}

void DailyReward::on_first_run() {
  SetShown(daily_reward_dialogue, false);
  for (auto& card : btns) Interactable(card, false);
  Interactable(cash_reward, false);
  // No claims so far, or no DataStorage to ask, makes the first reward due at once. Otherwise the
  // stored date decides, from the first frame on.
  if (Claims() <= 0) {
    RewardCall();
  } else {
    ReadPrevTime();
    calculate_time = true;
  }
}

void DailyReward::on_frame() {
  if (!calculate_time) return;
  using namespace std::chrono;
  // Tests the difference left by ReadPrevTime, ClaimReward or the frame before, so a reward that
  // fell due while the game was closed opens on the first frame.
  if (difference >= seconds(kDaySeconds)) {
    RewardCall();
    return;
  }
  current_time = world().device().utc_now();
  // An hour after the claim, 86400 - 3600 leaves 82800 s. A claim that lies an hour ahead gives
  // -3600 and so 90000 s.
  difference = current_time - prev_time;
  // The stored claim is the only reference, so moving the clock never pays. A
  // claim that lies ahead of the clock (made while it ran ahead, or the clock
  // was set back since) is a day after it: the countdown shows all of that
  // time and runs, never standing at a whole day.
  const long long left = kDaySeconds - duration_cast<seconds>(difference).count();
  if (garage::IsShown(daily_reward_dialogue)) SetText(next_reward_timer, garage::Countdown(left));
}

void DailyReward::RewardCall() {
  // Must fall before the dialogue opens: InfoUpdate reads it to draw the card as due, and sets the
  // btn_reward_index used below.
  calculate_time = false;
  DailyRewardDialogue(true);
  SetShown(remaining_timer, false);
  SetShown(claim_reward_text, true);
  SetShown(cross_btn, false);
  if (btn_reward_index >= 0 && btn_reward_index < static_cast<int>(btns.size()))
    Interactable(btns[static_cast<std::size_t>(btn_reward_index)], true);
  Interactable(cash_reward, true);
}

void DailyReward::DailyRewardDialogue(bool value) {
  if (!value && !calculate_time && garage::IsShown(daily_reward_dialogue)) return;  // a due reward is claimed first
  SetShown(daily_reward_dialogue, value);
  world().trace().write("dialogue", std::string("\"name\":\"DailyReward\",\"shown\":") + (value ? "true" : "false"));
  if (value) IndexChange(Claims());
}

// Any value leads to one of two pages: below 4 the first, from 4 on the second. current_index is
// left at the page's first day, counted from 0, where InfoUpdate starts.
void DailyReward::IndexChange(int value) {
  if (value >= kPageSize) {
    current_index = kPageSize;
    SetShown(prev_btn, true);
    SetShown(next_btn, false);
  } else {
    current_index = 0;
    SetShown(prev_btn, false);
    SetShown(next_btn, true);
  }
  InfoUpdate();
}

// A sprite number outside claim_sprites leaves the image as it is. Rays can be shown without
// moving, because rays_running only switches their Animator; claimed cards use this.
void DailyReward::Look(DailyRewardBtnInfo& card, bool claimed, int sprite, bool rays_shown, bool rays_running) {
  SetShown(card.claimed_image, claimed);
  if (auto* b = card.claim_btn.get())
    if (auto* img = b->object().get<eng::ui::Image>())
      if (sprite >= 0 && sprite < static_cast<int>(claim_sprites.size())) img->sprite = claim_sprites[static_cast<std::size_t>(sprite)];
  SetShown(card.rays, rays_shown);
  if (auto* o = card.rays.get())
    if (auto* a = o->get<eng::ui::Animator>()) a->set_enabled(rays_running);
}

void DailyReward::Interactable(DailyRewardBtnInfo& card, bool v) {
  if (auto* b = card.parent.get()) b->interactable = v;
  if (auto* b = card.claim_btn.get()) b->interactable = v;
}

void DailyReward::InfoUpdate() {
  const int n = Claims();
  if (n >= kDays) {
    SetShown(daily_reward_btns, false);
    set_shown(cash_reward.parent.get(), true);
    // Widened before the 1 is added, since the count can stand at INT_MAX.
    SetText(cash_reward.day_number, "Day " + std::to_string(static_cast<long long>(n) + 1));
    if (daily_reward_info.size() >= kDays) {
      SetText(cash_reward.item_name_text, daily_reward_info[kDays - 1].item_name);
      if (auto* img = cash_reward.item_image.get()) img->sprite = daily_reward_info[kDays - 1].item_sprite;
    }
    // Claimable only once it is due; until then it waits, as the seven days' cards do.
    const bool due = !calculate_time;
    Look(cash_reward, false, due ? 1 : 0, true, due);
    return;
  }
  SetShown(daily_reward_btns, true);
  set_shown(cash_reward.parent.get(), false);
  // current_index moves on with each card, so IndexChange must set it again before every rebuild.
  // With n = 5 on the second page, day 5 is claimed, day 6 is next, day 7 is plain and a fourth
  // card is hidden.
  for (std::size_t i = 0; i < btns.size(); ++i) {
    DailyRewardBtnInfo& card = btns[i];
    const int d = current_index;
    if (d >= kDays) {
      set_shown(card.parent.get(), false);
      continue;
    }
    set_shown(card.parent.get(), true);
    SetText(card.day_number, "Day " + std::to_string(d + 1));
    if (d < static_cast<int>(daily_reward_info.size())) {
      const DailyRewardInfo& info = daily_reward_info[static_cast<std::size_t>(d)];
      SetText(card.item_name_text, info.item_name);
      SetText(card.relevant_truck_name, info.item_relevant_truck_name);
      if (auto* img = card.item_image.get()) {
        img->sprite = info.item_sprite;
        img->set_native_size();
      }
    }
    if (d < n) {
      Look(card, true, 2, true, false);
    } else if (d == n) {
      // The next card: lit and claimable once due, marked as next until then.
      const bool due = !calculate_time;
      Look(card, false, due ? 1 : 0, true, due);
      // A position on the page, not a day: day 6 is card 1. A page without the next day leaves the
      // old value.
      btn_reward_index = static_cast<int>(i);
    } else {
      Look(card, false, 0, false, false);
    }
    current_index = d + 1;
  }
}

void DailyReward::ClaimReward() {
  if (calculate_time) {
    world().log().info("DailyReward: no reward is due yet");
    return;
  }
  DataStorage* store = DataStorage::instance.get();
  if (!store) return;
  const int before = Claims();
  // 8 stands for the cash card; CloseLater checks for it before using the number as an index into
  // btns.
  int r = 8;
  if (before < kDays) {
    r = btn_reward_index;
    if (r >= 0 && r < static_cast<int>(btns.size())) SetShown(btns[static_cast<std::size_t>(r)].celebration_particle, true);
  } else {
    SetShown(cash_reward.celebration_particle, true);
  }
  // The count stops at INT_MAX, where adding 1 would overflow.
  const int n = before == INT_MAX ? before : before + 1;
  const auto now = world().device().utc_now();
  {
    eng::PrefTransaction claim(world().prefs());  // the date, the count and the reward, together
    world().prefs().set_string("Date", garage::DateText(now));
    store->DailyRewardIndex(n);
    DailyRewardUpdate(n);
    // On failure the method leaves before calculate_time changes, so the reward stays due and can
    // be claimed again.
    if (!claim.commit()) {
      world().log().error("DailyReward: the claim was not stored");
      return;
    }
  }
  start_routine(CloseLater(r));
  // Read back so that the wait runs from the date as stored, the same one the next start will
  // read.
  if (!garage::ReadDate(world().prefs().get_string("Date"), prev_time)) prev_time = now;
  current_time = now;
  difference = current_time - prev_time;
  SetShown(claim_reward_text, false);
  SetShown(remaining_timer, true);
  SetShown(cross_btn, true);
  // Has to be set before IndexChange below, which redraws the cards from it.
  calculate_time = true;  // the next card shows as waiting
  if (n > kDays) {
    Look(cash_reward, true, 2, true, false);
    Interactable(cash_reward, false);
  } else {
    // Comes before IndexChange, which may move btn_reward_index on to the next card.
    if (btn_reward_index >= 0 && btn_reward_index < static_cast<int>(btns.size()))
      Interactable(btns[static_cast<std::size_t>(btn_reward_index)], false);
    // n - 1 stays on the page of the card just claimed: after the fourth claim 3 keeps the first
    // page, where 4 would turn to the second.
    IndexChange(n - 1);
    // RewardCall enabled the cash card too, and after the seventh claim it comes into view, so it
    // is switched off until due.
    if (n == kDays) Interactable(cash_reward, false);
  }
  world().log().info("DailyReward: claimed reward " + std::to_string(n));
  if (auto* reminders = object().get<LocalNotificationHandler>())
    reminders->Schedule(ReminderEntry(n, static_cast<int>(reminders->notify.size())));
}

eng::Routine DailyReward::CloseLater(int card) {
  co_await eng::wait_seconds(kCloseDelay);
  if (card == 8)
    SetShown(cash_reward.celebration_particle, false);
  else if (card >= 0 && card < static_cast<int>(btns.size()))
    SetShown(btns[static_cast<std::size_t>(card)].celebration_particle, false);
  // calculate_time is true again after a claim, so the check in DailyRewardDialogue lets this
  // close.
  DailyRewardDialogue(false);
}

int DailyReward::ReminderEntry(int n, int entries) {
  if (n == 5) return 0;
  if (n >= 2 && n <= 4) return 1;
  // With no entry 2 to draw, the last one serves: 1 of two, 0 of one.
  if (entries <= 2) return entries - 1;
  return world().random().range(2, entries);
}

// ClaimReward calls this inside its open transaction, so the keys set here are stored with the
// date and the count. Claim 7 and every later one fall to the default, 5000 cash.
void DailyReward::DailyRewardUpdate(int n) {
  DataStorage* store = DataStorage::instance.get();
  auto add_cash = [&](int amount) {
    if (store) store->ChangeCash(amount);
  };
  // Trucks and parts are stored by their keys even where no catalogue is loaded.
  auto& prefs = world().prefs();
  auto vehicle_key = [](int v, const std::string& what) { return "Vehicle" + std::to_string(v) + what; };
  switch (n) {
    case 1: add_cash(1000); break;
    case 2: prefs.set_int("Vehicle1", 1); break;
    case 3: add_cash(2000); break;
    case 4:
      prefs.set_int(vehicle_key(0, "Accessories1"), 1);
      prefs.set_int(vehicle_key(0, "CurrentAccessories1"), 1);
      break;
    case 5: prefs.set_int("Vehicle2", 1); break;
    case 6:
      prefs.set_int(vehicle_key(0, "Wheel0"), 1);
      prefs.set_int(vehicle_key(0, "CurrentWheel"), 0);
      break;
    default: add_cash(5000); break;
  }
}

eng::OperationTable DailyReward::describe_operations() {
  return eng::OperationTable()
      .add("ClaimReward", &DailyReward::ClaimReward)
      .add("IndexChange", &DailyReward::IndexChange)
      .add("DailyRewardDialogue", &DailyReward::DailyRewardDialogue);
}
