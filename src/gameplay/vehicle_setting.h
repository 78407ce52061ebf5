#pragma once
// Puts the selected truck into play when the gameplay scene loads: shows it,
// connects it to the hub, dresses it, applies its engine kit and the steering
// sensitivity, and in a career level creates the level's trailer. During play
// it is the one way the game stops and releases the truck, and it handles the
// trailer coupling and uncoupling, wipers, exhaust smoke and map marker.
//
// The truck is catalogue entry CurrentVehicle of Vehicles::instance, which
// must exist (and be created) before this component is.
#include "core/ui_types.h"
#include "gameplay/coupling_hint.h"
#include "platform/scene/world.h"
#include "platform/vehicle/vehicle.h"

ENG_ENUM(InputType, KeyBoardControl, UIControl)

class VehicleSetting : public eng::Component {
  ENG_COMPONENT(VehicleSetting)
 public:
  InputType input_type = InputType::UIControl;  // not read by the game
  eng::ObjectTemplate trailer;                   // the trailer of a career level
  eng::ObjectRef target_pos;                     // placement marker, not used at run time
  eng::Ref<eng::TrailerHandler> trailer_handler;
  bool wiper_on = false;

  // The set-up sequence.
  void on_created() override;
  // The detach button of a mode run.
  void on_frame() override;
  ENG_OPERATIONS(VehicleSetting)

  void PowerSet();
  void SteeringValueSet();
  void InputTypeSet(bool mobile_input);
  static void VehiclePositions(eng::GameObject* vehicle, eng::GameObject* pos);
  // Throttle released, hand brake on, cruise off. Leaves timer, camera and dialogues alone.
  void StopVehicle();
  // Hand brake released.
  void ResumeVehicle();
  void TrailerValuesSet();
  void ReattachOptionEnable(eng::TrailerHandler& trailer_h);
  void DetachTrailer();
  void MapTargetActive();
  void EnableExhaustParticles();
  void Wiper();

 private:
  // The truck's coupling events into the game.
  void WireTrailerHandler(eng::VehicleController& vc);
  std::vector<eng::Connection> trailer_connections_;  // end with this set-up
  eng::Connection trailer_lights_off_;                 // the coupled trailer's "lights off"
  // The coupled trailer's lamps copy the truck's and go dark when it stands alone.
  void FollowTrailerLights(eng::GameObject* coupled);
  // Backing in: why it is not coupling, told on the gauge.
  void WatchCoupling(float distance);
  void ShowAdvice(CouplingAdvice advice);
  CouplingHint coupling_hint_;
  CouplingAdvice advice_ = CouplingAdvice::None;
  eng::ObjectRef advice_trailer_;
  eng::Vec3 trailer_rest_{0.0f};
};
