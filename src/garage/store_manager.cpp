#include "garage/store_manager.h"

#include <climits>

#include "core/data_storage.h"
#include "garage/selection_ui.h"
#include "garage/vehicle_selection.h"
#include "platform/services/ads.h"

using garage::SetShown;

namespace garage {
bool ShowRewardedVideo(eng::World& world, int placement) {
  if (world.device().network() == eng::NetworkReachability::NotReachable) {
    world.log().info("Error. Check internet connection!");
    if (auto* s = StoreManager::instance.get())
      s->ShowConnectionError();
    else
      world.log().warning("No connection-error panel: the store is not loaded");
    return false;
  }
  auto& ads = world.service<eng::AdsService>();
  if (!ads.initialized()) return false;
  // A screen that opened before the plug-ins started asks for its video now.
  if (!ads.rewarded_available(placement)) ads.load_rewarded(placement);
  ads.set_reward_claimed(false);
  return ads.show_rewarded(placement);
}
}  // namespace garage

void StoreManager::on_created() {
  if (instance && instance.get() != this) {
    world().log().info("Destroy duplicate instance");
    world().destroy(&object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&object());
}

void StoreManager::on_destroyed() {
  if (instance.get() == this) instance = nullptr;
}

void StoreManager::on_shown() {
  if (instance.get() != this) return;
  auto& ads = world().service<eng::AdsService>();
  if (ads.initialized()) ads.load_rewarded(kVideoPlacement);
}

// The store lives through every scene, gameplay included: it listens for a
// finished video only while its own offer is pending, so the gameplay's
// offers keep their one listener.
void StoreManager::on_hidden() {
  video_.disconnect();
  closed_.disconnect();
}

void StoreManager::StoreDialogue(bool value) {
  SetShown(store_dialogue, value);
  world().trace().write("dialogue", std::string("\"name\":\"Store\",\"shown\":") + (value ? "true" : "false"));
  if (value) {
    current_index = 0;
    SetShown(previous_btn, false);
    SetShown(next_btn, true);
    for (std::size_t i = 0; i < dialogue_batches.size(); ++i) SetShown(dialogue_batches[i], i == 0);
  } else {
    for (auto& page : dialogue_batches) SetShown(page, false);
  }
}

void StoreManager::DialogueBatches(int value) {
  const int pages = static_cast<int>(dialogue_batches.size());
  if (pages == 0) return;
  if (current_index >= 0 && current_index < pages) SetShown(dialogue_batches[static_cast<std::size_t>(current_index)], false);
  current_index += value;
  // A page button pressed past either end stays on the last page it names.
  if (current_index < 0) current_index = 0;
  if (current_index >= pages) current_index = pages - 1;
  if (current_index == 0) SetShown(previous_btn, false);
  if (current_index == 1) {
    SetShown(previous_btn, true);
    SetShown(next_btn, true);
  }
  if (current_index >= 2) SetShown(next_btn, false);
  SetShown(dialogue_batches[static_cast<std::size_t>(current_index)], true);
}

void StoreManager::showRewardedVideo() {
  rewarded_video = RewardedVideo::StoreFreeCash;
  auto& ads = world().service<eng::AdsService>();
  eng::Ref<StoreManager> self(this);
  if (!video_.connected())
    video_ = ads.rewarded_completed.connect([self](int) {
      if (auto* s = self.get()) s->VideoComplete();
    });
  if (!closed_.connected())
    closed_ = ads.rewarded_closed.connect([self](int) {
      if (auto* s = self.get()) s->rewarded_video = RewardedVideo::None;
    });
  if (!garage::ShowRewardedVideo(world(), kVideoPlacement)) rewarded_video = RewardedVideo::None;
}

void StoreManager::ShowConnectionError() {
  SetShown(connection_error, true);
  world().trace().write("connection_error", "\"shown\":true");
}

void StoreManager::CloseConnectionError() { SetShown(connection_error, false); }

void StoreManager::VideoComplete() {
  auto& ads = world().service<eng::AdsService>();
  if (ads.reward_claimed() || rewarded_video != RewardedVideo::StoreFreeCash) return;
  eng::GameObject* events = world().find("EventHandling");
  VehicleSelection* garage_screen = events ? events->get<VehicleSelection>() : nullptr;
  if (garage_screen) {
    garage_screen->UpdateTotalEarning(kFreeCash, ArithmeticOperators::Add);
  } else if (auto* d = DataStorage::instance.get()) {
    long long cash = static_cast<long long>(d->Cash()) + kFreeCash;
    d->Cash(cash > INT_MAX ? INT_MAX : static_cast<int>(cash));
  }
  rewarded_video = RewardedVideo::None;
  ads.set_reward_claimed(true);
  world().log().info("Store: free cash paid");
}

eng::OperationTable StoreManager::describe_operations() {
  return eng::OperationTable()
      .add("StoreDialogue", &StoreManager::StoreDialogue)
      .add("DialogueBatches", &StoreManager::DialogueBatches)
      .range(-1, 1)
      .add("showRewardedVideo", &StoreManager::showRewardedVideo)
      .add("CloseConnectionError", &StoreManager::CloseConnectionError);
}
