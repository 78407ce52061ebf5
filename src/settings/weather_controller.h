#pragma once
// The game's side of the sky and weather package: WeatherUpdate turns a WeatherType into the
// sky clock's hour, a weather preset switched to after a delay, the fog switch and the clouds.
//
//   type             hour  clock runs  preset  delay   fog  clouds
//   Sunny            12    yes         0       2 s     off  off
//   SunnyWithClouds  13    yes         2       2 s     off  on
//   Night            17    yes         0       2 s     off  off
//   SunWithFog       10    yes         2       2 s     on   off
//   Rain             14    as it was   4       120 s   off  on
//   RainWithFog      14    as it was   4       120 s   on   on
//   Snow              8    as it was   7       90 s    off  off
//   SnowWithFog       6    as it was   7       150 s   on   on
// Every call first returns to preset 0 one second later, then waits the delay. A value outside
// the table changes neither hour nor preset and switches fog and clouds off.
#include "core/catalogue.h"
#include "platform/packages/sky_weather.h"
#include "platform/scene/world.h"

class WeatherController : public eng::Component {
  ENG_COMPONENT(WeatherController)
  ENG_OPERATIONS(WeatherController)
 public:
  eng::Ref<eng::SkyWeather> sky;
  WeatherType current_weather_type = WeatherType::Sunny;

  void WeatherUpdate(WeatherType type);
  // A designer's or tester's commands: the sky clock's hour, and a weather preset at once.
  void TimeOfDay(float hour);
  void WeatherPreset(int index);

  struct Entry {
    float hour;
    bool run;
    int preset;
    float delay;
    bool fog;
    bool clouds;
  };
  // The table's row, or nullptr for a value outside it.
  static const Entry* Row(WeatherType type);

 private:
  eng::Routine SwitchAfter(int preset, float delay);
};
