/*
 * Beeps faster as the rear of the rig nears an obstacle while reversing. Each frame on_frame takes
 * a distance from Measure, from the coupling gauge, or the smaller of the two, and IntervalFor
 * turns it into the time between beeps. Infinity stands for nothing in reach, and an interval of 0
 * means silence.
 */
#include "assists/parking_sensor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "settings/assist_settings.h"
#include "settings/sound_manager.h"
#include "assists/rig_reading.h"
#include "core/game_play_info.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A short 1.8 kHz beep with soft edges.
eng::ClipPtr Beep() {
  static const eng::ClipPtr clip = [] {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "parking_beep";
    // Seven hundredths of a second: 3087 samples at 44100 per second, with 200 samples of fade at
    // either end.
    const int n = c->sample_rate * 7 / 100;
    c->samples.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(c->sample_rate);
      const float edge = std::min(1.0f, std::min(i, n - i) / 200.0f);
      c->samples[static_cast<std::size_t>(i)] = eng::AudioClip::quantise(0.5f * edge * std::sin(2.0f * 3.14159265f * 1800.0f * t));
    }
    return eng::ClipPtr(std::move(c));
  }();
  return clip;
}

}  // namespace

void ParkingSensor::on_first_run() {
  if (!source.get()) source = object().add<eng::AudioSource>();
}

float ParkingSensor::IntervalFor(float d) const {
  // Written as a negated test so that a NaN distance is silent too, as infinity is.
  if (!(d <= range)) return 0.0f;
  if (d <= stop_distance) return static_cast<float>(Beep()->length());  // back to back: a steady tone
  // Linear between the two ends: halfway from stop_distance to range gives the mean of
  // fast_interval and slow_interval. The max guards the division when range equals stop_distance.
  const float f = (d - stop_distance) / std::max(0.01f, range - stop_distance);
  return fast_interval + (slow_interval - fast_interval) * f;
}

float ParkingSensor::Measure(eng::VehicleController& vc) {
  eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
  if (!physics) return kInfinity;
  assists::LiveRig rig = assists::ReadRig(vc);
  // With a trailer coupled, the ray must start from the trailer's tail, not the truck's.
  eng::VehicleController& tail_vc = rig.trailer ? *rig.trailer : vc;
  const assists::P2 axle = assists::FixedAxle(tail_vc);
  const assists::P2 fwd = assists::Plan(tail_vc.object().forward());
  const float len = std::sqrt(fwd.x * fwd.x + fwd.y * fwd.y);
  // A vehicle pointing straight up or down has no direction in plan, and dividing by this length
  // would give a meaningless one.
  if (len < 1e-4f) return kInfinity;
  const assists::P2 back = -fwd / len;
  const assists::P2 tail = axle + back * rig.tail_behind_axle;
  float ground = tail_vc.object().position().y;
  // Plan points hold world z in their y, hence tail.y as the third coordinate here and back.y in
  // the ray's direction.
  const eng::Vec3 origin{tail.x, ground + ray_height, tail.y};
  eng::VehicleController* target = rig.target;
  for (const eng::RaycastHit& hit : physics->raycast_all(origin, {back.x, 0.0f, back.y}, range)) {
    eng::Rigidbody* rb = hit.rigidbody.get();
    // The rig's own bodies and the trailer it is backing onto are not obstacles. The first other
    // hit is returned, which counts on the list running from near to far.
    if (rb && (rb == vc.body() || (rig.trailer && rb == rig.trailer->body()) || (target && rb == target->body())))
      continue;
    return hit.distance;
  }
  return kInfinity;
}

void ParkingSensor::on_frame() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  const bool sensor = assists::Setting(world().prefs(), assists::kParkingSensor) == 1;
  const bool gauge = assists::Setting(world().prefs(), assists::kAudioCues) == 1;
  const bool on = vc && vc->active() && vc->gear() < 0 && (sensor || gauge);
  distance_ = on && sensor ? Measure(*vc) : kInfinity;
  // As an audio cue, the coupling gauge: the hitch's distance to the kingpin it backs onto.
  if (on && gauge) {
    assists::LiveRig rig = assists::ReadRig(*vc);
    if (!rig.model.coupled && rig.kingpin_near)
      distance_ = std::min(distance_, std::sqrt((rig.kingpin.x - rig.pose.hitch.x) * (rig.kingpin.x - rig.pose.hitch.x) +
                                                (rig.kingpin.y - rig.pose.hitch.y) * (rig.kingpin.y - rig.pose.hitch.y)));
  }
  interval_ = on ? IntervalFor(distance_) : 0.0f;
  if (interval_ <= 0.0f) {
    // Leaving reverse or moving out of range restarts the count, so time from an earlier approach
    // does not carry over.
    since_ = 0.0f;
    return;
  }
  since_ += world().delta_time();
  // The very first beep sounds at once; later ones wait out the interval, which is compared afresh
  // each frame and so shortens as the gap closes.
  if (beeps_ == 0 || since_ >= interval_) {
    since_ = 0.0f;
    ++beeps_;
    if (eng::AudioSource* s = source.get()) {
      if (SoundManager* sm = SoundManager::instance.get()) s->volume = sm->EffectVolume();
      s->play_one_shot(Beep());
    }
  }
}
