#pragma once
// The truck's engine hum: pitch follows the revs (road speed and throttle),
// silent while the engine is off.
#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"
#include "platform/vehicle/vehicle.h"

class EngineSound : public eng::Component {
  ENG_COMPONENT(EngineSound)
 public:
  float idle_pitch = 0.55f;
  float top_pitch = 1.9f;
  float top_speed = 30.0f;  // road speed at the top pitch
  float volume = 0.8f;

  void on_created() override;
  void on_frame() override;

 private:
  eng::Ref<eng::AudioSource> source_;
  eng::Ref<eng::VehicleController> vehicle_;
  float revs_ = 0.0f;
};
