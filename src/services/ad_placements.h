#pragma once
// Banner and interstitial placements, carried by the screens that request
// them. Each asks when its object is shown; a banner shown before the ads
// have started asks once they have, if its screen is still up.
#include "platform/scene/signal.h"
#include "platform/scene/world.h"

// Shows (isBanner) or hides the banner whenever its screen is shown.
class Banner : public eng::Component {
  ENG_COMPONENT(Banner)
 public:
  bool isBanner = true;
  int index = 3;
  void on_shown() override;
  void on_hidden() override;

 private:
  void Apply();
  eng::Connection started_;
};

// Shows an interstitial at `index` whenever its screen is shown.
class ShowAds : public eng::Component {
  ENG_COMPONENT(ShowAds)
 public:
  int index = 0;
  void on_shown() override;
};
