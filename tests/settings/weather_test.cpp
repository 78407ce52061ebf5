// Each weather type's time of day, fog, clouds and the preset that follows after its delay.
#include <gtest/gtest.h>

#include "platform/packages/sky_weather.h"
#include "settings/weather_controller.h"

namespace {

struct Sky : ::testing::Test {
  eng::World world;
  eng::SkyWeather* sky = world.create("Sky")->add<eng::SkyWeather>();
  WeatherController* weather = world.create("WeatherMaker")->add<WeatherController>();
  void SetUp() override {
    weather->sky = sky;
    sky->hour = 3.0f;
    sky->running = false;
    sky->SwitchPreset(5);  // something else than every preset the table names
    world.frame();
  }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
};

struct Row {
  WeatherType type;
  float hour;
  bool running;
  int preset;
  float delay;
  bool fog, clouds;
};

class WeatherTable : public Sky, public ::testing::WithParamInterface<Row> {};

TEST_P(WeatherTable, SetsTheHourFogAndCloudsAtOnceAndThePresetAfterItsDelay) {
  const Row& r = GetParam();
  weather->WeatherUpdate(r.type);
  EXPECT_FLOAT_EQ(sky->hour, r.hour);
  EXPECT_EQ(sky->running, r.running);
  EXPECT_EQ(sky->dense_fog, r.fog);
  EXPECT_EQ(sky->clouds_rendered, r.clouds);
  EXPECT_EQ(weather->current_weather_type, r.type);
  EXPECT_EQ(sky->active_preset(), 5);
  RunFor(1.05);
  EXPECT_EQ(sky->active_preset(), 0);
  RunFor(r.delay - 0.2);
  EXPECT_EQ(sky->active_preset(), 0);
  RunFor(0.3);
  EXPECT_EQ(sky->active_preset(), r.preset);
}

INSTANTIATE_TEST_SUITE_P(
    Types, WeatherTable,
    ::testing::Values(Row{WeatherType::Sunny, 12, true, 0, 2, false, false},
                      Row{WeatherType::SunnyWithClouds, 13, true, 2, 2, false, true},
                      Row{WeatherType::Night, 17, true, 0, 2, false, false},
                      Row{WeatherType::SunWithFog, 10, true, 2, 2, true, false},
                      Row{WeatherType::Rain, 14, false, 4, 120, false, true},
                      Row{WeatherType::RainWithFog, 14, false, 4, 120, true, true},
                      Row{WeatherType::Snow, 8, false, 7, 90, false, false},
                      Row{WeatherType::SnowWithFog, 6, false, 7, 150, true, true}));

TEST_F(Sky, RainThenSunnyTenSecondsLaterEndsInRain) {
  weather->WeatherUpdate(WeatherType::Rain);
  RunFor(10.0);
  weather->WeatherUpdate(WeatherType::Sunny);
  RunFor(5.0);
  EXPECT_EQ(sky->active_preset(), 0);
  RunFor(110.0);  // 125 s after the first call
  EXPECT_EQ(sky->active_preset(), 4);
}

TEST_F(Sky, AValueOutsideTheTableKeepsHourAndPresetAndClearsFogAndClouds) {
  weather->WeatherUpdate(WeatherType::SnowWithFog);
  RunFor(1.05);
  weather->WeatherUpdate(static_cast<WeatherType>(11));
  EXPECT_FLOAT_EQ(sky->hour, 6.0f);
  EXPECT_FALSE(sky->dense_fog);
  EXPECT_FALSE(sky->clouds_rendered);
}

TEST_F(Sky, NightDarkensTheSunAndLightsTheStreetLamps) {
  auto* lamp = world.create("Lamp")->add<eng::Light>();
  lamp->type = eng::LightType::Point;
  sky->night_lights.push_back(lamp);
  auto* sun_obj = world.create("Sun");
  auto* sun = sun_obj->add<eng::Light>();
  sky->sun = sun_obj->ref();
  sky->SetHour(12.0f);
  const float noon = sun->intensity;
  EXPECT_FALSE(lamp->enabled());
  sky->SetHour(21.0f);
  EXPECT_TRUE(sky->is_night());
  EXPECT_TRUE(lamp->enabled());
  EXPECT_LT(sun->intensity, noon * 0.2f);
  // The rain preset makes rain fall around the camera.
  sky->SwitchPreset(4);
  const eng::Precipitation* p = eng::Precipitation::active();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, eng::PrecipitationKind::Rain);
  std::vector<eng::Vertex> drops;
  p->build({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, drops);
  EXPECT_EQ(drops.size(), static_cast<std::size_t>(p->drop_count()) * 6);
}

}  // namespace
