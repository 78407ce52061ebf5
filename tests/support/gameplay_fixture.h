/*
 * Loads the gameplay scene for a chosen level and lets a test step through it frame by frame.
 * Load() sets the level and memory before the scene is built, then fills the hub, store and UI
 * pointers that the helpers use, so it must come first. Calling it again replaces them.
 */
#pragma once
// A gameplay scene as the game builds it, on the headless engine with an
// in-memory store and fixed device facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_storage.h"
#include "cameras/camera_control.h"
#include "driving/distance_calculation.h"
#include "core/game_play_info.h"
#include "gameplay/fuel_handling.h"
#include "frontend/level_selection.h"
#include "platform/scene/world.h"
#include "scenes/scene_list.h"
#include "settings/sound_manager.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"

class GameplayFixture : public ::testing::Test {
 protected:
  void Load(int level, int memory_mb = 4000) {
    LevelSelection::current_level = level;
    world.device().set_memory_mb(memory_mb);
    world.set_scenes(scenes::All());
    world.load_scene_now(scenes::kGameplay);
    hub = GamePlayInfo::instance.get();
    ASSERT_NE(hub, nullptr);
    store = DataStorage::instance.get();
    ASSERT_NE(store, nullptr);
    ui = hub->ui_manager.get();
    world.frame();  // first run of everything
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  // Sixty frames count as one second, rounded to the nearest frame: 3.5 gives 210.5, cut to 210.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  bool Shown(DialogueType t) const { return ui->IsDialogueShown(t); }
  int Events(const std::string& e) { return world.analytics().count(e); }

  eng::World world;
  GamePlayInfo* hub = nullptr;
  DataStorage* store = nullptr;
  UIManager* ui = nullptr;
};
