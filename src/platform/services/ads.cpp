/*
 * Simulates an ad provider in memory: calls change flags and a set of loaded placements, and the
 * per-frame input step turns waiting start-ups, failed shows and running videos into signals. A
 * rewarded placement leaves the set when shown and returns when its video ends or fails, if videos
 * are ready. Requests and their outcomes go into one text history.
 */
#include "platform/services/ads.h"

namespace eng {

AdsService::AdsService(World& world) : world_(world) { world_.add_system(this); }

// The world destroys its services before its system list, so that list still exists here.
AdsService::~AdsService() { world_.remove_system(this); }

void AdsService::record(std::string what) {
  // Trims in bulk: a call that finds 4097 entries drops the oldest 2048 and leaves 2050 after the
  // append.
  if (requests_.size() > 4096) requests_.erase(requests_.begin(), requests_.begin() + 2048);
  if (world_.trace().active()) world_.trace().write("ads", "\"request\":" + json_quote(what));
  requests_.push_back(std::move(what));
}

void AdsService::initialize(bool user_consent) {
  consent_ = user_consent;
  record(std::string("initialize ") + (user_consent ? "consent" : "no-consent"));
  // A call after success only updates consent; after a failed start it tries again.
  if (!initialized_) init_pending_ = true;
}

void AdsService::show_banner(int placement) {
  record("show_banner " + std::to_string(placement));
  if (!initialized_) return;
  banner_shown_ = true;
  banner_placement_ = placement;
}

void AdsService::hide_banner() {
  record("hide_banner");
  banner_shown_ = false;
}

void AdsService::show_interstitial(int placement) {
  record("show_interstitial " + std::to_string(placement));
  if (initialized_) ++interstitials_;
}

void AdsService::hide_native_ad(int placement) { record("hide_native_ad " + std::to_string(placement)); }

void AdsService::load_rewarded(int placement) {
  record("load_rewarded " + std::to_string(placement));
  if (initialized_ && videos_ready_) loaded_.insert(placement);
}

bool AdsService::rewarded_available(int placement) const {
  // A failure not yet reported blocks every placement, not just its own.
  return initialized_ && videos_ready_ && !overlay_.active && failed_placement_ < 0 && loaded_.count(placement) > 0;
}

bool AdsService::show_rewarded(int placement) {
  record("show_rewarded " + std::to_string(placement));
  if (!rewarded_available(placement)) return false;
  loaded_.erase(placement);
  if (show_fails_) {
    failed_placement_ = placement;
    return true;
  }
  overlay_ = {true, placement, video_seconds_, video_seconds_};
  // Listeners run inside this call, before the caller sees the true result.
  if (complete_in_show_) finish_video(!close_early_);
  return true;
}

void AdsService::close() {
  if (overlay_.active) finish_video(false);
}

void AdsService::set_links(std::string more_games, std::string rating) {
  more_games_url_ = std::move(more_games);
  rating_url_ = std::move(rating);
}

void AdsService::finish_video(bool watched) {
  int placement = overlay_.placement;
  // The state is reset and the placement reloaded before the signal, so a listener can show the
  // next video from its handler.
  overlay_ = {};
  // Mediation SDKs fetch the next video as soon as one has played.
  if (videos_ready_) loaded_.insert(placement);
  record(std::string(watched ? "rewarded_completed " : "rewarded_closed ") + std::to_string(placement));
  if (!watched) {
    rewarded_closed.emit(placement);
    return;
  }
  ++completed_;
  rewarded_completed.emit(placement);
}

void AdsService::input(World& world) {
  if (init_pending_) {
    init_pending_ = false;
    if (init_fails_) {
      record("initialize failed");
    } else {
      initialized_ = true;
      record("initialized");
      initialized_event.emit();
    }
  }
  if (failed_placement_ >= 0) {
    int placement = failed_placement_;
    // Cleared before emitting, otherwise a listener's retry would find nothing available.
    failed_placement_ = -1;
    if (videos_ready_) loaded_.insert(placement);
    record("rewarded_failed " + std::to_string(placement));
    rewarded_failed.emit(placement);
  }
  if (!overlay_.active) return;
  // With 1 s left and frames of 0.4 s, the third frame reaches -0.2 and ends the video.
  overlay_.remaining_seconds -= world.delta_time();
  if (overlay_.remaining_seconds > 0.0f) return;
  finish_video(!close_early_);
}

}  // namespace eng
