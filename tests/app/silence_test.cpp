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
#include "support/ear.h"

namespace {

using testing_support::Ear;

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
