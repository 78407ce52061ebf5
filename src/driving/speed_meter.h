#pragma once
// Feeds the HUD's digital speed read-out from the truck's speed: three times
// the controller's speed, two times while full brake or reverse is held.
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class SpeedMeter : public eng::Component {
  ENG_COMPONENT(SpeedMeter)
 public:
  eng::Ref<eng::ui::Text> digital_speed;  // set in the scene

  // Every frame, while the read-out is shown.
  void on_frame() override;
  // The figure shown for a controller speed and vertical input.
  static int Reading(float speed, float vertical);
};
