#include "platform/services/ads.h"

namespace eng {

namespace {
// Calls each handler subscribed now, skipping any unsubscribed on the way.
template <class Map, class... Args>
void raise(const Map& handlers, Args... args) {
  std::vector<int> ids;
  ids.reserve(handlers.size());
  for (const auto& [id, fn] : handlers) ids.push_back(id);
  for (int id : ids) {
    auto it = handlers.find(id);
    if (it == handlers.end()) continue;
    auto fn = it->second;  // a copy: the handler may unsubscribe itself
    if (fn) fn(args...);
  }
}
}  // namespace

AdsService::AdsService(World& world) : world_(world) { world_.add_system(this); }

AdsService::~AdsService() { world_.remove_system(this); }

void AdsService::record(std::string what) {
  if (requests_.size() > 4096) requests_.erase(requests_.begin(), requests_.begin() + 2048);
  if (world_.trace().active()) world_.trace().write("ads", "\"request\":" + json_quote(what));
  requests_.push_back(std::move(what));
}

void AdsService::initialize(bool user_consent) {
  consent_ = user_consent;
  record(std::string("initialize ") + (user_consent ? "consent" : "no-consent"));
  if (!initialized_) init_pending_ = true;
}

int AdsService::subscribe_initialized(InitHandler fn) {
  int id = next_id_++;
  init_handlers_[id] = std::move(fn);
  return id;
}

void AdsService::unsubscribe_initialized(int id) { init_handlers_.erase(id); }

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
  return initialized_ && videos_ready_ && !overlay_.active && loaded_.count(placement) > 0;
}

bool AdsService::show_rewarded(int placement) {
  record("show_rewarded " + std::to_string(placement));
  if (!rewarded_available(placement)) return false;
  loaded_.erase(placement);
  overlay_ = {true, placement, video_seconds_, video_seconds_};
  return true;
}

int AdsService::subscribe_rewarded_completed(RewardHandler fn) {
  int id = next_id_++;
  reward_handlers_[id] = std::move(fn);
  return id;
}

void AdsService::unsubscribe_rewarded_completed(int id) { reward_handlers_.erase(id); }

int AdsService::subscribe_rewarded_closed(RewardHandler fn) {
  int id = next_id_++;
  closed_handlers_[id] = std::move(fn);
  return id;
}

void AdsService::unsubscribe_rewarded_closed(int id) { closed_handlers_.erase(id); }

void AdsService::close() {
  if (overlay_.active) finish_video(false);
}

void AdsService::set_links(std::string more_games, std::string rating) {
  more_games_url_ = std::move(more_games);
  rating_url_ = std::move(rating);
}

void AdsService::finish_video(bool watched) {
  int placement = overlay_.placement;
  overlay_ = {};
  // Mediation SDKs fetch the next video as soon as one has played.
  if (videos_ready_) loaded_.insert(placement);
  record(std::string(watched ? "rewarded_completed " : "rewarded_closed ") + std::to_string(placement));
  if (!watched) {
    raise(closed_handlers_, placement);
    return;
  }
  ++completed_;
  raise(reward_handlers_, placement);
}

void AdsService::input(World& world) {
  if (init_pending_) {
    init_pending_ = false;
    if (init_fails_) {
      record("initialize failed");
    } else {
      initialized_ = true;
      record("initialized");
      raise(init_handlers_);
    }
  }
  if (!overlay_.active) return;
  overlay_.remaining_seconds -= world.delta_time();
  if (overlay_.remaining_seconds > 0.0f) return;
  finish_video(!close_early_);
}

}  // namespace eng
