#include "services/rewarded_video_handling.h"

#include "platform/services/ads.h"

namespace {
eng::AdsService& ads(eng::World& w) { return w.service<eng::AdsService>(); }
}  // namespace

RewardedVideoHandling& RewardedVideoHandling::Offer(RewardedVideo purpose, Reward grant) {
  grants_[purpose] = std::move(grant);
  return *this;
}

VideoRequest RewardedVideoHandling::Show() {
  eng::World& w = world();
  if (w.device().network() == eng::NetworkReachability::NotReachable) {
    w.log().info("Error. Check internet connection!");
    if (on_no_connection) {
      on_no_connection();
    } else if (eng::GameObject* panel = connection_error.get()) {
      panel->set_active(true);
      w.trace().write("connection_error", "\"shown\":true");
    } else {
      w.log().warning("No connection-error panel on " + object().name());
    }
    return VideoRequest::NoConnection;
  }
  eng::AdsService& a = ads(w);
  if (!a.initialized()) return VideoRequest::NotInitialized;
  // Cleared before the show: a service that completes inside the call must
  // find the flag already down, or the reward would be lost or paid twice.
  const bool was = a.reward_claimed();
  a.set_reward_claimed(false);
  if (!a.show_rewarded(index)) {
    a.set_reward_claimed(was);
    w.log().info("No rewarded video ready at placement " + std::to_string(index));
    return VideoRequest::Unavailable;
  }
  return VideoRequest::Shown;
}

bool RewardedVideoHandling::RewardGranted() const { return ads(world()).reward_claimed(); }

bool RewardedVideoHandling::Grant(RewardedVideo purpose) {
  eng::AdsService& a = ads(world());
  if (a.reward_claimed()) return false;
  auto it = grants_.find(purpose);
  if (it == grants_.end()) return false;
  // Raised first, so a grant that reaches another listener cannot pay again.
  a.set_reward_claimed(true);
  if (it->second) it->second();
  return true;
}

void RewardedVideoHandling::on_shown() {
  eng::AdsService& a = ads(world());
  eng::Ref<RewardedVideoHandling> self(this);
  if (a.initialized()) {
    a.load_rewarded(index);
  } else {
    // Shown before the ads started: the video is fetched once they have.
    started_ = a.initialized_event.connect([self] {
      if (auto* s = self.get()) ads(s->world()).load_rewarded(s->index);
    });
  }
  completed_ = a.rewarded_completed.connect([self](int p) {
    if (auto* s = self.get()) s->Completed(p);
  });
  closed_ = a.rewarded_closed.connect([self](int p) {
    if (auto* s = self.get()) s->Closed(p, "closed");
  });
  failed_ = a.rewarded_failed.connect([self](int p) {
    if (auto* s = self.get()) s->Closed(p, "failed");
  });
}

void RewardedVideoHandling::on_hidden() {
  started_.disconnect();
  completed_.disconnect();
  closed_.disconnect();
  failed_.disconnect();
}

void RewardedVideoHandling::Completed(int placement) {
  if (placement != index) return;
  if (on_complete) {
    on_complete();
  } else {
    GiveReward();
  }
}

void RewardedVideoHandling::Closed(int placement, const char* how) {
  if (placement != index) return;
  world().log().info(std::string("Video ") + how + " at placement " + std::to_string(placement));
  if (on_closed) on_closed();
}

void RewardedVideoHandling::showRewardedVideo() { Show(); }

void RewardedVideoHandling::GiveReward() {
  // Alone, the button grants only what its own table holds; an empty table
  // leaves the flag for the screen whose purpose matches.
  if (Grant(rewarded_video)) rewarded_video = RewardedVideo::None;
}

eng::OperationTable RewardedVideoHandling::describe_operations() {
  return eng::OperationTable()
      .add("showRewardedVideo", &RewardedVideoHandling::showRewardedVideo)
      .add("GiveReward", &RewardedVideoHandling::GiveReward);
}
