#pragma once
// The ads service: a stand-in for an ads mediation SDK that serves no real
// ads. It keeps the SDK's contract so game code can be written and tested
// against it: initialise with consent, banners, interstitials, rewarded videos
// per placement, and the events an SDK raises.
//
// Reach it as world.service<eng::AdsService>(); it lives as long as the world,
// across scene loads.
//
// Contract:
// - initialize(consent) succeeds at the start of the next frame and raises the
//   initialisation-succeeded event once (unless set_initialization_fails).
//   Nothing is served before.
// - load_rewarded(p) fills placement p at once when videos are ready
//   (set_videos_ready, default true). rewarded_available(p): initialised,
//   videos ready, p loaded and no video showing.
// - show_rewarded(p) needs an available p. With video_seconds 0 (headless) the
//   video ends at the start of the next frame; otherwise it is an overlay for
//   that many seconds of game time (showing() tells the window what to draw).
//   A video watched to the end raises the rewarded-completed event with its
//   placement; one closed early (close(), or set_close_early) raises the
//   rewarded-closed event instead (the SDK's "dismissed without reward").
//   Either way the placement is loaded again when videos are ready.
// - Knobs: set_videos_ready(false) makes every placement unavailable;
//   set_show_fails makes an accepted show fail to play (rewarded-failed event
//   on the next frame, no reward); set_complete_in_show makes a video end
//   inside the show call itself, as some SDKs do with cached videos.
// - Listeners connect to `initialized_event`, `rewarded_completed` and `rewarded_closed` (signals
//   with scoped connections: a listener's connection ends with it).
// - Every request is recorded in requests() ("show_banner 3", ...).
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/signal.h"
#include "platform/scene/world.h"

namespace eng {

class AdsService : public Service, public System {
 public:
  // What a window draws while a video plays.
  struct Overlay {
    bool active = false;
    int placement = -1;
    float remaining_seconds = 0.0f;
    float total_seconds = 0.0f;
  };

  explicit AdsService(World& world);
  ~AdsService() override;
  AdsService(const AdsService&) = delete;
  AdsService& operator=(const AdsService&) = delete;

  // Start-up.
  void initialize(bool user_consent);
  bool initialized() const { return initialized_; }
  bool consent() const { return consent_; }
  // Raised once the SDK reports a successful start.
  Signal<> initialized_event;

  // Banners and interstitials.
  void show_banner(int placement);
  void hide_banner();
  bool banner_shown() const { return banner_shown_; }
  int banner_placement() const { return banner_placement_; }
  void show_interstitial(int placement);
  int interstitials_shown() const { return interstitials_; }
  void hide_native_ad(int placement);

  // Rewarded videos.
  void load_rewarded(int placement);
  bool rewarded_available(int placement) const;
  // False (and nothing shown) when the placement is not available.
  bool show_rewarded(int placement);
  // Raised with the placement of a video watched to the end.
  Signal<int> rewarded_completed;
  std::size_t rewarded_subscribers() const { return rewarded_completed.size(); }
  // Raised with the placement of a video closed before its end (no reward).
  Signal<int> rewarded_closed;
  // Raised with the placement of an accepted video that could not play (no reward).
  Signal<int> rewarded_failed;
  const Overlay& showing() const { return overlay_; }
  // The player closes the video before its end: no completion.
  void close();
  int rewarded_completed_count() const { return completed_; }

  // Whether the last completed video's reward was granted. Screens share it so
  // one video pays once however many of them listen; cleared by the screen
  // that requests a video, set by the one that grants it.
  bool reward_claimed() const { return reward_claimed_; }
  void set_reward_claimed(bool v) { reward_claimed_ = v; }

  // Links the maker supplies.
  const std::string& more_games_url() const { return more_games_url_; }
  const std::string& rating_url() const { return rating_url_; }
  void set_links(std::string more_games, std::string rating);

  // Knobs for tests and the window backend.
  void set_videos_ready(bool ready) { videos_ready_ = ready; }
  void set_close_early(bool v) { close_early_ = v; }
  void set_initialization_fails(bool v) { init_fails_ = v; }
  void set_show_fails(bool v) { show_fails_ = v; }
  void set_complete_in_show(bool v) { complete_in_show_ = v; }
  // 0: a shown video ends on the next frame (headless); > 0: overlay length.
  void set_video_seconds(float s) { video_seconds_ = s < 0.0f ? 0.0f : s; }
  float video_seconds() const { return video_seconds_; }

  const std::vector<std::string>& requests() const { return requests_; }

  // System: advances start-up and a playing video at the start of each frame.
  void input(World& world) override;

 private:
  void record(std::string what);
  void finish_video(bool watched);

  World& world_;
  bool initialized_ = false;
  bool init_pending_ = false;
  bool init_fails_ = false;
  bool consent_ = false;
  bool banner_shown_ = false;
  int banner_placement_ = -1;
  int interstitials_ = 0;
  std::set<int> loaded_;
  bool videos_ready_ = true;
  bool close_early_ = false;
  bool show_fails_ = false;
  bool complete_in_show_ = false;
  int failed_placement_ = -1;  // a failed show reports on the next frame
  float video_seconds_ = 0.0f;
  Overlay overlay_;
  int completed_ = 0;
  bool reward_claimed_ = false;
  std::string more_games_url_ = "https://longhaul.example/more-games";
  std::string rating_url_ = "https://longhaul.example/rate";
  std::vector<std::string> requests_;
};

}  // namespace eng
