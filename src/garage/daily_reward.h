#pragma once
// The daily reward of the main menu: one reward a day over seven days, then
// a cash card every further day. A reward is due 24 hours after the last
// claim (the first at once); while the dialogue is open between rewards it
// counts down to the next one. A claim stores its date, the claim count and
// the reward in one transaction and schedules a reminder 24 hours ahead.
#include <chrono>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

struct DailyRewardBtnInfo {
  eng::Ref<eng::ui::Button> parent;
  eng::ObjectRef rays;  // carries an Animator: enabled while the card is due
  eng::Ref<eng::ui::Text> day_number;
  eng::Ref<eng::ui::Text> item_name_text;
  eng::Ref<eng::ui::Text> relevant_truck_name;
  eng::Ref<eng::ui::Image> item_image;
  eng::ObjectRef claimed_image;
  eng::Ref<eng::ui::Button> claim_btn;
  eng::ObjectRef celebration_particle;
};

struct DailyRewardInfo {
  std::string item_name;
  std::string item_sprite;
  std::string item_relevant_truck_name;
};

class DailyReward : public eng::Component {
  ENG_COMPONENT(DailyReward)
  ENG_OPERATIONS(DailyReward)
 public:
  static constexpr int kDays = 7;
  static constexpr int kPageSize = 4;
  static constexpr long long kDaySeconds = 86400;
  static constexpr float kCloseDelay = 4.0f;

  eng::ObjectRef daily_reward_dialogue;
  eng::ObjectRef daily_reward_btns;
  std::vector<DailyRewardInfo> daily_reward_info;  // day 1 to day 7
  std::vector<DailyRewardBtnInfo> btns;            // the cards of one page
  DailyRewardBtnInfo cash_reward;
  eng::ObjectRef claim_reward_text;
  eng::Ref<eng::ui::Text> next_reward_timer;
  std::vector<std::string> claim_sprites;  // 0 not yet due, 1 due, 2 claimed
  eng::ObjectRef next_btn, prev_btn;
  eng::ObjectRef cross_btn;
  eng::ObjectRef remaining_timer;
  std::chrono::system_clock::time_point prev_time{}, current_time{};
  std::chrono::system_clock::duration difference{};
  int current_index = 0;
  int btn_reward_index = 0;
  bool calculate_time = false;

  void on_first_run() override;
  void on_frame() override;

  void ClaimReward();
  void IndexChange(int value);
  void DailyRewardDialogue(bool value);
  void RewardCall();
  void InfoUpdate();
  // Stores the reward of claim number `n` (the count after the claim).
  void DailyRewardUpdate(int n);
  // The reminder entry for claim number `n`: 0 after the fifth, 1 after the
  // second to fourth, otherwise one of 2 and up at random.
  int ReminderEntry(int n, int entries);

 private:
  int Claims() const;
  void Look(DailyRewardBtnInfo& card, bool claimed, int sprite, bool rays_shown, bool rays_running);
  void Interactable(DailyRewardBtnInfo& card, bool v);
  void ReadPrevTime();
  // The last claim counts as made at `now` (stored), so the next is a day away.
  void CountFrom(std::chrono::system_clock::time_point now);
  eng::Routine CloseLater(int card);
};
