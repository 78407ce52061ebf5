// A test's ear: mixes every frame's audio as the device would (one frame of
// samples at 44.1 kHz), sums the loudness since the last reset and remembers
// which sources were heard, and when first.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace testing_support {

class Ear : public eng::System {
 public:
  void render(eng::World& world) override {
    mixer_.sync(world);
    mixer_.render(buf_.data(), kFrames);
    double s = 0.0;
    for (float x : buf_) s += static_cast<double>(x) * x;
    sum_ += s;
    samples_ += buf_.size();
    if (s <= 0.0) return;
    ++loud_frames_;
    for (eng::AudioSource* a : eng::shown_audio_sources())
      if ((a->wants_playing() || !a->one_shots().empty()) && !a->mute && a->volume > 0.0f)
        heard_.emplace(a->object().name(), world.time());
  }
  double rms() const { return samples_ ? std::sqrt(sum_ / static_cast<double>(samples_)) : 0.0; }
  int loud_frames() const { return loud_frames_; }
  void reset() { sum_ = 0.0, samples_ = 0; }
  std::string heard() const {
    std::string out;
    for (const auto& [who, first] : heard_) out += "  " + who + ", first at " + std::to_string(first) + " s\n";
    return out;
  }

 private:
  static constexpr int kFrames = 735;
  eng::AudioMixer mixer_;
  std::vector<float> buf_ = std::vector<float>(kFrames * 2);
  double sum_ = 0.0;
  std::size_t samples_ = 0;
  int loud_frames_ = 0;
  std::map<std::string, double> heard_;
};

}  // namespace testing_support
