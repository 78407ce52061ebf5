#pragma once
// The resolution panel: the screen's size, and two sliders that set another
// screen resolution. The device facts a tester wants (graphics, processor,
// memory) go to the log when the panel opens, not on the player's screen.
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
  std::string screen_label = "Screen";          // scene-set: before the size shown

  void on_first_run() override;
  void on_frame() override;
  ENG_OPERATIONS(SetScreenResolution)

  void UpdateWidth();
  void UpdateHeight();
  void SetResolution();
  // Opens the panel (over the settings) or closes it.
  void PanelState(bool open);
  // The line shown: the label and the screen's size, "Screen 1280 x 720".
  std::string ScreenText() const;
  // The device facts, for the log.
  std::string DeviceFacts() const;
};
