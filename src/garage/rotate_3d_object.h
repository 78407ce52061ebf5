#pragma once
// On the garage camera: a button hands the camera to the player, who turns
// the view round the truck by dragging, while the turntable stops.
#include "platform/scene/world.h"

class VehicleSelection;

class Rotate3DObject : public eng::Component {
  ENG_COMPONENT(Rotate3DObject)
  ENG_OPERATIONS(Rotate3DObject)
 public:
  eng::Ref<VehicleSelection> vehicleSelection;
  bool rotate = false;
  bool hit = false;
  eng::Ref<eng::Component> camera_view;  // the orbit camera of this object

  void on_first_run() override;
  void UpdateFunctionality();
};
