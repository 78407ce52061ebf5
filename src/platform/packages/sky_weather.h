#pragma once
// The sky and weather package: a sky clock (hour of the day, running or held), weather presets
// (cloud cover, rain or snow, their strength, how much they darken the day) and a cloud switch.
// Every frame it turns them into the scene's look: the sun's direction, colour and strength, the
// sky gradient, ambient light, fog distances (haze, or dense fog while `dense_fog` is on), the
// rain or snow drawn around the camera, and the night's street lights and lit lamp materials.
//
// Day: 06:00 to 18:00; the sun rises in the east (+x) and sets in the west. Dusk and dawn blend
// over the sun's last degrees above and below the horizon.
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/precipitation.h"
#include "platform/scene/world.h"

namespace eng {

struct WeatherPreset {
  std::string name;
  float clouds = 0.0f;  // 0 clear .. 1 overcast (drawn only while clouds are rendered)
  PrecipitationKind precipitation = PrecipitationKind::None;
  float intensity = 0.0f;  // of the rain or snow
  float fog = 0.0f;        // 0..1 extra haze
};

// The presets the game's scenes use, by index: 0 clear, 1 fair, 2 cloudy, 3 overcast, 4 rain,
// 5 storm, 6 light snow, 7 snow.
std::vector<WeatherPreset> default_weather_presets();

class SkyWeather : public Component {
  ENG_COMPONENT(SkyWeather)
 public:
  float hour = 12.0f;          // 0..24
  bool running = false;        // the clock advances
  float day_length = 1440.0f;  // game seconds per 24 hours
  std::vector<WeatherPreset> presets = default_weather_presets();
  bool clouds_rendered = false;
  bool dense_fog = false;
  ObjectRef sun;                            // a directional light's object
  std::vector<Ref<Light>> night_lights;     // street lights: on from dusk to dawn
  std::vector<MaterialPtr> night_materials; // lamp looks lit at night (their emission)
  Color night_emission{1.0f, 0.82f, 0.5f, 1.0f};

  // A material that glows at night, lit at once if it is night now.
  void add_night_material(MaterialPtr m);

  int active_preset() const { return active_; }
  // Switches to preset i; nothing happens when it is already the active one or out of range.
  void SwitchPreset(int i);
  void SetHour(float h);
  int preset_switches() const { return switches_; }

  // 0 at night, 1 by day (sun well above the horizon).
  float daylight() const;
  bool is_night() const { return daylight() < 0.35f; }
  bool lamps_lit() const { return daylight() < 0.5f; }  // street lights and lamp glows on
  float sun_elevation() const;  // degrees

  // Applies the look now (also done every frame).
  void Apply();

  void on_created() override;
  void on_frame() override;

 private:
  int active_ = 0;
  int switches_ = 0;
  int lights_on_ = -1;
  Ref<Precipitation> precipitation_;
};

}  // namespace eng
