#pragma once
// Mixes the shown audio sources of a world into interleaved stereo floats.
//
// The main thread calls sync() once a frame (the AudioSystem does it in the
// render step): voices follow their sources' clip, play/stop, volume, mute,
// pitch and position relative to the listener. render() may run on the
// audio device's thread; it only touches the voice table, under a lock.
// Gains glide over one render block so changes do not click.
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/audio/audio_source.h"

namespace eng {

class AudioMixer {
 public:
  explicit AudioMixer(int sample_rate = 44100) : rate_(sample_rate) {}

  void sync(World& world);
  // Writes `frames` stereo frames (L, R) to `out`, replacing its contents.
  void render(float* out, int frames);
  void clear();

  int sample_rate() const { return rate_; }
  std::size_t voice_count() const;
  void set_master_volume(float v) { master_ = v < 0 ? 0 : v; }

  // Left and right gains for `source` heard by a listener at `listener`
  // (world-to-listener matrix); exposed for tests and the debugger.
  static void gains(const AudioSource& source, Vec3 source_pos, const Mat4& listener, float master, float& left,
                    float& right);

 private:
  struct Voice {
    SlotId source;
    unsigned serial = 0;
    bool one_shot = false;
    ClipPtr clip;
    double cursor = 0.0;  // in clip samples
    float pitch = 1.0f;
    bool loop = false;
    float gain_l = 0, gain_r = 0;
    float target_l = 0, target_r = 0;
    bool seen = false;
    bool done = false;
  };
  Voice* find(SlotId source, unsigned serial, bool one_shot);

  int rate_;
  float master_ = 1.0f;
  mutable std::mutex mu_;
  std::vector<Voice> voices_;
};

// Plugs a mixer into the world's frame.
class AudioSystem : public System {
 public:
  explicit AudioSystem(AudioMixer& mixer) : mixer_(mixer) {}
  void render(World& world) override { mixer_.sync(world); }

 private:
  AudioMixer& mixer_;
};

// Every audio source now shown, in the order they were shown.
std::vector<AudioSource*> shown_audio_sources();

}  // namespace eng
