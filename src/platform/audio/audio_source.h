#pragma once
// Audio sources and the listener, as components.
//
// A source plays its clip (play/stop, looping or not) and any number of
// one-shot clips on top. The gain reaching the listener is
//   volume x (mute ? 0 : 1) x ((1 - spatial_blend) + spatial_blend x roll-off)
// where roll-off depends on the distance to the listener:
//   logarithmic: min_distance / max(distance, min_distance), held at its
//                value at max_distance beyond it;
//   linear:      1 up to min_distance, falling to 0 at max_distance.
// Spatial sources are also panned by the listener's right-hand side.
// Headless, sources keep their state and play silently; is_playing() follows
// game time either way.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/world.h"

namespace eng {

enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public Component {
  ENG_COMPONENT(AudioSource)
 public:
  ClipPtr clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate; 0.05..4
  bool mute = false;
  bool loop = false;
  bool play_on_awake = false;
  float spatial_blend = 0.0f;  // 0 flat (2D), 1 fully positional
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  float min_distance = 1.0f;
  float max_distance = 500.0f;

  void on_shown() override;
  void on_hidden() override;

  void play();
  void stop();  // stops the clip and the one-shots
  // Plays `c` once over whatever plays, at volume x volume_scale.
  void play_one_shot(const ClipPtr& c, float volume_scale = 1.0f);
  bool is_playing() const;
  // Seconds into the clip (by game time and pitch).
  float time() const;

  // Roll-off factor at `distance` (without the spatial blend).
  float rolloff_at(float distance) const;

  // For the mixer.
  struct OneShot {
    ClipPtr clip;
    float volume_scale;
    unsigned serial;
  };
  unsigned play_serial() const { return play_serial_; }
  bool wants_playing() const { return playing_; }
  const std::vector<OneShot>& one_shots() const { return one_shots_; }
  void forget_finished_one_shots(double now);

 private:
  bool playing_ = false;
  unsigned play_serial_ = 0;
  unsigned one_shot_serial_ = 0;
  double started_at_ = 0.0;
  std::vector<OneShot> one_shots_;
  std::vector<double> one_shot_ends_;
};

// Where the player hears from; without one the active main camera (tag
// "MainCamera"), any camera, or the world origin serves.
class AudioListener : public Component {
  ENG_COMPONENT(AudioListener)
 public:
  float volume = 1.0f;  // master volume
};

}  // namespace eng
