#pragma once
// The truck's lamps: headlights in three steps (off, dipped, full beam) with
// the roof light bar, reverse and brake lamps, the two indicators with their
// blink, and the hazard lights. Every switch changes the light sources and
// the lamp materials of the truck and, while one is coupled, of the trailer
// (headlights and the light bar stay on the truck alone).
//
// Left, right and hazard are exclusive as states: one side forces the other
// side and the hazard off; the hazard forces both sides off, then runs both
// together. The turn rule reads the switch states (Left_Indicator, ...), not
// the blink phase: a side counts as on also while its lamps are dark.
#include <vector>

#include "driving/steering_wheel_rotation.h"
#include "platform/packages/sky_weather.h"
#include "platform/scene/world.h"
#include "platform/vehicle/vehicle.h"
#include "vehicle/vehicles.h"

class LightsHandling : public eng::Component {
  ENG_COMPONENT(LightsHandling)
  ENG_OPERATIONS(LightsHandling)
 public:
  bool headlight = false;
  int headlight_state = 0;  // 0 off, 1 dipped, 2 full beam
  bool left_indicator = false;
  bool left_blink = false;  // the left lamps are lit at this moment
  bool right_indicator = false;
  bool right_blink = false;
  bool alert = false;
  eng::RoutineId left_routine = 0;
  eng::RoutineId right_routine = 0;
  float blink_seconds = 0.5f;         // each lit and each dark phase
  float headlight_intensity = 10.0f;  // of every headlight source (scene-set)
  // The sky: when its lamps come on at dusk (or the run starts in the dark),
  // the dipped headlights come on by themselves, once each evening; the
  // player may switch them off again. Scene-set; none: no automatic lights.
  eng::Ref<eng::SkyWeather> sky;
  bool auto_headlights = true;

  bool Left_Indicator() const { return left_indicator; }
  bool Right_Indicator() const { return right_indicator; }
  bool Alert_Indicator() const { return alert; }

  // The reverse lamps follow the gear actually driven; the headlights come on at dusk.
  void on_frame() override;

  // off -> dipped -> full beam -> off, with the light bar when it is fitted.
  void HeadLights();
  void LeftIndicator();
  void RightIndicator();
  void Alert();
  // Darkens head, brake, reverse and indicator lamps; the switches keep their state.
  void LightsOff();
  // One lamp type on the truck and, when coupled and not a front lamp, the trailer.
  void LightHandling(bool value, VehicleLightType type);
  void LightsOnOff(std::vector<VehicleLights>& vehicle_lights, bool value, VehicleLightType type, int material_index);
  void TopBarLights(bool value, std::vector<VehicleLights>& vehicle_lights);
  void HeadLightIntensity(VehicleLights& vehicle_lights);
  // One blink step of a side.
  void LeftBlinkerCall();
  void RightBlinkerCall();

 private:
  struct Side;
  Side LeftSide();
  Side RightSide();
  void BlinkerCall(const Side& s);
  void StartSide(const Side& s);
  void StopSideByForce(const Side& s);
  eng::Routine LeftBlink();
  eng::Routine RightBlink();
  std::vector<VehicleLights>* TruckLamps() const;
  bool was_dark_ = false;  // the sky's lamps were lit last frame
};
