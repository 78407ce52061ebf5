// The cab in the rain, drawn by the real renderer: drops gather on the
// windscreen, the wiper switch sweeps the blades over it and they clear it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "cameras/camera_control.h"
#include "driving/wipers.h"
#include "gameplay/vehicle_setting.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/packages/sky_weather.h"
#include "support/gameplay_fixture.h"
#include "support/look_shot.h"
#include "vehicle/vehicles.h"

namespace {

class CabRain : public GameplayFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(5);  // a level in the rain
    {
      eng::SdlBackend probe(world, eng::SdlBackendOptions{1280, 720, "cab rain", true});
      if (!probe.ok()) GTEST_SKIP() << "no GL window here: " << probe.error();
    }
    for (auto& d : ui->dialogues)
      if (auto* o = d.dialogue.get()) o->set_active(false);
    eng::SkyWeather* sky = world.find_component<eng::SkyWeather>();
    ASSERT_NE(sky, nullptr);
    Seconds(1.5f);  // the level's weather starts from clear; the rain itself comes later
    sky->SwitchPreset(4);  // steady rain now
    hub->camera_control->DashBoardView();
    Vehicles* cat = Vehicles::instance.get();
    eng::GameObject* wipers = cat->Info(cat->CurrentVehicle())->wiper_animator->object().ref().get();
    blades = wipers->get<WiperBlades>();
    rain = wipers->get_in_children<WindscreenRain>(true);
  }
  // The frames between the pictures run headless (drawing each one on the software renderer is slow).
  testing_support::CapturedFrame Shot(const std::string& name) {
    eng::SdlBackend backend(world, eng::SdlBackendOptions{1280, 720, "cab rain", true});
    return testing_support::TakeShot(backend, name, 1);
  }
  // The share of the windscreen's pixels (above the dashboard, below the roof) that differ between two frames.
  static float Differs(const testing_support::CapturedFrame& a, const testing_support::CapturedFrame& b) {
    int diff = 0, all = 0;
    for (int y = 150; y < 380; y += 2)
      for (int x = 420; x < 1000; x += 2, ++all) {
        eng::Color p = a.at(x, y), q = b.at(x, y);
        diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.12f;
      }
    return static_cast<float>(diff) / static_cast<float>(all);
  }
  WiperBlades* blades = nullptr;
  WindscreenRain* rain = nullptr;
};

TEST_F(CabRain, DropsGatherOnTheWindscreenAndTheWipersSweepThemOff) {
  ASSERT_NE(blades, nullptr) << "the cab has no wiper blades";
  ASSERT_NE(rain, nullptr) << "the windscreen has no rain";
  ASSERT_EQ(blades->blades.size(), 2u);
  Seconds(0.2f);
  ASSERT_NE(rain->sky.get(), nullptr) << "no sky";
  EXPECT_TRUE(rain->is_shown());
  EXPECT_GT(rain->Rain(), 0.0f) << "preset " << rain->sky->active_preset();
  const auto dry = Shot("cab_rain_dry");
  EXPECT_LT(rain->wetness, 0.1f);
  Seconds(10.0f);
  EXPECT_GT(rain->wetness, 0.8f) << "ten seconds of rain";
  const auto wet = Shot("cab_rain_wet");
  EXPECT_GT(Differs(dry, wet), 0.05f) << "no drops on the windscreen in the picture";

  // The HUD's wiper switch: the blades rise over the glass and wipe it.
  ui->WiperHandling();
  const float rest = blades->blades[0]->local_euler().z;
  Seconds(0.6f);
  EXPECT_GT(blades->lift(), 0.8f);
  EXPECT_GT(std::abs(blades->blades[0]->local_euler().z - rest), 60.0f) << "the blades did not sweep";
  const auto sweeping = Shot("cab_rain_sweep");
  EXPECT_GT(Differs(wet, sweeping), 0.01f) << "no blade across the picture";
  Seconds(3.0f);
  EXPECT_LT(rain->wetness, 0.5f) << "the wipers leave the glass clear";
  ui->WiperHandling();
  Seconds(2.0f);
  EXPECT_FALSE(blades->running()) << "switched off, they park";
  EXPECT_NEAR(blades->blades[0]->local_euler().z, rest, 0.5f);
}

}  // namespace
