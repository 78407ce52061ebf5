/*
 * Keeps the play state of a source by game time, apart from the mixer that makes the sound. play()
 * and play_one_shot() only record serials and times, which the mixer reads to start its voices.
 * Showing a source enters it in the mixer's list; hiding it stops it and takes it out.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

namespace eng {

void register_shown_source(AudioSource* s, bool shown);  // audio_mixer.cpp

void AudioSource::on_shown() {
  register_shown_source(this, true);
  if (play_on_awake && clip) play();
}

void AudioSource::on_hidden() {
  stop();
  register_shown_source(this, false);
}

void AudioSource::play() {
  playing_ = true;
  ++play_serial_;
  started_at_ = world().time();
}

void AudioSource::stop() {
  playing_ = false;
  one_shots_.clear();
  one_shot_ends_.clear();
}

void AudioSource::play_one_shot(const ClipPtr& c, float volume_scale) {
  if (!c || c->samples.empty()) return;
  double now = world().time();
  forget_finished_one_shots(now);
  one_shots_.push_back({c, std::max(0.0f, volume_scale), ++one_shot_serial_});
  // A 2 s clip at pitch 0.5 ends 4 s from now; the pitch at this moment decides, not later
  // changes.
  one_shot_ends_.push_back(now + c->length() / std::clamp(pitch, 0.05f, 4.0f));
}

void AudioSource::forget_finished_one_shots(double now) {
  for (std::size_t i = 0; i < one_shots_.size();) {
    if (one_shot_ends_[i] <= now) {
      // Both lists share one index, so they are erased together, and i stays put because the next
      // entry moves into its place.
      one_shots_.erase(one_shots_.begin() + static_cast<long>(i));
      one_shot_ends_.erase(one_shot_ends_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

float AudioSource::time() const {
  if (!playing_ || !clip || clip->samples.empty()) return 0.0f;
  float t = static_cast<float>(world().time() - started_at_) * std::clamp(pitch, 0.05f, 4.0f);
  if (loop) return std::fmod(t, clip->length());
  return std::min(t, clip->length());
}

bool AudioSource::is_playing() const {
  if (!playing_ || !clip || clip->samples.empty() || !is_shown()) return false;
  if (loop) return true;
  return static_cast<float>(world().time() - started_at_) * std::clamp(pitch, 0.05f, 4.0f) < clip->length();
}

float AudioSource::rolloff_at(float distance) const {
  float lo = std::max(0.01f, min_distance);
  float hi = std::max(lo, max_distance);
  float d = std::max(0.0f, distance);
  if (rolloff == AudioRolloff::Linear) {
    if (d <= lo) return 1.0f;
    if (d >= hi || hi <= lo) return 0.0f;
    return (hi - d) / (hi - lo);
  }
  // Beyond hi the value holds: with distances 1 and 500, 4 gives 0.25 and 1000 gives 0.002.
  d = std::min(d, hi);
  return d <= lo ? 1.0f : lo / d;
}

}  // namespace eng
