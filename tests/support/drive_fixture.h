#pragma once
// The gameplay scene as the game builds it, on the headless engine with the
// real Bullet world and a flat road under the trucks.
#include <gtest/gtest.h>

#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "frontend/level_selection.h"
#include "gameplay/free_mode_handling.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "ui/ui_manager.h"
#include "gameplay/vehicle_setting.h"
#include "vehicle/vehicles.h"

class DriveFixture : public ::testing::Test {
 protected:
  // `before` runs on the store after the app-wide components exist and
  // before the gameplay scene loads (owned kits, quality, mode...).
  template <class F>
  void Load(int level, F&& before) {
    LevelSelection::current_level = level;
    world.device().set_memory_mb(4000);
    world.set_scenes(scenes::All());
    world.load_scene_now(scenes::kGameplay);  // first load writes the first-run values
    before(world.prefs());
    world.load_scene_now(scenes::kGameplay);
    hub = GamePlayInfo::instance.get();
    ASSERT_NE(hub, nullptr);
    store = DataStorage::instance.get();
    ui = hub->ui_manager.get();
    input = hub->mobile_Input.get();
    Road();
    // A mode run would start the truck at a job yard: keep it on this road.
    if (auto* free = hub->free_mode.get()) free->truck_positions.clear();
    world.frame();
    vc = hub->truck_vehicle_controller.get();
    ASSERT_NE(vc, nullptr);
  }
  void Load(int level) {
    Load(level, [](eng::PrefStore&) {});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  eng::VehicleInput& Record() { return vc->input(); }
  // The truck on the flat test road, clear of the world, facing +z with some 5 km ahead of it.
  void OnOpenRoad() {
    Truck()->get<eng::Rigidbody>()->teleport({1500.0f, 0.6f, -2000.0f}, eng::Quat(1, 0, 0, 0), false);
    Seconds(1.0f);
  }
  eng::GameObject* Truck() { return hub->truck.get(); }

  eng::World world;
  scenes::GameSystems systems{world};
  GamePlayInfo* hub = nullptr;
  DataStorage* store = nullptr;
  UIManager* ui = nullptr;
  MobileInputManager* input = nullptr;
  eng::VehicleController* vc = nullptr;

 private:
  // 100 m triangle tiles (one huge box gives wrong ray hits).
  void Road() {
    eng::GameObject* g = world.create("Road");
    auto* mesh = g->add<eng::MeshCollider>();
    const float half = 3000.0f, tile = 100.0f;
    int n = static_cast<int>(2 * half / tile);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        mesh->vertices.push_back({-half + tile * static_cast<float>(i), 0.0f, -half + tile * static_cast<float>(j)});
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
      }
  }
};
