// The driving HUD as a player reads it: the run is started and the truck
// driven by fingers on the real buttons and pedals (through the pointer
// router, refused where a widget is hidden or covered), and the read-outs
// follow what the truck does.
#include <gtest/gtest.h>

#include <string>

#include "support/finger.h"
#include "support/drive_fixture.h"

namespace {

class HudByTouch : public DriveFixture {
 protected:
  void Touch(const std::string& name, float seconds = 0.0f) { finger.Touch(name, seconds); }
  int Speed() const { return std::stoi(ui->speedo_meter->get<eng::ui::Text>()->text); }
  Finger finger{world};
};

TEST_F(HudByTouch, TheSpeedFuelAndLimitReadOutsFollowThePedalsAndTheSign) {
  Load(2);
  OnOpenRoad();
  Touch("StartGameButton");
  Touch("EngnieStartButton");
  Seconds(1.1f);
  ASSERT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI));
  Seconds(0.5f);
  EXPECT_EQ(Speed(), 0) << "standing at the start";
  const float fuel = ui->gp_fuel_bar->fill_amount;

  Touch("ThrottlePedal", 3.0f);
  const int driving = Speed();
  EXPECT_GE(driving, 5) << "three seconds on the throttle";
  EXPECT_LT(ui->gp_fuel_bar->fill_amount, fuel) << "the fuel gauge drops as the engine works";

  Touch("BrakePedal", 4.0f);
  EXPECT_LT(Speed(), driving / 2) << "the brake slows the figure down";

  // The limit sign's arrows step the limit the truck keeps to, and the sign shows it.
  const std::string limit = ui->speed_limit_text->text;
  Touch("SpeedLimitUpButton");
  EXPECT_GT(std::stoi(ui->speed_limit_text->text), std::stoi(limit));
  Touch("SpeedLimitDownButton");
  EXPECT_EQ(ui->speed_limit_text->text, limit);

  // The dial toggles the figure off and back on; the dial itself stays to be tapped again.
  ASSERT_TRUE(ui->speedo_meter->active_in_hierarchy());
  Touch("SpeedoMeterButton");
  EXPECT_FALSE(ui->speedo_meter->active_in_hierarchy());
  Touch("SpeedoMeterButton");
  EXPECT_TRUE(ui->speedo_meter->active_in_hierarchy());
}

}  // namespace
