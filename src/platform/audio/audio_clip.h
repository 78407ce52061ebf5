#pragma once
// Audio clips: mono 16-bit samples at a sample rate (a phone's sounds, at half the memory of
// floats). Clips are shared and immutable once made; sources hold them by shared pointer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  std::vector<std::int16_t> samples;  // mono, full scale 32767
  float sample(std::size_t i) const { return static_cast<float>(samples[i]) * (1.0f / 32767.0f); }
  // A sample of -1..1 as stored (clamped).
  static std::int16_t quantise(float x) {
    x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return static_cast<std::int16_t>(x * 32767.0f + (x < 0.0f ? -0.5f : 0.5f));
  }
  float length() const {
    return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate) : 0.0f;
  }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// The clips the game uses, synthesised so that no sound files are needed.
// Names: "engine" (a seamless hum loop; follow revs with the source's pitch),
// "horn", "click", "indicator", "brake", "collision", "engine_start",
// "trailer_attach", "purchase", "gear_shift", "traffic_horn", "level_complete",
// "level_fail", "music_menu", "music_gameplay" (both loops).
// Unknown names give null. Clips are made once, at the first request.
ClipPtr builtin_clip(const std::string& name);
std::vector<std::string> builtin_clip_names();

}  // namespace eng
