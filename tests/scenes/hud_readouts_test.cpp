// The driving HUD as a player reads it: the run is started and the truck
// driven by fingers on the real buttons and pedals (through the pointer
// router, refused where a widget is hidden or covered), and the read-outs
// follow what the truck does.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/ui_layout.h"
#include "vehicle/drive_fixture.h"

namespace {

namespace ui = eng::ui;
const eng::Vec2 kScreen{1280, 720};

class HudByTouch : public DriveFixture {
 protected:
  eng::GameObject* Shown(const std::string& name) {
    for (eng::GameObject* root : world.roots())
      if (eng::GameObject* o = Find(*root, name)) return o;
    return nullptr;
  }
  static eng::GameObject* Find(eng::GameObject& o, const std::string& name) {
    if (o.name() == name && o.active_in_hierarchy()) return &o;
    for (eng::GameObject* child : o.children())
      if (eng::GameObject* found = Find(*child, name)) return found;
    return nullptr;
  }
  // A finger down on the widget, held for `seconds`, then lifted.
  void Touch(const std::string& name, float seconds = 0.0f) {
    eng::GameObject* o = Shown(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    ui::TouchPoint at = ui::touch_point(world, kScreen, *o);
    ASSERT_TRUE(at.ok) << name << ": " << at.why;
    router.down(world, kScreen, 0, at.point);
    Frames(1);

    Seconds(seconds);
    router.up(world, kScreen, 0, at.point);
    Frames(1);
  }
  int Speed() const { return std::stoi(ui->speedo_meter->get<ui::Text>()->text); }
  ui::PointerRouter router;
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
