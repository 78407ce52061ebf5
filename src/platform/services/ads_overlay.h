#pragma once
// The window's picture of a playing rewarded video: a layer over every canvas
// that swallows taps, a title, the seconds left, a progress bar and a close
// button (a video closed early pays nothing). Install once when a window
// opens; it survives scene loads and is hidden while no video plays.
// Headless nothing installs it: a video there ends on the next frame.
#include "platform/scene/operations.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

namespace eng {

class AdsOverlay : public Component {
  ENG_COMPONENT(AdsOverlay)
 public:
  static constexpr int kSortingOrder = 10000;  // above every game canvas
  static AdsOverlay* Install(World& world);

  GameObject* layer() const { return layer_.get(); }
  GameObject* close_button() const { return close_.get(); }
  const std::string& countdown() const;

  void on_frame() override;
  ENG_OPERATIONS(AdsOverlay)
  // The close button: the video ends early.
  void Close();

 private:
  ObjectRef layer_;
  ObjectRef close_;
  Ref<ui::Text> countdown_;
  Ref<ui::Image> progress_;
};

}  // namespace eng
