#pragma once
// A tester's panel: the screen size and device facts, and two sliders that
// set another screen resolution.
#include <string>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class SetScreenResolution : public eng::Component {
  ENG_COMPONENT(SetScreenResolution)
 public:
  eng::Ref<eng::ui::Text> screen_resolution;
  eng::Ref<eng::ui::Text> w_t, h_t;
  eng::Ref<eng::ui::Slider> width_slider, height_slider;
  int w = 0, h = 0;
  std::string graphics_device = "OpenGL 3.3";  // what the renderer draws with

  void on_first_run() override;
  void on_frame() override;
  ENG_OPERATIONS(SetScreenResolution)

  void UpdateWidth();
  void UpdateHeight();
  void SetResolution();
  // The facts line as it is shown.
  std::string DeviceFacts() const;
};
