#pragma once
// The rewarded-video protocol every offer goes through. A screen that offers
// videos carries one on its object, fills its table with one grant per
// purpose it rewards, and asks it for a video; the handling checks the
// network, clears the shared reward-granted flag before the show, listens to
// the ads service while shown and grants a completed video's purpose at most
// once. Used alone (no table, no screen) it is the generic video button.
//
// Hooks: shown: preloads `index` (now, or once the ads have started) and subscribes
// to the completed, closed and failed events; hidden: unsubscribes.
#include <functional>
#include <map>
#include <string>

#include "core/ui_types.h"
#include "platform/scene/world.h"

ENG_ENUM(VideoRequest, Shown, NoConnection, NotInitialized, Unavailable)

class RewardedVideoHandling : public eng::Component {
  ENG_COMPONENT(RewardedVideoHandling)
  ENG_OPERATIONS(RewardedVideoHandling)
 public:
  using Reward = std::function<void()>;
  RewardedVideoHandling() = default;
  // The placement is known before the first showing preloads it.
  explicit RewardedVideoHandling(int placement) : index(placement) {}

  int index = 0;                                     // the ads placement (scene)
  eng::ObjectRef connection_error;                   // shown when a video is asked for offline
  RewardedVideo rewarded_video = RewardedVideo::None;  // the generic button's pending purpose

  // The screen's own handlers; without them the handling acts alone.
  std::function<void()> on_complete;  // a video at `index` was watched to the end
  std::function<void()> on_closed;    // closed early or failed to play: nothing is granted
  std::function<void()> on_no_connection;  // replaces showing `connection_error`

  // One table entry per purpose; a second entry for a purpose replaces the first.
  RewardedVideoHandling& Offer(RewardedVideo purpose, Reward grant);
  bool Offers(RewardedVideo purpose) const { return grants_.count(purpose) > 0; }

  // Asks the ads service for a video at `index`.
  VideoRequest Show();
  // Grants `purpose` once: false (nothing run) when the shared flag says the
  // last video was already paid for, or this table has no such purpose.
  bool Grant(RewardedVideo purpose);
  bool RewardGranted() const;

  void on_shown() override;
  void on_hidden() override;

  void showRewardedVideo();  // the generic button's tap
  void GiveReward();         // the generic completion handler

 private:
  void Completed(int placement);
  void Closed(int placement, const char* how);
  std::map<RewardedVideo, Reward> grants_;
  eng::Connection completed_;
  eng::Connection closed_;
  eng::Connection failed_;
  eng::Connection started_;
};
