#include "driving/engine_sound.h"

#include <algorithm>
#include <cmath>

void EngineSound::on_created() {
  vehicle_ = object().get<eng::VehicleController>();
  auto* s = object().get<eng::AudioSource>();
  if (!s) s = object().add<eng::AudioSource>();
  s->clip = eng::builtin_clip("engine");
  s->loop = true;
  s->spatial_blend = 0.6f;
  s->min_distance = 4.0f;
  s->max_distance = 120.0f;
  s->volume = 0.0f;
  s->mute = true;  // until the sound manager lets the truck be heard (its first dialogue)
  source_ = s;
}

void EngineSound::on_frame() {
  eng::AudioSource* s = source_.get();
  eng::VehicleController* vc = vehicle_.get();
  if (!s || !vc) return;
  bool running = vc->engine_running() && vc->active();
  if (!running) {
    if (s->is_playing()) s->stop();
    return;
  }
  if (!s->is_playing()) s->play();
  // Revs ease toward what road speed and the pedal ask for, like a real engine.
  float target = std::clamp(vc->speed() / top_speed, 0.0f, 1.0f) * 0.8f +
                 std::clamp(std::abs(vc->input().throttle()), 0.0f, 1.0f) * 0.2f;
  // The exponential keeps the easing independent of frame rate: a 1/60 s frame closes about 6% of
  // the gap.
  float k = 1.0f - std::exp(-4.0f * world().delta_time());
  revs_ += (target - revs_) * k;
  // At revs 0.6 the defaults give 0.55 + 1.35 * 0.6 = 1.36.
  s->pitch = idle_pitch + (top_pitch - idle_pitch) * revs_;
  s->volume = volume * (0.55f + 0.45f * revs_);
}
