// Music, effects and the mute rules.
#include <gtest/gtest.h>

#include "core/game_play_info.h"
#include "settings/sound_manager.h"
#include "settings/weather_ambience.h"
#include "settings/weather_controller.h"
#include "support/gameplay_fixture.h"

namespace {

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    w.instantiate(SoundManagerTemplate());
    sm = SoundManager::instance.get();
    ASSERT_NE(sm, nullptr);
    w.frame();
  }
  // A gameplay hub with the weather ambience on a truck that has two sources of its own.
  void Gameplay() {
    eng::GameObject* g = w.create("GamePlay");
    hub = g->add<GamePlayInfo>();
    eng::GameObject* truck = w.create("Truck", g);
    hub->truck = truck;
    truck->add<eng::AudioSource>();
    truck->add<eng::AudioSource>();
    eng::GameObject* weather = w.create("Weather", g);  // as the gameplay scene makes it
    weather->add<WeatherAmbience>();
    hub->weather_maker = weather->add<WeatherController>();
    sm->GamePlayBackgroudSound();
    sm->VehicleSound();
    for (int i = 0; i < 10; ++i) w.frame();
  }
  eng::AudioSource* Effect(std::size_t i) { return sm->sound_source[i].get(); }
  eng::AudioSource* Ambience(std::size_t i) { return sm->runtime_background_sound[i].get(); }
  eng::World w;
  SoundManager* sm = nullptr;
  GamePlayInfo* hub = nullptr;
};

// What the sources then sound like is heard in tests/scenes/sounds_heard_test.cpp.
TEST_F(Sounds, FirstStartStoresDefaultsAndPlaysTheChosenMusic) {
  EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume"), 0.3f);
  EXPECT_FLOAT_EQ(w.prefs().get_float("SoundVolume"), 0.5f);
  EXPECT_EQ(w.prefs().get_int("FirstTimeMusicSoundSet"), 1);
  sm->BackGroundMusicChange(0);
  EXPECT_TRUE(sm->music_source[0]->is_playing());
  sm->BackGroundMusicChange(-1);
  EXPECT_FALSE(sm->music_source[0]->is_playing());
  EXPECT_EQ(sm->music_source[0]->clip, nullptr);
}

TEST_F(Sounds, MuteRulesPerSourceGroup) {
  sm->MuteSound(true);
  EXPECT_FLOAT_EQ(Effect(0)->volume, 0.5f / 3.0f);  // one-shots always heard
  EXPECT_FLOAT_EQ(Effect(1)->volume, 0.0f);
  EXPECT_FLOAT_EQ(Effect(2)->volume, 0.05f);  // the last source keeps a whisper
  sm->MuteMusic(true);
  EXPECT_FLOAT_EQ(sm->music_source[0]->volume, 0.0f);
  sm->MuteMusic(false);
  EXPECT_FLOAT_EQ(sm->music_source[0]->volume, 0.3f / 7.0f);
}

TEST_F(Sounds, AmbienceAndTruckSoundsFollowTheSettings) {
  Gameplay();
  ASSERT_EQ(sm->runtime_background_sound.size(), 4u);
  ASSERT_EQ(sm->vehicle_sound.size(), 2u);
  EXPECT_TRUE(Ambience(0)->mute);           // starts muted
  EXPECT_TRUE(sm->vehicle_sound[0]->mute);  // the truck is silent at first
  EXPECT_FLOAT_EQ(sm->vehicle_sound[0]->min_distance, 0.7f);
  sm->MuteMusic(false);
  EXPECT_FALSE(Ambience(0)->mute);
  EXPECT_FLOAT_EQ(Ambience(0)->volume, 0.15f);
  EXPECT_FLOAT_EQ(Ambience(3)->volume, 0.2f);
  sm->MuteSound(false);
  EXPECT_FALSE(sm->vehicle_sound[0]->mute);

  sm->Music(0.05f);  // too quiet: the ambience stays muted
  sm->MuteMusic(false);
  EXPECT_TRUE(Ambience(1)->mute);
  sm->Sound(0.1f);  // too quiet: the truck stays muted
  sm->MuteSound(false);
  EXPECT_TRUE(sm->vehicle_sound[1]->mute);
}

