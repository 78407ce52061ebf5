/*
 * Finds a car's lamp materials by name when it first runs, then each frame works out what should
 * be lit and rewrites the materials only when that differs from what was last shown. The glass is
 * driven through emission, the flares through colour, and a material that is not set is skipped,
 * so a model may lack a lamp.
 */
#include "traffic/traffic_lamps.h"

#include <cmath>
#include <vector>

#include "core/game_play_info.h"
#include "platform/packages/sky_weather.h"
#include "settings/weather_controller.h"

namespace {
const eng::Color kDark{0.0f, 0.0f, 0.0f, 1.0f};
void Glow(const eng::MaterialPtr& m, bool on, eng::Color c) {
  if (m) m->emission = on ? c : kDark;
}
// A glow's colour, softer than the glass: it is added over what is behind it.
void Flare(const eng::MaterialPtr& m, bool on, eng::Color c) {
  if (m) m->color = on ? eng::Color{c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.0f} : kDark;
}
}  // namespace

// No sky means no lamps. The preset index is checked against the list before use, so an index out
// of range counts as dry.
bool TrafficCarLamps::LampsWanted(const eng::SkyWeather* sky) {
  if (!sky) return false;
  const int i = sky->active_preset();
  const bool falling = i >= 0 && i < static_cast<int>(sky->presets.size()) &&
                       sky->presets[static_cast<std::size_t>(i)].precipitation != eng::PrecipitationKind::None;
  return sky->lamps_lit() || sky->dense_fog || falling;
}

void TrafficCarLamps::on_first_run() {
  std::vector<eng::MeshRenderer*> renderers;
  object().get_all_in_children<eng::MeshRenderer>(renderers, true);
  for (eng::MeshRenderer* r : renderers)
    for (const eng::MaterialPtr& m : r->materials) {
      if (!m) continue;
      if (m->name == "HeadLamp") head = m;
      if (m->name == "TailLamp") tail = m;
      if (m->name == "BrakeLamp") brake = m;
      if (m->name == "IndicatorLeft") left = m;
      if (m->name == "IndicatorRight") right = m;
    }
}

void TrafficCarLamps::on_frame() {
  const eng::TrafficCar* car = object().get<eng::TrafficCar>();
  if (!car) return;
  const GamePlayInfo* hub = GamePlayInfo::instance.get();
  const WeatherController* weather = hub ? hub->weather_maker.get() : nullptr;
  const bool lit = LampsWanted(weather ? weather->sky.get() : nullptr);
  const bool blink_on = std::fmod(world().time(), 1.0) < 0.5;
  const int turn = blink_on ? car->indicator() : 0;
  // One bit per lamp group: a lit car braking with its left indicator on gives 1 + 2 + 4 = 7, and
  // 3 in the dark half of the blink. A glow colour changed meanwhile shows only at the next change
  // of state.
  const int state = (lit ? 1 : 0) | (car->brakes_on() ? 2 : 0) | (turn < 0 ? 4 : 0) | (turn > 0 ? 8 : 0);
  if (state == shown_) return;
  shown_ = state;
  Glow(head, lit, head_glow);
  Glow(tail, lit, tail_glow);
  Glow(brake, car->brakes_on(), brake_glow);
  Glow(left, turn < 0, indicator_glow);
  Glow(right, turn > 0, indicator_glow);
  Flare(head_flare, lit, head_glow);
  Flare(tail_flare, lit, tail_glow);
  // Brake and indicator flares also need the lamps lit; otherwise only their glass glows.
  Flare(brake_flare, car->brakes_on() && lit, brake_glow);
  Flare(left_flare, turn < 0 && lit, indicator_glow);
  Flare(right_flare, turn > 0 && lit, indicator_glow);
}
