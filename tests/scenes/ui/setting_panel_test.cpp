// The settings panel as the player reaches it: from the main menu and from
// the pause screen, every choice made by tapping its control, stored at once
// and, in a running gameplay scene, applied to the game at once.
#include <gtest/gtest.h>

#include <string>

#include "cameras/camera_control.h"
#include "frontend/main_menu.h"
#include "platform/audio/audio_source.h"
#include "platform/render/components.h"
#include "platform/render/ui_layout.h"
#include "settings/assist_settings.h"
#include "settings/quality_setting.h"
#include "settings/sound_manager.h"
#include "ui/set_screen_resolution.h"
#include "ui/setting_panel_handling.h"
#include "support/drive_fixture.h"

namespace {

// Presses and releases the active button named `name`, as a finger does.
bool Tap(eng::World& w, const std::string& name) {
  eng::GameObject* o = w.find(name);
  auto* b = o ? o->get<eng::ui::Button>() : nullptr;
  if (!b) return false;
  b->press();
  b->release(true);
  return true;
}

class GameplaySettings : public DriveFixture {
 protected:
  void Open() {
    ui->ControlsHandling(GameplayCommand::Pause);
    ASSERT_TRUE(Tap(world, "SettingButton")) << "no settings button on the pause screen";
    panel = world.find_component<SettingPanelHandling>();
    ASSERT_NE(panel, nullptr) << "the settings panel did not open";
  }
  void Close() {
    ASSERT_TRUE(Tap(world, "SettingCloseButton"));
    EXPECT_EQ(world.find_component<SettingPanelHandling>(), nullptr);
    ui->ControlsHandling(GameplayCommand::Resume);
  }
  void TapN(const std::string& name, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Tap(world, name)) << name;
  }
  int Filled(const std::vector<eng::Ref<eng::ui::Image>>& bar) const {
    int n = 0;
    for (const auto& img : bar) n += img->sprite == panel->fill_bar;
    return n;
  }
  SettingPanelHandling* panel = nullptr;
};

TEST_F(GameplaySettings, SteeringModeArrowsWrapAndChangeHowTheRunningTruckIsSteered) {
  Load(3);
  ui->EngnieStart();
  Seconds(1.2f);
  Open();
  ASSERT_EQ(store->SteeringOption(), 0);
  struct Step {
    const char* arrow;
    SteeringOptions expected;
  };
  // Left from the first wraps to the last, right from the last to the first.
  for (Step s : {Step{"SteeringLeft", SteeringOptions::Tilt}, Step{"SteeringRight", SteeringOptions::Steering},
                 Step{"SteeringRight", SteeringOptions::Buttons}}) {
    ASSERT_TRUE(Tap(world, s.arrow));
    EXPECT_EQ(store->SteeringOption(), static_cast<int>(s.expected)) << s.arrow;
    EXPECT_EQ(input->inputType, s.expected) << s.arrow;
  }
  Close();

  auto turn_wheel = [this] {
    for (int i = 0; i < 30; ++i) {
      hub->steering_wheel->turn(10.0f);
      world.frame();
    }
  };
  // Arrow buttons now: the wheel widget no longer steers, the arrow does.
  turn_wheel();
  EXPECT_EQ(Record().steering(), 0.0f);
  input->RightDown();
  Seconds(1.0f);
  EXPECT_EQ(Record().steering(), 1.0f);
  input->RightUp();

  // Back to the wheel: it steers again in the same run.
  Open();
  TapN("SteeringLeft", 1);
  Close();
  turn_wheel();
  EXPECT_GT(Record().steering(), 0.1f);
  EXPECT_EQ(Record().steering(), hub->steering_wheel->value());
}

