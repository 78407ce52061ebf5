#pragma once
// The weather's sounds around the truck: the scene makes one for the run's
// weather and hangs its holder, "Effect Holder/SFX Holder(Clone)", under the
// truck, where the sound manager collects the sources in child order:
//   0 wind, 1 rain (plays while the sky shows rain), 2 the day's background
//   (dropped in rain; the evening clip plays on it), 3 the distant traffic hum.
// They loop from the start, the rain only while the weather controller on the
// same object shows rain falling: a rain level is dry until its preset comes.
// The sound manager mutes them and sets their volumes.
// Created after the truck set-up, it attaches itself to the hub's truck.
#include <vector>

#include "core/catalogue.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"

class WeatherAmbience : public eng::Component {
  ENG_COMPONENT(WeatherAmbience)
 public:
  WeatherType weather = WeatherType::Sunny;
  std::vector<eng::Ref<eng::AudioSource>> sources;

  void on_created() override;
  void on_frame() override;

  // Builds the holder and its sources under `truck` (again: replaces the old one).
  void AttachTo(eng::GameObject& truck);
  static bool Rainy(WeatherType t) { return t == WeatherType::Rain || t == WeatherType::RainWithFog; }
  // Rain falls in the sky the controller beside it drives.
  bool RainSeen() const;
};
