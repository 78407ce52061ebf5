#pragma once
// Brings the world's traffic to the run once the truck exists: the truck's rule check, the
// spawner's amount (the "TrafficRatio" setting) and what its cars keep clear of, and the run's
// weather.
#include "core/catalogue.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/scene/world.h"

class WeatherController;

class TrafficSetup : public eng::Component {
  ENG_COMPONENT(TrafficSetup)
 public:
  eng::Ref<eng::TrafficSpawner> spawner;
  eng::Ref<WeatherController> weather;
  WeatherType weather_type = WeatherType::Sunny;
  bool apply_weather = true;

  void on_first_run() override;
  // Keeps the spawner's obstacles on the current truck and trailer.
  void on_frame() override;

 private:
  void Obstacles();
  double next_ = 0.0;
};
