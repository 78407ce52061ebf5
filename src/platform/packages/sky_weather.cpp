/*
 * Turns an hour of the day and a chosen weather preset into the look of the world: sun light, sky
 * and ambient colours, fog, precipitation, ground wetness and snow, and night lamps. Every change
 * of hour or preset ends in Apply(), which derives the whole look afresh from the current state.
 * Only the lamps are handled on change, by comparing with the state last applied.
 */
#include "platform/packages/sky_weather.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

Color mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }
// With e0 above e1 the ramp falls instead of rising: smooth(18, 2, x) is 0 at 18 and 1 at 2. Equal
// edges would divide by zero.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::vector<WeatherPreset> default_weather_presets() {
  using K = PrecipitationKind;
  return {{"Clear", 0.0f, K::None, 0.0f, 0.0f},     {"Fair", 0.3f, K::None, 0.0f, 0.0f},
          {"Cloudy", 0.6f, K::None, 0.0f, 0.1f},    {"Overcast", 0.85f, K::None, 0.0f, 0.2f},
          {"Rain", 0.9f, K::Rain, 0.8f, 0.35f},     {"Storm", 1.0f, K::Rain, 1.0f, 0.5f},
          {"Light snow", 0.7f, K::Snow, 0.5f, 0.3f}, {"Snow", 0.9f, K::Snow, 0.9f, 0.45f}};
}

void SkyWeather::on_created() {
  // Created before Apply(), which hands it the active preset's kind and intensity.
  GameObject* o = world().create("Precipitation", &object());
  precipitation_ = o->add<Precipitation>();
  Apply();
}

void SkyWeather::SwitchPreset(int i) {
  if (i < 0 || i >= static_cast<int>(presets.size()) || i == active_) return;
  active_ = i;
  ++switches_;
  Apply();
}

void SkyWeather::SetHour(float h) {
  // The second fmod brings negative hours into range: -1 becomes 23, and 25 becomes 1.
  hour = std::fmod(std::fmod(h, 24.0f) + 24.0f, 24.0f);
  Apply();
}

float SkyWeather::sun_elevation() const {
  // Highest (62 degrees) at noon, on the horizon at 6 and 18, lowest at midnight.
  return 62.0f * std::sin((hour - 6.0f) / 12.0f * 3.14159265f);
}

float SkyWeather::daylight() const { return smooth(-6.0f, 8.0f, sun_elevation()); }

void SkyWeather::on_frame() {
  // day_length is the seconds a full day takes: at 600, one minute advances the clock 2.4 hours.
  if (running && day_length > 0.0f) hour = std::fmod(hour + world().delta_time() * 24.0f / day_length, 24.0f);
  Apply();
}

