/*
 * Drives the blades from one phase value and the drops on the glass from one wetness value. Each
 * frame the phase advances and becomes an angle; the rain side adds or dries wetness by the
 * weather, lets a rising blade cap it, and writes it to the drop layer's alpha. The two sides meet
 * only in lift().
 */
#include "driving/wipers.h"

#include <algorithm>
#include <cmath>

void WiperBlades::on_first_run() { Place(); }

// One cosine wave per cycle: phase 0 gives 0, 0.25 gives 0.5, 0.5 gives 1, and it falls back to 0
// at phase 1.
float WiperBlades::lift() const { return 0.5f - 0.5f * std::cos(phase_ * 6.2831853f); }

void WiperBlades::Place() {
  const float angle = rest_degrees + sweep_degrees * lift();
  for (const eng::ObjectRef& r : blades)
    if (eng::GameObject* b = r.get()) b->set_local_euler({0.0f, 0.0f, angle});
}

void WiperBlades::on_frame() {
  eng::ui::Animator* a = animator.get();
  const bool on = a && a->get_bool("WiperOn");
  // Switched off mid-sweep the blades finish it and park.
  if (!on && phase_ <= 0.0f) return;
  phase_ += world().delta_time() / std::max(cycle_seconds, 0.1f);
  if (phase_ >= 1.0f) {
    ++sweeps_;
    // Carrying the overshoot over keeps the rhythm independent of frame length; exactly 0 is what
    // the early return above takes as parked.
    phase_ = on ? phase_ - 1.0f : 0.0f;
  }
  Place();
}

void WindscreenRain::on_first_run() {
  if (!sky) sky = world().find_component<eng::SkyWeather>();
}

float WindscreenRain::Rain() const {
  const eng::SkyWeather* s = sky.get();
  if (!s) return 0.0f;
  const int i = s->active_preset();
  if (i < 0 || i >= static_cast<int>(s->presets.size())) return 0.0f;
  const eng::WeatherPreset& p = s->presets[static_cast<std::size_t>(i)];
  return p.precipitation == eng::PrecipitationKind::Rain ? std::clamp(p.intensity, 0.0f, 1.0f) : 0.0f;
}

void WindscreenRain::on_frame() {
  const float dt = world().delta_time();
  const float rain = Rain();
  // Intensity 1 wets dry glass in wet_seconds; intensity 0.5 gives a factor of 0.7, so 8 seconds
  // become about 11.4.
  if (rain > 0.0f)
    wetness += dt / std::max(wet_seconds, 0.1f) * (0.4f + 0.6f * rain);
  else
    wetness -= dt / std::max(dry_seconds, 0.1f);
  // A blade passing up the glass leaves a thin film behind it.
  if (const WiperBlades* w = wipers.get()) {
    const float lift = w->lift();
    // The cap falls from 0.37 at half lift to 0.12 at the top, and min keeps a wipe from adding
    // water.
    if (lift > last_lift_ && lift > 0.5f) wetness = std::min(wetness, 0.12f + (1.0f - lift) * 0.5f);
    last_lift_ = lift;
  }
  wetness = std::clamp(wetness, 0.0f, 1.0f);
  if (eng::MeshRenderer* r = drops.get()) {
    if (r->enabled() != (wetness > 0.005f)) r->set_enabled(wetness > 0.005f);
    if (!r->materials.empty() && r->materials[0]) r->materials[0]->color.a = wetness;
  }
}
