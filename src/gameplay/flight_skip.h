#pragma once
// The camera flights' skip button: shown while the service station's flight
// round the truck or a delivery's closing flight plays. A touch ends it as its
// own end would: the service is over, or the level is complete.
#include "platform/scene/world.h"

class FlightSkip : public eng::Component {
  ENG_COMPONENT(FlightSkip)
  ENG_OPERATIONS(FlightSkip)
 public:
  eng::ObjectRef button;  // shown only while a flight plays

  void on_frame() override;
  void Skip();
  // A flight plays now (the station serves, or the delivery's flight runs).
  bool Flying() const;
};
