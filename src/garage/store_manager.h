#pragma once
// The store dialogue: one shared instance for the app's whole run, opened by
// the "Store" buttons of the front end. Three pages and a free-cash video.
// It also owns the connection-error panel every rewarded-video offer of the
// front end shows when the device has no network.
#include <functional>
#include <vector>

#include "core/ui_types.h"
#include "platform/scene/world.h"

class RewardedVideoHandling;

class StoreManager : public eng::Component {
  ENG_COMPONENT(StoreManager)
  ENG_OPERATIONS(StoreManager)
 public:
  static constexpr int kFreeCash = 1000;
  static constexpr int kVideoPlacement = 0;
  static inline eng::Ref<StoreManager> instance;

  eng::ObjectRef store_dialogue;
  std::vector<eng::ObjectRef> dialogue_batches;  // the three pages
  eng::ObjectRef next_btn, previous_btn;
  eng::ObjectRef connection_error;
  eng::ObjectRef card;  // the dialogue's card
  // Where the card stands, from the screen's middle in reference units: a showroom puts it
  // aside (StoreDialogueBeside) so that its truck stays in view. Back in the middle on closing.
  eng::Vec2 card_place{0.0f};
  int current_index = 0;
  RewardedVideo rewarded_video = RewardedVideo::None;
  eng::Ref<RewardedVideoHandling> videos;  // enabled only while its own offer is pending

  void on_created() override;
  void on_shown() override;
  void on_hidden() override;
  void on_destroyed() override;

  void StoreDialogue(bool value);
  // Opens the store with its card `x` units right of the middle (a showroom's truck on the left).
  void StoreDialogueBeside(float x);
  void DialogueBatches(int value);
  void showRewardedVideo();
  void ShowConnectionError();
  void CloseConnectionError();

 private:
  void VideoComplete();
  void SetUpVideos();
  void StopListening();
  void GrantFreeCash();
};

namespace garage {
// The garage screens' rewarded-video handling on `screen`'s object (made on
// first use) at `placement`: a connection error shows the store's panel, a
// completion calls `complete`, and `grant` pays `purpose`.
RewardedVideoHandling* Videos(eng::Component& screen, int placement, RewardedVideo purpose,
                              std::function<void()> complete, std::function<void()> grant);
}  // namespace garage

