#pragma once
// Banner and interstitial placements, carried by the screens that request
// them. Each asks when its object is shown, and only once the ads have
// started; until then the request is skipped.
#include "platform/scene/world.h"

// Shows (isBanner) or hides the banner whenever its screen is shown.
class Banner : public eng::Component {
  ENG_COMPONENT(Banner)
 public:
  bool isBanner = true;
  int index = 3;
  void on_shown() override;
};

// Shows an interstitial at `index` whenever its screen is shown.
class ShowAds : public eng::Component {
  ENG_COMPONENT(ShowAds)
 public:
  int index = 0;
  void on_shown() override;
};
