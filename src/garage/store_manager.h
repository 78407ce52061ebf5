#pragma once
// The store dialogue: one shared instance for the app's whole run, opened by
// the "Store" buttons of the front end. Three pages and a free-cash video.
// It also owns the connection-error panel every rewarded-video offer of the
// front end shows when the device has no network.
#include <vector>

#include "core/ui_types.h"
#include "platform/scene/world.h"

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
  int current_index = 0;
  RewardedVideo rewarded_video = RewardedVideo::None;

  void on_created() override;
  void on_shown() override;
  void on_hidden() override;
  void on_destroyed() override;

  void StoreDialogue(bool value);
  void DialogueBatches(int value);
  void showRewardedVideo();
  void ShowConnectionError();
  void CloseConnectionError();

 private:
  void VideoComplete();
  eng::Connection video_, closed_;
};

namespace garage {
// The rewarded-video request of the front end's free-cash offers: without
// network it logs "Error. Check internet connection!" and shows the store's
// connection-error panel; otherwise, once the ads plug-ins started, it clears
// the shared reward flag and shows placement `placement`. True when a video
// started.
bool ShowRewardedVideo(eng::World& world, int placement);
}  // namespace garage

