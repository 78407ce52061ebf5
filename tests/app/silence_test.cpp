// Volume 0 is silence: a career level driven by the autopilot, through AI
// traffic, with the effects and music volumes at 0 in the store, mixed as the
// window's audio device would hear it, writes not one sample above zero.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/bench_run.h"
#include "support/temp_folder.h"
#include "platform/audio/audio_mixer.h"

namespace {

// Mixes every frame's audio as the device would (one frame of samples at 44.1 kHz) and
// remembers which sources were heard.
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
  std::map<std::string, double> heard_;  // each source heard, and when first
};

double RunLevelOne(const testing_support::TempFolder& dir, float sound, float music, double seconds, Ear& ear) {
  app::GameRun run(dir.path(), "prefs", 4000);  // a 4 GB device: traffic on the roads
  auto& prefs = run.world.prefs();
  prefs.set_float("SoundVolume", sound);
  prefs.set_float("MusicVolume", music);
  run.world.add_system(&ear);
  run.drive(1, seconds, nullptr);
  run.world.remove_system(&ear);
  return ear.rms();
}

TEST(Silence, VolumeZeroIsSilenceFromTheFirstSampleThroughTraffic) {
  testing_support::TempFolder loud_dir("sound-on");
  Ear loud;
  RunLevelOne(loud_dir, 0.5f, 0.3f, 40.0, loud);
  ASSERT_GT(loud.rms(), 0.0) << "the ear hears nothing even at the usual volumes";

  testing_support::TempFolder quiet_dir("sound-off");
  Ear quiet;
  RunLevelOne(quiet_dir, 0.0f, 0.0f, 600.0, quiet);
  EXPECT_EQ(quiet.loud_frames(), 0) << "RMS " << quiet.rms() << " of full scale; heard:\n" << quiet.heard();
}

}  // namespace
