#pragma once
// Audio clips: mono float samples at a sample rate. Clips are shared and
// immutable once made; sources hold them by shared pointer.
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  std::vector<float> samples;  // mono, -1..1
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