TEST_F(Sounds, RainRemovesTheThirdAmbienceAndLoopsSkipIt) {
  Gameplay();
  sm->RemoveGamePlayBackgroundSource();
  w.frame();
  EXPECT_EQ(Ambience(2), nullptr);
  sm->MusicVolume(0.6f);
  EXPECT_FLOAT_EQ(Ambience(3)->volume, 0.4f);
  sm->AddRemoveClipGPBackground(true);  // nothing to play on
}

TEST_F(Sounds, IndicatorTickStopsWhenTheSceneIsLeft) {
  sm->IndicatorSound(true);
  EXPECT_TRUE(Effect(1)->is_playing());
  w.frame();
  sm->IndicatorSound(true);
  EXPECT_NEAR(Effect(1)->time(), 0.0f, 1e-4f);  // restarted
  sm->ResetSounds();
  EXPECT_FALSE(Effect(1)->is_playing());
  EXPECT_EQ(Effect(1)->clip, nullptr);
  EXPECT_TRUE(sm->vehicle_sound.empty());
}

TEST_F(Sounds, SecondInstanceRemovesItself) {
  eng::ObjectRef second = w.instantiate(SoundManagerTemplate());
  w.frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(SoundManager::instance.get(), sm);
  EXPECT_TRUE(w.log().contains("Destroy duplicate instance"));
}

// The real gameplay scene: its weather ambience hangs under the truck, the
// sound manager collects it when the run starts, muted until the HUD shows,
// and the rain source plays only once the rain is seen falling.
class SceneAmbience : public GameplayFixture {};

TEST_F(SceneAmbience, TheLevelsWeatherSoundsAroundTheTruck) {
  struct Case {
    int level;
    bool rain;
  };
  for (Case c : {Case{2, false}, Case{5, true}}) {
    SCOPED_TRACE(c.level);
    Load(c.level);
    SoundManager* sound = SoundManager::instance.get();
    ASSERT_NE(sound, nullptr);
    // The weather's controller holds the hub's slot; the ambience sits on the same object.
    ASSERT_NE(hub->weather_maker.get(), nullptr);
    auto* weather = hub->weather_maker->object().get<WeatherAmbience>();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(WeatherAmbience::Rainy(weather->weather), c.rain);
    ASSERT_EQ(sound->runtime_background_sound.size(), 4u);
    eng::GameObject* holder = hub->truck->find("Effect Holder/SFX Holder(Clone)");
    ASSERT_NE(holder, nullptr);
    for (std::size_t i = 0; i < 4; ++i) {
      eng::AudioSource* s = sound->runtime_background_sound[i].get();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(&s->object(), holder->child(static_cast<int>(i)));
      EXPECT_TRUE(s->mute);  // the run starts with the ambience muted
    }
    EXPECT_FALSE(sound->runtime_background_sound[1]->is_playing()) << "rain heard before it falls";
    EXPECT_TRUE(sound->runtime_background_sound[0]->is_playing());
    ui->Dialogue(DialogueType::GamePlayUI, true);  // the HUD lets the music and ambience be heard
    eng::AudioSource* wind = sound->runtime_background_sound[0].get();
    EXPECT_FALSE(wind->mute);
    EXPECT_FLOAT_EQ(wind->volume, sound->Music() * 0.5f);
    Seconds(3.5f);  // a rainy level drops the day's background after 3 s
    EXPECT_EQ(sound->runtime_background_sound[2].get() == nullptr, c.rain);
    // The sky stays dry until the rain preset comes (121 s in); the rain is heard with it, not before.
    eng::SkyWeather* sky = hub->weather_maker->sky.get();
    ASSERT_NE(sky, nullptr);
    auto raining = [&] {
      return sky->presets[static_cast<std::size_t>(sky->active_preset())].precipitation == eng::PrecipitationKind::Rain;
    };
    Seconds(110.0f);
    EXPECT_FALSE(raining());
    EXPECT_FALSE(sound->runtime_background_sound[1]->is_playing()) << "rain heard in a dry sky";
    Seconds(12.0f);
    EXPECT_EQ(raining(), c.rain);
    EXPECT_EQ(sound->runtime_background_sound[1]->is_playing(), c.rain);
    if (!c.rain) continue;
    // Turned dry again (a designer's command), the rain falls silent with it.
    hub->weather_maker->WeatherPreset(0);
    Frames(2);
    EXPECT_FALSE(sound->runtime_background_sound[1]->is_playing());
  }
}

}  // namespace
