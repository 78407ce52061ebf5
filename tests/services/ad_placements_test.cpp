// Banners and interstitials are asked for when their screen shows; a banner
// asked for before the ads have started comes once they have, if its screen is still up.
#include <gtest/gtest.h>

#include "platform/services/ads.h"
#include "services/ad_placements.h"

namespace {

TEST(AdPlacements, ScreensAskWhenShownAndAnEarlyBannerComesWhenTheAdsStart) {
  eng::World w;
  auto& ads = w.service<eng::AdsService>();
  eng::GameObject* gameplay = w.create("Gameplay");
  auto* banner = gameplay->add<Banner>();
  banner->index = 3;
  eng::GameObject* menu = w.create("Menu");
  menu->set_active(false);
  menu->add<Banner>()->isBanner = false;
  eng::GameObject* result = w.create("Result");
  result->set_active(false);
  result->add<ShowAds>()->index = 1;
  // A screen shown and left before the start asks for nothing later.
  eng::GameObject* store = w.create("Store");
  store->add<Banner>()->isBanner = false;
  store->set_active(false);
  EXPECT_FALSE(ads.banner_shown());  // before the start: not yet
  EXPECT_TRUE(w.log().contains("True Banner 3"));
  ads.initialize(true);
  w.frame();
  EXPECT_TRUE(ads.banner_shown());
  EXPECT_EQ(ads.banner_placement(), 3);
  gameplay->set_active(false);
  gameplay->set_active(true);
  EXPECT_TRUE(ads.banner_shown());
  EXPECT_EQ(ads.banner_placement(), 3);
  result->set_active(true);
  result->set_active(false);
  result->set_active(true);
  EXPECT_EQ(ads.interstitials_shown(), 2);  // each showing
  menu->set_active(true);
  EXPECT_FALSE(ads.banner_shown());
  EXPECT_TRUE(w.log().contains("False Banner 3"));
}

}  // namespace
