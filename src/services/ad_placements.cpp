/*
 * Turns the showing of a screen into ad requests; a banner shown too early waits for the ads
 * service's start event, while an interstitial in the same position is skipped.
 */
#include "services/ad_placements.h"

#include "platform/services/ads.h"

void Banner::on_shown() {
  world().log().info(std::string(isBanner ? "True" : "False") + " Banner " + std::to_string(index));
  auto& ads = world().service<eng::AdsService>();
  if (ads.initialized()) {
    Apply();
    return;
  }
  eng::Ref<Banner> self(this);
  started_ = ads.initialized_event.connect([self] {
    if (auto* b = self.get(); b && b->object().active_in_hierarchy()) b->Apply();
  });
}

// Drops a pending wait, so a hidden screen's banner isn't applied later.
void Banner::on_hidden() { started_.disconnect(); }

void Banner::Apply() {
  auto& ads = world().service<eng::AdsService>();
  if (isBanner) {
    ads.show_banner(index);
  } else {
    ads.hide_banner();
  }
}

void ShowAds::on_shown() {
  auto& ads = world().service<eng::AdsService>();
  if (ads.initialized()) ads.show_interstitial(index);
}
