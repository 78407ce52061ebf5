/*
 * Runs the store dialogue, its page buttons, the connection-error panel and the free-cash video
 * offer. The first instance created keeps the static reference and survives scene loads; a later
 * one destroys itself. A video goes from showRewardedVideo, which marks the offer pending and
 * enables the listener, to VideoComplete, which asks the handler to grant, and then to
 * GrantFreeCash, which pays. A granted completion, closing or a failed start clears the mark and
 * rests the listener again.
 */
#include "garage/store_manager.h"


#include "core/data_storage.h"
#include "garage/selection_ui.h"
#include "garage/truck_rent_handling.h"
#include "garage/vehicle_selection.h"
#include "platform/services/ads.h"
#include "services/rewarded_video_handling.h"

using garage::SetShown;

namespace garage {
RewardedVideoHandling* Videos(eng::Component& screen, int placement, RewardedVideo purpose,
                              std::function<void()> complete, std::function<void()> grant) {
  auto* v = screen.object().get<RewardedVideoHandling>();
  // The component is reused when the object already has one; `placement` is then ignored while the
  // handlers are replaced.
  if (!v) v = screen.object().add<RewardedVideoHandling>(placement);
  v->on_complete = std::move(complete);
  // Holds the world, not the screen, and looks the store up when called, since the store may be
  // gone by then.
  v->on_no_connection = [&w = screen.world()] {
    if (auto* s = StoreManager::instance.get())
      s->ShowConnectionError();
    else
      w.log().warning("No connection-error panel: the store is not loaded");
  };
  v->Offer(purpose, std::move(grant));
  return v;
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
  SetUpVideos();  // made now, resting until an offer of its own
}

void StoreManager::on_destroyed() {
  // A duplicate being destroyed must leave the reference to the first instance in place.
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
void StoreManager::on_hidden() { StopListening(); }

void StoreManager::StopListening() {
  if (auto* v = videos.get()) v->set_enabled(false);
}

void StoreManager::SetUpVideos() {
  // The callbacks go through a Ref and test it before use, so a call with no store behind it does
  // nothing.
  eng::Ref<StoreManager> self(this);
  RewardedVideoHandling* v = garage::Videos(
      *this, kVideoPlacement, RewardedVideo::StoreFreeCash,
      [self] {
        if (auto* s = self.get()) s->VideoComplete();
      },
      [self] {
        if (auto* s = self.get()) s->GrantFreeCash();
      });
  v->on_closed = [self] {
    if (auto* s = self.get()) {
      s->rewarded_video = RewardedVideo::None;
      s->StopListening();
    }
  };
  v->set_enabled(false);
  videos = eng::Ref<RewardedVideoHandling>(v);
}

void StoreManager::StoreDialogueBeside(float x) {
  // Set first, because StoreDialogue(true) reads it to place the card.
  card_place = {x, 0.0f};
  StoreDialogue(true);
}

void StoreManager::StoreDialogue(bool value) {
  if (!value) card_place = eng::Vec2(0.0f);
  if (auto* c = card.get())
    if (auto* rt = c->get<eng::ui::RectTransform>()) rt->anchored_position = card_place;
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
  // The old page is hidden while current_index still names it.
  if (current_index >= 0 && current_index < pages) SetShown(dialogue_batches[static_cast<std::size_t>(current_index)], false);
  current_index += value;
  // A page button pressed past either end stays on the last page it names.
  if (current_index < 0) current_index = 0;
  // With three pages, +1 on index 2 gives 3 and comes back to 2, and the same page is shown again.
  if (current_index >= pages) current_index = pages - 1;
  if (current_index == 0) SetShown(previous_btn, false);
  // The middle page can be reached from either end, so both buttons are set.
  if (current_index == 1) {
    SetShown(previous_btn, true);
    SetShown(next_btn, true);
  }
  if (current_index >= 2) SetShown(next_btn, false);
  SetShown(dialogue_batches[static_cast<std::size_t>(current_index)], true);
}

void StoreManager::showRewardedVideo() {
  rewarded_video = RewardedVideo::StoreFreeCash;
  if (!videos) SetUpVideos();
  RewardedVideoHandling* v = videos.get();
  // Listens while the offer is pending; offline it is not even woken.
  if (world().device().network() != eng::NetworkReachability::NotReachable) v->set_enabled(true);
  // The mark and the listener are set up before Show; an answer other than Shown undoes both, so
  // the offer does not stay pending.
  if (v->Show() != VideoRequest::Shown) {
    rewarded_video = RewardedVideo::None;
    StopListening();
  }
}

void StoreManager::ShowConnectionError() {
  SetShown(connection_error, true);
  world().trace().write("connection_error", "\"shown\":true");
}

void StoreManager::CloseConnectionError() { SetShown(connection_error, false); }

void StoreManager::VideoComplete() {
  // A completion counts while this store's own offer is pending and is dropped otherwise.
  if (rewarded_video != RewardedVideo::StoreFreeCash || !videos) return;
  // The offer is closed after a successful Grant; a refused one leaves it pending.
  if (videos->Grant(rewarded_video)) {
    rewarded_video = RewardedVideo::None;
    StopListening();
  }
}

void StoreManager::GrantFreeCash() {
  // Paid through the screen on show, so its cash plate shows the new sum at once.
  eng::GameObject* events = world().find("EventHandling");
  VehicleSelection* garage_screen = events ? events->get<VehicleSelection>() : nullptr;
  TruckRentHandling* rent_screen = events ? events->get<TruckRentHandling>() : nullptr;
  if (garage_screen) {
    garage_screen->UpdateTotalEarning(kFreeCash, ArithmeticOperators::Add);
  } else if (rent_screen) {
    rent_screen->UpdateTotalEarning(kFreeCash, ArithmeticOperators::Add, true);
  } else if (auto* d = DataStorage::instance.get()) {
    // Neither screen is there, so the cash is changed directly with no plate to refresh.
    d->ChangeCash(kFreeCash);
  }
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