void SkyWeather::Apply() {
  const WeatherPreset none{};
  const WeatherPreset& p =
      active_ >= 0 && active_ < static_cast<int>(presets.size()) ? presets[static_cast<std::size_t>(active_)] : none;
  // Without rendered clouds only 35% of the cover counts, so a full cover of 1.0 dims the sun by
  // about 23% instead of 65%.
  const float cover = clouds_rendered ? p.clouds : p.clouds * 0.35f;
  const float day = daylight();
  const float elev = sun_elevation();
  // The product of a falling and a rising ramp, at its full 1 between 1 and 2 degrees of
  // elevation.
  const float dusk = smooth(18.0f, 2.0f, elev) * smooth(-6.0f, 1.0f, elev);  // low sun, still up

  // The sun: from the east in the morning to the west in the evening; the moon's pale light at night.
  if (GameObject* s = sun.get()) {
    float yaw = -90.0f + (hour - 6.0f) * 15.0f;
    // The light never drops below 12 degrees, so at night it still shines from above as the moon.
    s->set_euler({std::max(elev, 12.0f), yaw, 0.0f});
    if (auto* l = s->get<Light>()) {
      Color noon{1.0f, 0.96f, 0.9f, 1.0f}, evening{1.0f, 0.62f, 0.35f, 1.0f}, moon{0.55f, 0.62f, 0.85f, 1.0f};
      // The switch to moonlight is abrupt, but at 0.05 daylight the intensity is already close to
      // its floor of 0.05.
      l->color = day > 0.05f ? mix(noon, evening, dusk) : moon;
      l->intensity = std::max(0.05f, 1.15f * day * (1.0f - 0.65f * cover));
      l->shadows = day > 0.2f;
    }
  }

  RenderSettings& rs = RenderSettings::get(world());
  Color top_day{0.30f, 0.50f, 0.85f, 1}, hor_day{0.72f, 0.82f, 0.92f, 1};
  Color top_night{0.02f, 0.03f, 0.08f, 1}, hor_night{0.06f, 0.08f, 0.15f, 1};
  Color grey_top{0.48f, 0.5f, 0.54f, 1}, grey_hor{0.66f, 0.68f, 0.7f, 1};
  Color dusk_hor{0.95f, 0.55f, 0.32f, 1};
  Color top = mix(mix(top_night, top_day, day), scaled(grey_top, 0.25f + 0.75f * day), cover);
  Color hor = mix(mix(mix(hor_night, hor_day, day), dusk_hor, dusk * (1.0f - cover)), scaled(grey_hor, 0.25f + 0.75f * day), cover);
  rs.sky_top = top;
  rs.sky_horizon = hor;
  rs.sky_ground = mix(Color{0.05f, 0.05f, 0.06f, 1}, Color{0.42f, 0.42f, 0.40f, 1}, day);
  rs.ambient_sky = mix(Color{0.035f, 0.045f, 0.09f, 1}, mix(Color{0.55f, 0.6f, 0.7f, 1}, Color{0.62f, 0.64f, 0.68f, 1}, cover), day);
  rs.ambient_ground = mix(Color{0.015f, 0.015f, 0.02f, 1}, Color{0.3f, 0.28f, 0.25f, 1}, day);
  rs.ambient_intensity = 1.0f;
  rs.fog = true;
  rs.fog_mode = FogMode::Linear;
  // Matches the horizon, so distant objects fade into the sky.
  rs.fog_color = hor;
  if (dense_fog) {
    rs.fog_start = 4.0f;
    rs.fog_end = 140.0f;
  } else {
    float haze = std::clamp(p.fog, 0.0f, 1.0f);
    rs.fog_start = 150.0f - 110.0f * haze;
    rs.fog_end = 900.0f - 550.0f * haze;
  }

  if (Precipitation* pr = precipitation_.get()) {
    pr->kind = p.precipitation;
    pr->intensity = p.intensity;
  }
  // While it rains the ground is wet; while it snows snow lies (both from the first drop on).
  const bool falling = p.intensity > 0.0f;
  rs.wetness = falling && p.precipitation == PrecipitationKind::Rain ? 0.6f + 0.4f * std::min(1.0f, p.intensity) : 0.0f;
  rs.snow_cover = falling && p.precipitation == PrecipitationKind::Snow ? 0.65f + 0.35f * std::min(1.0f, p.intensity) : 0.0f;

  const int on = lamps_lit() ? 1 : 0;
  // Runs only when the lamps change state, not on each frame's Apply().
  if (on != lights_on_) {
    lights_on_ = on;
    for (auto& l : night_lights)
      if (Light* light = l.get()) light->set_enabled(on != 0);
    for (auto& m : night_materials)
      if (m) m->emission = on ? night_emission : Color{0, 0, 0, 1};
  }
}

void SkyWeather::add_night_material(MaterialPtr m) {
  if (!m) return;
  // Set here because Apply() would not touch a newly added material until the next lamp change.
  m->emission = lamps_lit() ? night_emission : Color{0, 0, 0, 1};
  night_materials.push_back(std::move(m));
}

}  // namespace eng