TEST_F(GameplaySettings, VolumeBarsStopAtTheirEndsAndZeroSilencesItsGroup) {
  Load(3);
  ui->EngnieStart();
  Seconds(1.2f);
  SoundManager* sound = SoundManager::instance.get();
  ASSERT_NE(sound, nullptr);
  Open();
  TapN("SoundDown", 12);
  EXPECT_FLOAT_EQ(sound->Sound(), 0.0f);
  EXPECT_EQ(Filled(panel->sound_bar_img), 0);
  for (const auto& s : sound->sound_source) EXPECT_FLOAT_EQ(s->volume, 0.0f);
  TapN("MusicUp", 12);
  EXPECT_FLOAT_EQ(sound->Music(), 1.0f);
  EXPECT_EQ(Filled(panel->music_bar_img), 10);
  TapN("MusicDown", 5);
  EXPECT_FLOAT_EQ(sound->Music(), 0.5f);
  EXPECT_EQ(Filled(panel->music_bar_img), 5);
  TapN("MusicDown", 6);
  EXPECT_FLOAT_EQ(sound->Music(), 0.0f);
  for (const auto& s : sound->music_source) EXPECT_FLOAT_EQ(s->volume, 0.0f);
  Close();
  Seconds(0.5f);
  // Back on the road the silenced groups stay silent: effects, the truck's own sounds, the music.
  for (const auto& s : sound->sound_source) EXPECT_FLOAT_EQ(s->volume, 0.0f);
  ASSERT_FALSE(sound->vehicle_sound.empty());
  for (const auto& s : sound->vehicle_sound) EXPECT_TRUE(s->mute);
  for (const auto& s : sound->music_source) EXPECT_FLOAT_EQ(s->volume, 0.0f);
  for (const auto& s : sound->runtime_background_sound) {
    if (s) {
      EXPECT_TRUE(s->mute);
    }
  }
}

TEST_F(GameplaySettings, SensitivityRederivesTheTrucksSteeringAngles) {
  Load(3);
  Open();
  float before = vc->low_speed_steer_angle;
  TapN("SensitivityUp", 2);
  EXPECT_FLOAT_EQ(Vehicles::instance->SteeringSensitivity(), 0.7f);
  EXPECT_NEAR(vc->low_speed_steer_angle - before, 8.0f, 1e-3f);  // 4 degrees per tenth
  TapN("SensitivityDown", 9);
  // The lowest step still steers the least-steering truck through the career's tightest turn.
  EXPECT_FLOAT_EQ(Vehicles::instance->SteeringSensitivity(), kLowestSteeringSensitivity);
  EXPECT_EQ(Filled(panel->steering_sensitiviy_bar_img), 2);
  EXPECT_NEAR(vc->low_speed_steer_angle - before, -4.0f * 3.0f, 1e-3f);
}

TEST_F(GameplaySettings, QualityLevelDecidesTrafficMirrorAndMiniMapLive) {
  Load(3);
  Open();
  struct Case {
    int quality;
    int traffic;
    bool on;
    std::size_t scenery;  // kinds of roadside scenery placed
  };
  auto* scenery = world.find_component<QualitySetting>();
  ASSERT_NE(scenery, nullptr);
  EXPECT_EQ(scenery->placed.size(), 3u);
  // Stored 2 at first (a 4000 MB device); the right arrow walks 3, 0, 1, 2.
  for (Case c : {Case{3, 9, true, 5}, Case{0, 0, false, 1}, Case{1, 3, false, 2}, Case{2, 6, true, 3}}) {
    ASSERT_TRUE(Tap(world, "QualityRight"));
    EXPECT_EQ(store->QualitySettingIndex(), c.quality);
    EXPECT_EQ(world.quality_level(), c.quality);
    EXPECT_EQ(store->TrafficRatio(), c.traffic);
    EXPECT_EQ(store->Mirror(), c.on);
    EXPECT_EQ(store->MiniMap(), c.on);
    EXPECT_EQ(panel->animators[0]->get_int("MirrorOn"), c.on ? 1 : 0);
    EXPECT_EQ(panel->animators[1]->get_int("MirrorOn"), c.on ? 1 : 0);
    EXPECT_EQ(hub->map->enabled(), c.on) << "the mini-map follows at once";
    EXPECT_EQ(scenery->placed.size(), c.scenery) << "the road shows the level's scenery at once";
    EXPECT_EQ(eng::Camera::main(world)->allow_msaa, c.quality != 0);
    world.frame();
  }
  int sets = 0;
  for (auto* root : world.roots()) sets += root->name().rfind("Scenery ", 0) == 0;
  EXPECT_EQ(sets, 3) << "the sets of the levels left behind are gone";
}

