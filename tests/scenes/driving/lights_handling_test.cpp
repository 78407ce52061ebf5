// The truck's lamps as the HUD switches them, in the gameplay scene on the
// real Bullet world: indicators blink in half seconds, the hazard lights
// override them, the headlights step through their beams, the reverse lamps
// follow the gear driven, and a coupled trailer's lamps go along.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cargo/trailer_items.h"
#include "driving/lights_handling.h"
#include "settings/sound_manager.h"
#include "support/drive_fixture.h"

namespace {

using LT = VehicleLightType;

class Lamps : public DriveFixture {
 protected:
  LightsHandling* lights() { return hub->lights_handling.get(); }
  std::vector<VehicleLights>& TruckGroups() {
    Vehicles* cat = Vehicles::instance.get();
    return cat->vehicleInfos[static_cast<std::size_t>(cat->CurrentVehicle())].vehicle_lights;
  }
  static const VehicleLights* Group(const std::vector<VehicleLights>& groups, LT type) {
    for (const auto& g : groups)
      if (g.light_type == type) return &g;
    return nullptr;
  }
  // Lit: every light object active and every lens showing the lit material.
  static bool Lit(const std::vector<VehicleLights>& groups, LT type) {
    const VehicleLights* g = Group(groups, type);
    if (!g || g->lights.empty()) {
      ADD_FAILURE() << "no lamp group " << eng::enum_name(type);
      return false;
    }
    const auto& on = Vehicles::instance->light_materials[static_cast<std::size_t>(type)].light_on_material;
    bool all = true, any = false;
    for (const auto& l : g->lights) {
      all = all && l->active_self();
      any = any || l->active_self();
    }
    for (const auto& r : g->renderers) {
      all = all && r->material() == on;
      any = any || r->material() == on;
    }
    EXPECT_EQ(all, any) << "half lit " << eng::enum_name(type);
    return all;
  }
  bool TruckLit(LT type) { return Lit(TruckGroups(), type); }
  std::string Sprite(ButtonName b) {
    for (const auto& o : ui->onOffButtons)
      if (o.btn_name == b) return o.img->sprite;
    return "?";
  }
  // Runs until `t` seconds after `start` (game time).
  void Until(double start, double t) {
    while (world.time() < start + t) world.frame();
  }
};

// Lit phases every other half second, the first starting half a second after the switch.
TEST_F(Lamps, AnIndicatorBlinksInHalfSecondsAndCountsAsOnWhileDark) {
  Load(3);
  struct Case {
    const char* name;
    void (LightsHandling::*press)();
    LT lamp;
    ButtonName button;
    bool (LightsHandling::*state)() const;
  };
  for (Case c : {Case{"left", &LightsHandling::LeftIndicator, LT::LeftIndicator, ButtonName::LeftIndicator,
                      &LightsHandling::Left_Indicator},
                 Case{"right", &LightsHandling::RightIndicator, LT::RightIndicator, ButtonName::RightIndicator,
                      &LightsHandling::Right_Indicator}}) {
    SCOPED_TRACE(c.name);
    double t0 = world.time();
    (lights()->*c.press)();
    std::string on = std::string(eng::enum_name(c.button)) + "On";
    for (double at : {0.25, 0.75, 1.25, 1.75, 2.25}) {
      Until(t0, at);
      bool lit_phase = static_cast<int>(at / 0.5) % 2 == 1;
      EXPECT_EQ(TruckLit(c.lamp), lit_phase) << "at " << at;
      EXPECT_EQ(Sprite(c.button) == on, lit_phase) << "at " << at;  // the HUD button blinks along
      EXPECT_TRUE((lights()->*c.state)());
    }
    (lights()->*c.press)();  // off: dark within the half second
    EXPECT_FALSE((lights()->*c.state)());
    Until(t0, 2.8);
    EXPECT_FALSE(TruckLit(c.lamp));
    EXPECT_FALSE(Sprite(c.button) == on);
  }
  EXPECT_NE(std::find(SoundManager::instance->requests.begin(), SoundManager::instance->requests.end(),
                      "IndicatorSound 1"),
            SoundManager::instance->requests.end());
}

// The switch states after a sequence of presses, and which lamps blink.
TEST_F(Lamps, SidesAndHazardExcludeEachOther) {
  struct Case {
    const char* name;
    std::vector<std::string> presses;
    bool left, right, alert;
  };
  const std::vector<Case> cases = {
      {"hazard runs both sides", {"Alert"}, true, true, true},
      {"left ends the hazard", {"Alert", "LeftIndicator"}, true, false, false},
      {"right ends the hazard", {"Alert", "RightIndicator"}, false, true, false},
      {"left replaces right", {"RightIndicator", "LeftIndicator"}, true, false, false},
      {"hazard replaces a side", {"LeftIndicator", "Alert"}, true, true, true},
      {"hazard twice is off", {"Alert", "Alert"}, false, false, false},
      {"left twice is off", {"LeftIndicator", "LeftIndicator"}, false, false, false},
  };
  Load(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& p : c.presses) {
      ASSERT_TRUE(lights()->invoke(p));
      Seconds(0.2f);
    }
    EXPECT_EQ(lights()->Left_Indicator(), c.left);
    EXPECT_EQ(lights()->Right_Indicator(), c.right);
    EXPECT_EQ(lights()->Alert_Indicator(), c.alert);
    EXPECT_EQ(Sprite(ButtonName::Indicator), c.alert ? "HazardOn" : "HazardOff");
    // Over the next second each side shown on is lit for a while, the others stay dark;
    // under the hazard both sides are lit together.
    bool left_seen = false, right_seen = false, out_of_step = false;
    for (int i = 0; i < 60; ++i) {
      world.frame();
      bool l = TruckLit(LT::LeftIndicator), r = TruckLit(LT::RightIndicator);
      left_seen |= l;
      right_seen |= r;
      out_of_step |= c.alert && l != r;
    }
    EXPECT_EQ(left_seen, c.left);
    EXPECT_EQ(right_seen, c.right);
    EXPECT_FALSE(out_of_step);
    // Back to all off for the next case.
    if (lights()->Alert_Indicator()) lights()->Alert();
    if (lights()->Left_Indicator()) lights()->LeftIndicator();
    if (lights()->Right_Indicator()) lights()->RightIndicator();
    Seconds(0.6f);
    ASSERT_FALSE(TruckLit(LT::LeftIndicator));
    ASSERT_FALSE(TruckLit(LT::RightIndicator));
  }
}

