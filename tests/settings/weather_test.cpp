// Each weather type as it is seen: fog, clouds, rain or snow after a while, night after dusk.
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

// What a player sees of each weather: fog and clouds at once, rain or snow
// only after a while, a night that falls at dusk, a sun that moves or stands.
enum class Falls { Nothing, Rain, Snow };

struct Seen {
  WeatherType type;
  bool fog, clouds;
  Falls falls;        // a few minutes in
  bool dark;          // a few minutes in
  bool sun_moves;
};

class WeatherSeen : public Sky, public ::testing::WithParamInterface<Seen> {
 protected:
  Falls Falling() const {
    const eng::Precipitation* p = eng::Precipitation::active();
    if (!p) return Falls::Nothing;
    return p->kind == eng::PrecipitationKind::Snow ? Falls::Snow : Falls::Rain;
  }
};

TEST_P(WeatherSeen, FogAndCloudsAtOnceRainOrSnowLaterAndNightAfterDusk) {
  const Seen& s = GetParam();
  weather->WeatherUpdate(s.type);
  RunFor(1.5);
  EXPECT_EQ(weather->current_weather_type, s.type);
  EXPECT_EQ(sky->dense_fog, s.fog);
  EXPECT_EQ(sky->clouds_rendered, s.clouds);
  EXPECT_FALSE(sky->is_night()) << "every weather starts in daylight";
  const float start = sky->hour;
  RunFor(30.0);
  EXPECT_EQ(Falling(), Falls::Nothing) << "rain and snow come later, not with the level";
  RunFor(130.0);
  EXPECT_EQ(Falling(), s.falls);
  EXPECT_EQ(sky->is_night(), s.dark);
  EXPECT_EQ(sky->hour != start, s.sun_moves);
  EXPECT_EQ(sky->dense_fog, s.fog) << "the fog stays";
}

INSTANTIATE_TEST_SUITE_P(
    Types, WeatherSeen,
    ::testing::Values(Seen{WeatherType::Sunny, false, false, Falls::Nothing, false, true},
                      Seen{WeatherType::SunnyWithClouds, false, true, Falls::Nothing, false, true},
                      Seen{WeatherType::Night, false, false, Falls::Nothing, true, true},
                      Seen{WeatherType::SunWithFog, true, false, Falls::Nothing, false, true},
                      Seen{WeatherType::Rain, false, true, Falls::Rain, false, false},
                      Seen{WeatherType::RainWithFog, true, true, Falls::Rain, false, false},
                      Seen{WeatherType::Snow, false, false, Falls::Snow, false, false},
                      Seen{WeatherType::SnowWithFog, true, true, Falls::Snow, false, false}),
    [](const auto& p) { return std::string(eng::enum_name(p.param.type)); });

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