// The driving aids and accessibility switches sit on a page of their own,
// opened from the card's button: each is where a finger lands, stores its
// setting, and the page keeps taps off the rows it covers until Back.
TEST_F(GameplaySettings, TheAidsPageOpensFromItsButtonAndEachOfItsSwitchesStores) {
  Load(3);
  Open();
  const eng::Vec2 screen{1280, 720};
  auto centre = [&](const char* name) { return eng::ui::screen_rect(*world.find(name), screen).center(); };
  const eng::Vec2 sound_up = centre("SoundUp");
  EXPECT_EQ(world.find("LargeTextSwitch"), nullptr) << "hidden until its page is opened";
  ASSERT_TRUE(Tap(world, "AidsButton"));
  for (const assists::SettingEntry& e : assists::Settings()) {
    const std::string name = std::string(e.key) + "Switch";
    SCOPED_TRACE(name);
    ASSERT_NE(world.find(name), nullptr);
    eng::ui::Hit hit = eng::ui::hit_test(world, screen, centre(name.c_str()));
    ASSERT_TRUE(hit.button);
    EXPECT_EQ(&hit.button->object(), world.find(name)) << "a finger on the switch reaches it";
    const int before = world.prefs().get_int(e.key);
    hit.button->press();
    hit.button->release(true);
    EXPECT_EQ(world.prefs().get_int(e.key), before == 0 ? 1 : 0);
  }
  eng::ui::Hit covered = eng::ui::hit_test(world, screen, sound_up);
  EXPECT_FALSE(covered.button && covered.button->object().name() == "SoundUp") << "the page keeps taps off the rows below";
  ASSERT_TRUE(Tap(world, "AidsBackButton"));
  EXPECT_EQ(world.find("LargeTextSwitch"), nullptr);
  eng::ui::Hit back = eng::ui::hit_test(world, screen, sound_up);
  ASSERT_TRUE(back.button);
  EXPECT_EQ(back.button->object().name(), "SoundUp");
  Close();
}

TEST_F(GameplaySettings, SwitchesStoreAndApplyAtOnceAndANewPanelShowsThem) {
  Load(3);
  Open();
  ASSERT_TRUE(store->MiniMap());
  ASSERT_TRUE(Tap(world, "MiniMapSwitch"));
  EXPECT_FALSE(store->MiniMap());
  EXPECT_FALSE(hub->map->enabled());
  ASSERT_TRUE(Tap(world, "TrailsSwitch"));
  EXPECT_FALSE(store->DirectionalTrails());
  ASSERT_TRUE(Tap(world, "MirrorSwitch"));
  EXPECT_FALSE(store->Mirror());
  Close();

  // In the cab the mirror stays hidden now.
  hub->camera_control->IndexUpdate();
  ASSERT_EQ(hub->camera_control->current_index, 0);
  const VehicleInfo* truck = Vehicles::instance->Info(Vehicles::instance->CurrentVehicle());
  EXPECT_FALSE(truck->side_mirrors_left->active_self());

  // The next scene's panel starts from the store: knobs placed and coloured, no animation.
  world.load_scene_now(scenes::kGameplay);
  world.frame();
  hub = GamePlayInfo::instance.get();
  ui = hub->ui_manager.get();
  Open();
  Frames(1);
  for (int i : {0, 1, 2}) {
    eng::GameObject& knob = panel->animators[static_cast<std::size_t>(i)]->object();
    EXPECT_FLOAT_EQ(knob.get<eng::ui::RectTransform>()->anchored_position.x, -30.0f) << i;
    EXPECT_EQ(knob.get<eng::ui::Image>()->color.r, 1.0f) << i;
    EXPECT_EQ(knob.get<eng::ui::Image>()->color.g, 0.0f) << i;
  }
}

TEST_F(GameplaySettings, ResetRestoresTheDefaults) {
  Load(3, [](eng::PrefStore& p) { p.set_int("DefaultSettingIndex", 1); });
  Open();
  TapN("SteeringRight", 2);
  TapN("TechniqueRight", 1);
  TapN("SoundUp", 3);
  TapN("MusicUp", 3);
  TapN("SensitivityUp", 3);
  ASSERT_TRUE(Tap(world, "TrailsSwitch"));
  ASSERT_TRUE(Tap(world, "SettingResetButton"));
  EXPECT_EQ(store->SteeringOption(), 0);
  EXPECT_EQ(input->inputType, SteeringOptions::Steering);
  EXPECT_EQ(Vehicles::instance->DrivingTechnique(), 0);
  EXPECT_EQ(store->QualitySettingIndex(), 1);
  EXPECT_EQ(store->TrafficRatio(), 3);
  EXPECT_FALSE(store->Mirror());
  EXPECT_FALSE(store->MiniMap());
  EXPECT_FLOAT_EQ(Vehicles::instance->SteeringSensitivity(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::instance->Sound(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::instance->Music(), 0.3f);
  EXPECT_TRUE(store->DirectionalTrails());
  EXPECT_EQ(Filled(panel->sound_bar_img), 5);
  EXPECT_EQ(Filled(panel->music_bar_img), 3);
  EXPECT_TRUE(panel->quality_mode.gp_ui[1]->active_self());
  EXPECT_FALSE(panel->quality_mode.gp_ui[2]->active_self());
}

TEST(SettingPanelValues, VolumeStepsAreWholeTenthsWithinZeroAndOne) {
  struct Case {
    float from;
    int step;
    float to;
  };
  for (Case c : {Case{0.5f, 1, 0.6f}, Case{1.0f, 1, 1.0f}, Case{0.0f, -1, 0.0f}, Case{0.3f, -1, 0.2f},
                 Case{0.9f, 1, 1.0f}, Case{0.95f, 3, 1.0f}, Case{0.2f, -5, 0.0f}})
    EXPECT_FLOAT_EQ(SettingPanelHandling::VolumneUpdate(c.from, c.step), c.to) << c.from << " " << c.step;
}

class MenuSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    w.device().set_memory_mb(4000);
    w.set_scenes(scenes::All());
    w.load_scene_now(scenes::kMainMenu);
    w.frame();
    menu = w.find_component<MainMenu>();
    ASSERT_NE(menu, nullptr);
  }
  eng::World w;
  MainMenu* menu = nullptr;
};

