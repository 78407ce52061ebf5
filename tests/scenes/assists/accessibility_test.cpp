// The accessibility options on the gameplay scene as the game builds it:
// each one off changes nothing, on it changes what it promises.
#include <gtest/gtest.h>

#include "assists/accessibility.h"
#include "settings/assist_settings.h"
#include "assists/reversing_guide.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "platform/ui/widgets.h"
#include "support/drive_fixture.h"

namespace {

// Play loads the level with all four options set to the same value and copies what it sees into a
// Seen, so results from two loads can be compared side by side.
class Accessibility : public DriveFixture {
 protected:
  struct Seen {
    eng::Color good, inside;
    float speed_limit_font = 0;
    int cues = 0, rumbles = 0;
  };
  Seen Play(int on) {
    Load(1, [on](eng::PrefStore& p) {
      for (auto key : {assists::kColourBlindPalette, assists::kLargeText, assists::kAudioCues, assists::kRumble})
        p.set_int(key, on);
    });
    Seen s;
    s.good = world.find_component<ReversingGuide>()->good;
    ParkingColor* bay = hub->levels_designing->levels[1].item_info.parking->find("Spot/Marking")->get<ParkingColor>();
    s.inside = bay->mat[1]->color;
    s.speed_limit_font = ui->speed_limit_text->font_size;
    const AccessibilityOptions* a = world.find_component<AccessibilityOptions>();
    // The counter is a running total, so only the difference across the prompt counts; cues from
    // before it do not matter.
    const int cues = a->cues();
    ui->Prompt(PromotType::FreeCam, true);
    // The prompt gets two frames to raise its cue before the count is read again.
    Frames(2);
    s.cues = a->cues() - cues;
    const int rumbles = world.device().rumble_count();
    vc->trailer_handler()->on_auto_coupled.emit();
    // Read straight after the emit with no frame between, so the rumble must start inside the
    // signal's handler to be counted.
    s.rumbles = world.device().rumble_count() - rumbles;

    return s;
  }
};

TEST_F(Accessibility, OptionsRecolourEnlargeSoundAndRumble) {
  Seen off = Play(0);
  Seen on = Play(1);
  // Fetched after the second Play, so the expected colours and scale come from the scene loaded
  // last.
  const AccessibilityOptions* a = world.find_component<AccessibilityOptions>();
  EXPECT_EQ(on.good, a->safe_good);
  EXPECT_NE(off.good, a->safe_good);
  EXPECT_EQ(on.inside, a->safe_inside);
  EXPECT_NE(off.inside, a->safe_inside);
  EXPECT_FLOAT_EQ(on.speed_limit_font, off.speed_limit_font * a->text_scale);
  EXPECT_EQ(off.cues, 0);
  EXPECT_EQ(on.cues, 1);
  EXPECT_EQ(off.rumbles, 0);
  EXPECT_EQ(on.rumbles, 1);
}

}  // namespace
