// The game's sounds, synthesised at start-up: simple oscillators, noise and
// envelopes. Deterministic (fixed noise seed), so tests can rely on them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/audio/audio_clip.h"

namespace eng {

namespace {

// A clip as it is made: float samples, quantised once it is done.
struct FloatClip {
  std::string name;
  int sample_rate = 44100;
  std::vector<float> samples;
};

constexpr int kRate = 44100;
constexpr float kTau = 6.28318531f;

// A xorshift generator scaled to -1..1. The state must not be zero, since zero would only ever
// yield zero again. Each new Noise starts from the same seed and so repeats the same sequence.
struct Noise {
  std::uint32_t s = 0x12345678u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

std::vector<float> silence(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// Here and in saw() the phase counts whole cycles, not radians, and must not be negative, because
// fmod keeps the sign and the wave would lose its shape.
float square(float phase) { return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f; }
float saw(float phase) { return 2.0f * std::fmod(phase, 1.0f) - 1.0f; }

// Attack-decay envelope over [0, len).
float env(float t, float len, float attack = 0.005f, float release = 0.05f) {
  // The attack is tested first, so it wins where a short sound makes the two ramps overlap.
  // Between the ramps the level holds at 1; with len 0.7 and release 0.05, t = 0.675 gives 0.5.
  if (t < attack) return t / attack;
  if (t > len - release) return std::max(0.0f, (len - t) / release);
  return 1.0f;
}

// Adds a tone of `freq` Hz from `start` for `len` seconds.
void tone(std::vector<float>& out, float start, float len, float freq, float amp, bool soft = true) {
  auto i0 = static_cast<std::size_t>(start * kRate);
  auto n = static_cast<std::size_t>(len * kRate);
  // Samples are added, so tones can be layered into chords, and whatever would run past the end of
  // the buffer is cut off.
  for (std::size_t i = 0; i < n && i0 + i < out.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    float ph = freq * t;
    float v = soft ? std::sin(kTau * ph) * 0.7f + 0.3f * std::sin(kTau * ph * 2.0f) : square(ph) * 0.5f;
    // The release shrinks with short notes so that it doesn't swallow them: a 0.08 s note fades
    // over 0.032 s, one of 0.25 s or longer over 0.1 s.
    out[i0 + i] += amp * v * env(t, len, 0.01f, std::min(0.1f, len * 0.4f));
  }
}

FloatClip make(const std::string& name, std::vector<float> s) {
  FloatClip c;
  c.name = name;
  c.sample_rate = kRate;
  // Keep headroom: no clip peaks above 0.9.
  float peak = 0.0f;
  // Only loud clips are scaled, and as a whole, so their shape survives: a peak of 1.2 multiplies
  // every sample by 0.75. Quiet clips keep their level.
  for (float x : s) peak = std::max(peak, std::fabs(x));
  if (peak > 0.9f)
    for (float& x : s) x *= 0.9f / peak;
  c.samples = std::move(s);
  return c;
}

// A loop of whole periods of a low rumble so that it repeats without a seam.
FloatClip engine() {
  const float base = 55.0f;  // Hz at pitch 1
  // Must stay a multiple of 4, because the slowest part below runs at a quarter of the base
  // frequency: 44 periods hold 11 of its cycles. The length, 44 * 44100 / 55 = 35280 samples, is
  // also whole, so the last sample leads straight into the first.
  const int periods = 44;    // 0.8 s
  auto n = static_cast<std::size_t>(periods * kRate / base);
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) {
    float ph = static_cast<float>(i) * base / kRate;
    float v = 0.45f * saw(ph) + 0.3f * std::sin(kTau * ph * 2.0f) + 0.15f * square(ph * 0.5f) +
              0.1f * std::sin(kTau * ph * 3.0f + std::sin(kTau * ph * 0.25f));
    s[i] = 0.5f * v;
  }
  return make("engine", std::move(s));
}

FloatClip horn() {
  auto s = silence(0.7f);
  tone(s, 0.0f, 0.7f, 311.0f, 0.35f, false);
  tone(s, 0.0f, 0.7f, 392.0f, 0.3f, false);
  return make("horn", std::move(s));
}

FloatClip traffic_horn() {
  auto s = silence(0.4f);
  tone(s, 0.0f, 0.4f, 440.0f, 0.35f, false);
  tone(s, 0.0f, 0.4f, 554.0f, 0.25f, false);
  return make("traffic_horn", std::move(s));
}

FloatClip click() {
  auto s = silence(0.05f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    // The decay alone ends the sound: after 0.05 s it is down to e^-6, about 0.25 % of its start,
    // so no envelope is needed.
    s[i] = 0.6f * std::sin(kTau * 1800.0f * t) * std::exp(-t * 120.0f);
  }
  return make("click", std::move(s));
}

// One tick and one tock per 0.8 s cycle; played as a loop.
FloatClip indicator() {
  auto s = silence(0.8f);
  for (int k = 0; k < 2; ++k) {
    auto i0 = static_cast<std::size_t>(k * 0.4f * kRate);
    float f = k == 0 ? 2400.0f : 1900.0f;
    // 1500 samples are 34 ms, by which time the decay has silenced the tick. There is no bounds
    // check, so both bursts must fit: the second starts at 17640 and ends well inside the 35280
    // samples.
    for (std::size_t i = 0; i < 1500; ++i) {
      float t = static_cast<float>(i) / kRate;
      s[i0 + i] += 0.5f * std::sin(kTau * f * t) * std::exp(-t * 300.0f);
    }
  }
  return make("indicator", std::move(s));
}

FloatClip hiss(const std::string& name, float len, float amp, float decay, float lowpass) {
  auto s = silence(len);
  Noise n;
  float y = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    // One-pole low-pass: y moves by this fraction towards each new noise value. At 1 the noise
    // passes unchanged; near 0 only a deep and much quieter rumble is left, so low settings need a
    // larger amp.
    y += lowpass * (n.next() - y);
    // With decay 0 the level holds for the whole length, and the envelope still brings both ends
    // to zero.
    s[i] = amp * y * std::exp(-t * decay) * env(t, len, 0.01f, 0.05f);
  }
  return make(name, std::move(s));
}

FloatClip collision() {
  auto c = hiss("collision", 0.6f, 0.9f, 7.0f, 0.25f);
  // Takes the finished noise burst and adds a 60 Hz thump; make() then runs a second time because
  // the sum may exceed the peak limit again.
  std::vector<float> s = std::move(c.samples);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    s[i] += 0.7f * std::sin(kTau * 60.0f * t) * std::exp(-t * 9.0f);
  }
  return make("collision", std::move(s));
}

FloatClip engine_start() {
  auto s = silence(1.2f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    // Up to 0.6 s f swings between 8 and 28 six times a second; from there it falls from 80
    // towards 55, the base frequency of the engine loop.
    float f = t < 0.6f ? 18.0f + 10.0f * std::sin(kTau * 6.0f * t) : 55.0f + 25.0f * std::exp(-(t - 0.6f) * 5.0f);
    float ph = f * t;
    s[i] = 0.4f * saw(ph) * env(t, 1.2f, 0.02f, 0.2f);
  }
  return make("engine_start", std::move(s));
}

// Each note is a pair of frequency in Hz and length in beats, with beat in seconds. The "purchase"
// notes add up to 5 beats of 0.08 s, which with the 0.2 s tail makes 0.6 s.
FloatClip melody(const std::string& name, const std::vector<std::pair<float, float>>& notes, float beat, float amp) {
  float total = 0;
  for (auto& n : notes) total += n.second * beat;
  auto s = silence(total + 0.2f);
  float t = 0;
  for (auto& n : notes) {
    // A frequency of zero is a rest: time moves on but nothing is added.
    if (n.first > 0) tone(s, t, n.second * beat, n.first, amp);
    t += n.second * beat;
  }
  return make(name, std::move(s));
}

// Notes by semitone above A3 (220 Hz).
float note(int semis) { return 220.0f * std::pow(2.0f, static_cast<float>(semis) / 12.0f); }

// A music loop: a bass line and a chord pad over a progression, exactly
// `bars` bars long so that it loops cleanly.
FloatClip music(const std::string& name, const std::vector<int>& roots, float bpm, bool bright) {
  float beat = 60.0f / bpm;
  float bar = beat * 4;
  // One bar of four beats per root: at 100 bpm a bar lasts 2.4 s, so four roots give 9.6 s. The
  // notes below are all a little shorter than their slots, so none is cut at the loop point.
  auto total = static_cast<std::size_t>(bar * static_cast<float>(roots.size()) * kRate);
  std::vector<float> s(total, 0.0f);
  for (std::size_t b = 0; b < roots.size(); ++b) {
    int r = roots[b];
    float t0 = bar * static_cast<float>(b);
    for (int k = 0; k < 4; ++k) tone(s, t0 + beat * static_cast<float>(k), beat * 0.9f, note(r - 12), 0.22f);
    int third = bright ? 4 : 3;
    for (int iv : {0, third, 7}) tone(s, t0, bar * 0.98f, note(r + iv), 0.07f);
    for (int k = 0; k < 8; ++k) {
      static const int arp[] = {0, 7, 12, 7, 4, 7, 12, 16};
      // The 4 and 16 in the table stand for the third and the third an octave up; they become 3
      // and 15 when the chord is minor.
      int iv = arp[k] == 4 ? third : (arp[k] == 16 ? 12 + third : arp[k]);
      tone(s, t0 + beat * 0.5f * static_cast<float>(k), beat * 0.45f, note(r + 12 + iv), bright ? 0.06f : 0.04f);
    }
  }
  return make(name, std::move(s));
}

// An unknown name gives a clip without samples, which builtin_clip() turns into null. A name added
// here must also go into builtin_clip_names().
FloatClip build(const std::string& name) {
  if (name == "engine") return engine();
  if (name == "horn") return horn();
  if (name == "traffic_horn") return traffic_horn();
  if (name == "click") return click();
  if (name == "indicator") return indicator();
  if (name == "brake") return hiss("brake", 0.9f, 0.5f, 2.5f, 0.6f);
  if (name == "collision") return collision();
  if (name == "engine_start") return engine_start();
  if (name == "gear_shift") return hiss("gear_shift", 0.15f, 0.5f, 20.0f, 0.4f);
  if (name == "trailer_attach") {
    auto c = collision();
    // collision() has set its own name, so it is replaced; the first half of the samples, 0.3 s,
    // is kept.
    c.name = name;
    c.samples.resize(c.samples.size() / 2);
    return c;
  }
  if (name == "purchase") return melody(name, {{note(12), 1}, {note(16), 1}, {note(19), 1}, {note(24), 2}}, 0.08f, 0.3f);
  if (name == "level_complete")
    return melody(name, {{note(3), 1}, {note(7), 1}, {note(10), 1}, {note(15), 2}, {note(10), 1}, {note(15), 4}}, 0.14f,
                  0.3f);
  if (name == "level_fail")
    return melody(name, {{note(7), 2}, {note(6), 2}, {note(5), 2}, {note(4), 6}}, 0.18f, 0.3f);
  // Weather ambience: long noise loops, low-passed from a deep wind to a bright rain.
  if (name == "ambience_wind") return hiss(name, 4.0f, 0.5f, 0.0f, 0.01f);
  if (name == "ambience_rain") return hiss(name, 4.0f, 0.35f, 0.0f, 0.7f);
  if (name == "ambience_day") return hiss(name, 4.0f, 0.15f, 0.0f, 0.2f);
  if (name == "ambience_traffic") return hiss(name, 4.0f, 1.2f, 0.0f, 0.004f);
  if (name == "music_menu") return music(name, {3, 10, 0, 8}, 100.0f, true);
  if (name == "music_gameplay") return music(name, {0, 5, 7, 3}, 118.0f, false);
  return {};
}

}  // namespace

std::vector<std::string> builtin_clip_names() {
  return {"engine",   "horn",          "click",          "indicator",       "brake",
          "collision", "engine_start", "trailer_attach", "purchase",        "gear_shift",
          "traffic_horn", "level_complete", "level_fail", "music_menu", "music_gameplay",
          "ambience_wind", "ambience_rain", "ambience_day", "ambience_traffic"};
}

ClipPtr builtin_clip(const std::string& name) {
  static std::mutex mu;
  static std::map<std::string, ClipPtr> cache;
  // Held while the clip is built, so two threads asking for the same name get one shared clip; the
  // second waits for the first.
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  FloatClip f = build(name);
  // Unknown names are not cached, so the map holds only real clips.
  if (f.samples.empty()) return nullptr;
  AudioClip c;
  c.name = f.name;
  c.sample_rate = f.sample_rate;
  c.samples.reserve(f.samples.size());
  for (float x : f.samples) c.samples.push_back(AudioClip::quantise(x));
  auto p = std::make_shared<const AudioClip>(std::move(c));
  cache[name] = p;
  return p;
}

}  // namespace eng