TEST_F(MenuSettings, SettingsButtonOpensThePanelWhoseChoicesAreOnlyStoredAndCloseReturns) {
  ASSERT_TRUE(Tap(w, "SettingButton"));
  auto* panel = w.find_component<SettingPanelHandling>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(w.find("PlayButton"), nullptr);  // the menu's own buttons are behind it
  ASSERT_TRUE(Tap(w, "QualityLeft"));
  EXPECT_EQ(DataStorage::instance->QualitySettingIndex(), 1);
  EXPECT_EQ(w.quality_level(), 3);  // the menu keeps drawing at the top level
  ASSERT_TRUE(Tap(w, "MiniMapSwitch"));
  EXPECT_TRUE(DataStorage::instance->MiniMap());
  ASSERT_TRUE(Tap(w, "TechniqueRight"));
  EXPECT_EQ(w.prefs().get_int("DrivingTechnique"), 1);
  ASSERT_TRUE(Tap(w, "SensitivityUp"));
  ASSERT_TRUE(Tap(w, "SettingCloseButton"));
  EXPECT_EQ(w.find_component<SettingPanelHandling>(), nullptr);
  EXPECT_NE(w.find("PlayButton"), nullptr);

  // Driving off from the garage applies the chosen level, and the trucks'
  // first run keeps the sensitivity chosen here.
  w.load_scene_now(scenes::kGarage);
  w.frame();
  ASSERT_TRUE(Tap(w, "SelectButton"));
  for (int i = 0; i < 60 * 30 && w.active_scene() != scenes::kGameplay; ++i) w.frame();
  ASSERT_EQ(w.active_scene(), scenes::kGameplay);
  w.frame();
  EXPECT_EQ(w.quality_level(), 1);
  EXPECT_FLOAT_EQ(Vehicles::instance->SteeringSensitivity(), 0.6f);
  EXPECT_EQ(Vehicles::instance->DrivingTechnique(), 1);
}

}  // namespace

namespace {

TEST_F(MenuSettings, ResolutionPanelShowsTheDeviceAndSetsTheScreenSize) {
  w.device().set_processor("TestCPU ");
  ASSERT_TRUE(Tap(w, "SettingButton"));
  ASSERT_TRUE(Tap(w, "ResolutionButton"));
  auto* res = w.find_component<SetScreenResolution>();
  ASSERT_NE(res, nullptr);
  w.frame();
  // The player reads the screen's size; the device facts are for the log.
  EXPECT_EQ(res->screen_resolution->text, "Screen 1280 x 720");
  EXPECT_TRUE(w.log().contains("1280 * 720 (Device Type: OpenGL 3.3) (Processor: TestCPU Memory Size: 4000)"));
  res->width_slider->set_value(1024.6f);
  res->height_slider->set_value(600.0f);
  w.frame();
  EXPECT_EQ(res->w_t->text, "Width 1025");  // the slider keeps whole numbers
  EXPECT_EQ(res->h_t->text, "Height 600");
  ASSERT_TRUE(Tap(w, "ResolutionApplyButton"));
  EXPECT_EQ(w.device().screen_width(), 1025);
  EXPECT_EQ(w.device().screen_height(), 600);
  EXPECT_EQ(res->screen_resolution->text, "Screen 1025 x 600");
  ASSERT_TRUE(Tap(w, "ResolutionBackButton"));
  EXPECT_EQ(w.find_component<SetScreenResolution>(), nullptr);
  EXPECT_NE(w.find_component<SettingPanelHandling>(), nullptr) << "back on the settings card";
}

}  // namespace
