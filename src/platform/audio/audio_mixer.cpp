/*
 * Turns the shown audio sources into a table of voices and mixes those voices into stereo blocks.
 * Sources enter and leave a global registry; sync() walks it, works out gains against the listener
 * and creates, updates or drops voices, and render() then advances each voice's cursor and adds
 * its samples to the output. The voice table is guarded by mu_ but the registry is not, so
 * registering sources and calling sync() belong on one thread.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
std::vector<Ref<AudioSource>>& registry() {
  static std::vector<Ref<AudioSource>> list;
  return list;
}

Mat4 listener_matrix(World& world, float& master) {
  master = 1.0f;
  if (auto* l = world.find_component<AudioListener>(); l && l->enabled()) {
    master = l->volume;
    return l->object().world_to_local();
  }
  if (GameObject* cam = world.find_with_tag("MainCamera")) return cam->world_to_local();
  return Mat4(1.0f);
}
}  // namespace

void register_shown_source(AudioSource* s, bool shown) {
  auto& reg = registry();
  Ref<AudioSource> ref(s);
  // Removing the source first keeps it in the list at most once, so showing it again moves it to
  // the end; dead references are swept in the same pass.
  reg.erase(std::remove_if(reg.begin(), reg.end(), [&](const Ref<AudioSource>& r) { return r == ref || !r; }),
            reg.end());
  if (shown) reg.push_back(ref);
}

std::vector<AudioSource*> shown_audio_sources() {
  std::vector<AudioSource*> out;
  for (auto& r : registry())
    if (AudioSource* s = r.get(); s && s->is_shown()) out.push_back(s);
  return out;
}

void AudioMixer::gains(const AudioSource& s, Vec3 pos, const Mat4& listener, float master, float& left,
                       float& right) {
  float g = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * master;
  float blend = std::clamp(s.spatial_blend, 0.0f, 1.0f);
  float pan = 0.0f;
  if (blend > 0.0f) {
    Vec3 local = Vec3(listener * Vec4(pos, 1.0f));
    float d = glm::length(local);
    g *= (1.0f - blend) + blend * s.rolloff_at(d);
    // At the listener's own position there is no direction to divide by, so the pan stays centred.
    if (d > 1e-4f) pan = blend * std::clamp(local.x / d, -1.0f, 1.0f);
  }
  // Equal-power pan; centred sources get 0.707 in each ear, so scale to 1.
  float a = (pan + 1.0f) * 0.25f * 3.14159265f;
  left = g * std::cos(a) * 1.41421356f;
  right = g * std::sin(a) * 1.41421356f;
  // The cap holds the nearer ear at g, so panning only quietens the farther one: pan 0.5 gives
  // 0.54 g on the left and 1.31 g, cut to g, on the right.
  left = std::min(left, g);
  right = std::min(right, g);
}

// The caller must hold mu_, and the pointer is good only until voices_ next grows or shrinks.
AudioMixer::Voice* AudioMixer::find(SlotId source, unsigned serial, bool one_shot) {
  for (auto& v : voices_)
    if (v.source == source && v.serial == serial && v.one_shot == one_shot) return &v;
  return nullptr;
}

void AudioMixer::sync(World& world) {
  float master = 1.0f;
  Mat4 listener = listener_matrix(world, master);
  master *= master_;
  std::lock_guard<std::mutex> lock(mu_);
  // Voices start unmarked; bring() marks those still wanted, and the erase at the end removes the
  // rest.
  for (auto& v : voices_) v.seen = false;
  for (AudioSource* s : shown_audio_sources()) {
    float l = 0, r = 0;
    gains(*s, s->object().position(), listener, master, l, r);
    float pitch = std::clamp(s->pitch, 0.05f, 4.0f);
    auto bring = [&](const ClipPtr& clip, unsigned serial, bool one_shot, bool loop, float scale) {
      // render() wraps the cursor by the clip's length, so an empty clip must not become a voice.
      if (!clip || clip->samples.empty()) return;
      Voice* v = find(s->slot_id(), serial, one_shot);
      if (!v) {
        Voice nv;
        nv.source = s->slot_id();
        nv.serial = serial;
        nv.one_shot = one_shot;
        nv.clip = clip;
        // A new voice starts at its target gain, so the opening of a sound is not faded in.
        nv.gain_l = l * scale;
        nv.gain_r = r * scale;
        voices_.push_back(nv);
        v = &voices_.back();
      } else if (v->clip != clip) {
        v->clip = clip;  // a clip swapped while playing starts from its top
        v->cursor = 0.0;
      }
      v->seen = true;
      v->loop = loop;
      // Clip samples per output frame: a 22050 Hz clip at pitch 1 in a 44100 Hz mix steps by 0.5.
      v->pitch = pitch * static_cast<float>(clip->sample_rate) / static_cast<float>(rate_);
      v->target_l = l * scale;
      v->target_r = r * scale;
    };
    if (s->wants_playing()) bring(s->clip, s->play_serial(), false, s->loop, 1.0f);
    s->forget_finished_one_shots(world.time());
    for (auto& o : s->one_shots()) bring(o.clip, o.serial, true, false, o.volume_scale);
  }
  // Voices whose source stopped, hid or finished are dropped; a finished
  // non-looping voice stays done until the source plays again.
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.seen; }),
                voices_.end());
}

void AudioMixer::render(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  float inv = 1.0f / static_cast<float>(frames);
  for (auto& v : voices_) {
    if (v.done || !v.clip) continue;
    const auto& smp = v.clip->samples;
    const double n = static_cast<double>(smp.size());
    float dl = (v.target_l - v.gain_l) * inv, dr = (v.target_r - v.gain_r) * inv;
    float gl = v.gain_l, gr = v.gain_r;
    for (int i = 0; i < frames; ++i) {
      if (v.cursor >= n) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        // Keeps the fraction past the end, so the loop stays in time: with 100 samples, 100.5
        // becomes 0.5.
        v.cursor = std::fmod(v.cursor, n);
      }
      auto i0 = static_cast<std::size_t>(v.cursor);
      std::size_t i1 = i0 + 1 < smp.size() ? i0 + 1 : (v.loop ? 0 : i0);
      float t = static_cast<float>(v.cursor - static_cast<double>(i0));
      const float a = v.clip->sample(i0), b = v.clip->sample(i1);
      float x = a + (b - a) * t;
      gl += dl;
      gr += dr;
      out[2 * i] += x * gl;
      out[2 * i + 1] += x * gr;
      v.cursor += v.pitch;
    }
    // Lands exactly on the target, dropping the rounding error of the many small steps.
    v.gain_l = v.target_l;
    v.gain_r = v.target_r;
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::clear() {
  std::lock_guard<std::mutex> lock(mu_);
  voices_.clear();
}

std::size_t AudioMixer::voice_count() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::size_t n = 0;
  for (auto& v : voices_) n += v.done ? 0 : 1;
  return n;
}

}  // namespace eng
