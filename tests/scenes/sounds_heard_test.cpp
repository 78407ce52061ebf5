// Sounds as a player hears them: the running level mixed as the audio device
// would mix it, with fingers on the real horn button and the pause card's
// sound slider (through the pointer router).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ear.h"
#include "support/finger.h"
#include "support/drive_fixture.h"

namespace {

using testing_support::Ear;

class SoundsHeard : public DriveFixture {
 protected:
  void TearDown() override { world.remove_system(&ear); }
  void Touch(const std::string& name, float seconds = 0.0f, float x = -1.0f) { finger.Touch(name, seconds, x); }
  // How loud the level is over `seconds`, from a tap on the horn or without one.
  double Loudness(float seconds, bool horn) {
    if (horn) Touch("HornButton");
    ear.reset();
    Seconds(seconds);
    return ear.rms();
  }
  Ear ear;
  Finger finger{world};
};

TEST_F(SoundsHeard, TheHornIsHeardUntilTheSoundSliderIsDownToZero) {
  Load(2);
  OnOpenRoad();
  world.add_system(&ear);
  Touch("StartGameButton");
  Touch("EngnieStartButton");
  Seconds(2.0f);
  ASSERT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI));

  const double idle = Loudness(0.5f, false);
  EXPECT_GT(idle, 0.0) << "the engine and the level's ambience are heard";
  const double honking = Loudness(0.5f, true);
  EXPECT_GT(honking, idle * 1.2) << "the horn adds to what is heard (idle " << idle << ")";

  // The pause card's sound slider, dragged to its left end, takes the effects away.
  Touch("PauseButton");
  ASSERT_TRUE(ui->IsDialogueShown(DialogueType::Pause));
  Touch("SoundSlider", 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(world.prefs().get_float("SoundVolume"), 0.0f);
  Touch("ResumeButton");
  Seconds(0.5f);
  const double quiet_idle = Loudness(0.5f, false);
  const double quiet_honk = Loudness(0.5f, true);
  // Music and ambience go on; what the horn adds to them is gone.
  EXPECT_LT(quiet_honk - quiet_idle, (honking - idle) * 0.1)
      << "the horn is still heard with the sound at 0 (" << quiet_idle << " idle, " << quiet_honk << " with the horn; "
      << idle << " and " << honking << " before)";
}

}  // namespace
