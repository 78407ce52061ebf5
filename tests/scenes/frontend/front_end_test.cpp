// Start-up, main menu and the loading scenes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/data_storage.h"
#include "frontend/main_menu.h"
#include "frontend/splash_screen.h"
#include "platform/render/ui_layout.h"
#include "scenes/scene_list.h"
#include "services/start_up.h"
#include "settings/sound_manager.h"

namespace {

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override { w.set_scenes(scenes::All()); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) w.frame();
  }
  eng::World w;
};

TEST_F(FrontEnd, StartUpWaitsForConsentThenMovesToTheMainMenuWhichCreatesTheAppWideComponents) {
  w.load_scene_now(scenes::kStartUp);
  EXPECT_FALSE(DataStorage::instance);
  Seconds(7.0f);
  EXPECT_EQ(w.active_scene(), scenes::kStartUp);  // the consent panel waits for the player
  auto* consent = w.find_component<UserConsent>();
  ASSERT_NE(consent, nullptr);
  consent->Ok();
  consent->Ok();  // a second tap changes nothing
  Seconds(4.9f);
  EXPECT_EQ(w.active_scene(), scenes::kStartUp);
  Seconds(0.2f);
  EXPECT_EQ(w.active_scene(), scenes::kMainMenu);
  EXPECT_EQ(w.prefs().get_int("UserConsent"), 1);
  EXPECT_EQ(w.analytics().count("SplashScreen_Ok"), 1);
  EXPECT_TRUE(DataStorage::instance);
  EXPECT_TRUE(SoundManager::instance);
  EXPECT_EQ(w.quality_level(), 3);  // the menus run at the top level
}

TEST_F(FrontEnd, ReturningHomeCreatesNoSecondStoreOrSoundManager) {
  w.load_scene_now(scenes::kMainMenu);
  eng::Ref<DataStorage> store = DataStorage::instance;
  eng::Ref<SoundManager> sound = SoundManager::instance;
  w.load_scene(scenes::kGameplay);
  w.frame();
  w.load_scene(scenes::kMainMenu);
  w.frame();
  w.frame();
  EXPECT_EQ(DataStorage::instance, store);
  EXPECT_EQ(SoundManager::instance, sound);
  EXPECT_TRUE(store);
  EXPECT_FALSE(w.log().contains("Destroy duplicate instance"));  // the menu did not even try
}

TEST_F(FrontEnd, MenuFunnelStepOnlyAfterConsentAndOnlyOnce) {
  w.load_scene_now(scenes::kMainMenu);
  w.frame();
  EXPECT_EQ(w.analytics().count("MainMenu_Scene"), 0);  // no consent yet
  DataStorage::instance->FirstCycleTest(1);
  w.load_scene(scenes::kMainMenu);
  w.frame();
  w.frame();
  w.load_scene(scenes::kMainMenu);
  w.frame();
  w.frame();
  EXPECT_EQ(w.analytics().count("MainMenu_Scene"), 1);
  EXPECT_EQ(DataStorage::instance->FirstCycleTest(), 2);
}

TEST_F(FrontEnd, MenuPanelsAndTheLogo) {
  w.load_scene_now(scenes::kMainMenu);
  w.frame();
  auto* menu = w.find_component<MainMenu>();
  auto shown = [&](const char* name) { return w.find(name) != nullptr; };
  EXPECT_TRUE(shown("MainMenuPanel"));
  menu->ControlsHandling(MainMenuCommand::Exit);
  EXPECT_TRUE(shown("ExitPanel"));
  EXPECT_FALSE(shown("MainMenuPanel"));
  EXPECT_FALSE(shown("Logo"));
  menu->ControlsHandling(MainMenuCommand::ExitClose);
  EXPECT_TRUE(shown("Logo"));
  menu->ControlsHandling(MainMenuCommand::Setting);
  EXPECT_TRUE(shown("SettingPanel"));
  menu->ControlsHandling(MainMenuCommand::SettingClose);
  EXPECT_TRUE(shown("MainMenuPanel"));
  EXPECT_TRUE(shown("Logo"));
  EXPECT_FALSE(menu->invoke("ControlsHandling", "Nonsense"));  // refused by name, with a warning
  menu->ControlsHandling(MainMenuCommand::Play);
  w.frame();
  EXPECT_EQ(w.active_scene(), scenes::kModeSelection);
}

// The logo's words stand clear of PLAY and of every other button of the menu.
TEST_F(FrontEnd, TheMenusTaglineSitsClearOfItsButtons) {
  w.load_scene_now(scenes::kMainMenu);
  w.frame();
  eng::GameObject* tagline = w.find("GameTagline");
  ASSERT_NE(tagline, nullptr);
  const eng::Vec2 screen{1280, 720};
  const eng::ui::Rect t = eng::ui::screen_rect(*tagline, screen);
  EXPECT_GT(t.size().y, 10.0f);
  std::vector<eng::ui::Button*> buttons;
  w.find("MainMenuPanel")->get_all_in_children(buttons, false);
  buttons.push_back(w.find("DailyRewardButton")->get<eng::ui::Button>());
  ASSERT_GE(buttons.size(), 7u);
  for (eng::ui::Button* b : buttons) {
    const eng::ui::Rect r = eng::ui::screen_rect(b->object(), screen);
    const bool apart = t.max.x <= r.min.x || r.max.x <= t.min.x || t.max.y <= r.min.y || r.max.y <= t.min.y;
    EXPECT_TRUE(apart) << b->object().name() << " covers the tagline";
  }
}

// The gameplay scene is built a part a frame: the loading screen's bar and its figure climb
// through the load, never standing at 0% while the whole world is built in one frame.
TEST_F(FrontEnd, LoadingSceneLoadsTheNextSceneInTheBackgroundAndItsBarClimbs) {
  w.load_scene_now(scenes::kLoadingGameplay);
  // A handle: the loading screen is destroyed in the frame the gameplay scene takes over.
  eng::Ref<LoadingScene> loading = w.find_component<LoadingScene>();
  ASSERT_TRUE(loading);
  std::vector<std::string> shown;
  for (int i = 0; i < 30 && w.active_scene() != scenes::kGameplay; ++i) {
    w.frame();
    if (LoadingScene* l = loading.get(); l && w.active_scene() != scenes::kGameplay)
      if (auto* t = l->progress_text.get()) shown.push_back(t->text);
  }
  EXPECT_EQ(w.active_scene(), scenes::kGameplay);
  ASSERT_GE(shown.size(), 6u) << "the load is spread over frames: " << ::testing::PrintToString(shown);
  EXPECT_EQ(shown.front(), "Loading 0%");
  EXPECT_NE(shown[1], "Loading 0%") << "the first part is done a frame later";
  std::set<std::string> distinct(shown.begin(), shown.end());
  EXPECT_GE(distinct.size(), 6u) << ::testing::PrintToString(shown);
}

}  // namespace