// Off and on again within half a second: the blink counts from the second switch.
TEST_F(Lamps, SwitchingBackOnRestartsTheBlinkFromThatMoment) {
  Load(3);
  double t0 = world.time();
  lights()->LeftIndicator();
  Until(t0, 0.3);
  lights()->LeftIndicator();
  Until(t0, 0.4);
  double t1 = world.time();
  lights()->LeftIndicator();
  Until(t1, 0.4);  // 0.8 s after the first switch: an old routine would have lit it
  EXPECT_FALSE(TruckLit(LT::LeftIndicator));
  Until(t1, 0.6);
  EXPECT_TRUE(TruckLit(LT::LeftIndicator));
  Until(t1, 1.1);
  EXPECT_FALSE(TruckLit(LT::LeftIndicator));
}

TEST_F(Lamps, HeadlightsStepThroughTheirBeamsWithTheLightBarOnlyWhenFitted) {
  for (bool fitted : {false, true}) {
    SCOPED_TRACE(fitted ? "light bar fitted" : "no light bar");
    Load(3, [fitted](eng::PrefStore&) {
      Vehicles* cat = Vehicles::instance.get();
      cat->CurrentAccessory(cat->CurrentVehicle(), 1, fitted ? 1 : 0);
    });
    const VehicleLights* head = Group(TruckGroups(), LT::HeadLight);
    const VehicleLights* bar = Group(TruckGroups(), LT::TopBarLights);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Step {
      int state;
      const char* sprite;
      float range, angle;
    };
    for (Step s : {Step{1, "HeadLightLow", 30, 50}, Step{2, "HeadLightHigh", 60, 70}, Step{0, "HeadLightOff", 0, 0}}) {
      SCOPED_TRACE(s.state);
      ASSERT_TRUE(lights()->invoke("HeadLights"));
      world.frame();
      EXPECT_EQ(lights()->headlight_state, s.state);
      EXPECT_EQ(TruckLit(LT::HeadLight), s.state != 0);
      EXPECT_EQ(ui->headlight_btn.image->sprite, s.sprite);
      if (s.state != 0)
        for (const auto& l : head->lights) {
          EXPECT_FLOAT_EQ(l->get<eng::Light>()->range, s.range);
          EXPECT_FLOAT_EQ(l->get<eng::Light>()->spot_angle, s.angle);
        }
      for (const auto& l : bar->lights) EXPECT_EQ(l->active_self(), fitted && s.state != 0);
    }
  }
}

TEST_F(Lamps, ReverseLampsLightRollingBackAndGoDarkOnlyDrivingForward) {
  Load(3);
  input->HandBrakeUp();
  Record().set_throttle(-1.0f);
  for (int i = 0; i < 240 && vc->forward_velocity() > -0.5f; ++i) world.frame();
  ASSERT_LT(vc->forward_velocity(), -0.5f);
  world.frame();
  EXPECT_TRUE(TruckLit(LT::ReverseLight));
  Record().set_throttle(0.0f);  // coasting and standing keep them
  Seconds(3.0f);
  EXPECT_TRUE(TruckLit(LT::ReverseLight));
  Record().set_throttle(1.0f);
  for (int i = 0; i < 600 && vc->forward_velocity() <= 0.2f; ++i) world.frame();
  ASSERT_GT(vc->forward_velocity(), 0.2f);
  world.frame();
  EXPECT_FALSE(TruckLit(LT::ReverseLight));
}

// Coupled, the trailer's rear lamps go with the truck's; headlights stay on the truck.
TEST_F(Lamps, ACoupledTrailersRearLampsFollowTheTrucks) {
  Load(3);
  eng::GameObject* t = hub->trailer.get();
  ASSERT_NE(t, nullptr);
  std::vector<VehicleLights>& trailer = t->get<TrailerLights>()->trailer_lights;
  lights()->Alert();
  Seconds(0.75f);
  ASSERT_TRUE(TruckLit(LT::LeftIndicator));
  EXPECT_FALSE(Lit(trailer, LT::LeftIndicator));  // not coupled yet

  eng::GameObject* fifth = Truck()->find_child("CouplingPoint");
  eng::Vec3 offset = fifth->position() - Truck()->forward() * 0.3f - t->find_child("CouplingPoint")->position();
  t->set_position(t->position() + offset);
  for (int i = 0; i < 10 && !hub->is_trailer_attach; ++i) world.frame();
  ASSERT_TRUE(hub->is_trailer_attach);
  lights()->HeadLights();
  bool together = true, trailer_seen = false;
  for (int i = 0; i < 90; ++i) {
    world.frame();
    for (LT side : {LT::LeftIndicator, LT::RightIndicator}) {
      together = together && TruckLit(side) == Lit(trailer, side);
      trailer_seen = trailer_seen || Lit(trailer, side);
    }
  }
  EXPECT_TRUE(together);
  EXPECT_TRUE(trailer_seen);
  EXPECT_TRUE(TruckLit(LT::HeadLight));
}

}  // namespace
