#pragma once
// A bench's game: a world of its own with the game's systems, its store in the bench folder and
// the shared navigation cache, every scene registered and the app-wide objects made.
#include <filesystem>
#include <string>

#include "app/autopilot.h"
#include "frontend/level_selection.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "world/world_service.h"

namespace app {

struct GameRun {
  eng::World world;
  scenes::GameSystems systems;
  // `device_mb` is the memory of the device the run pretends to be (it picks the first-run
  // settings tier); -1 keeps this machine's.
  GameRun(const std::filesystem::path& dir, const std::string& name, int device_mb = -1)
      : world([&] {
          eng::WorldOptions wo;
          wo.prefs_path = (dir / (name + ".sqlite3")).string();
          return wo;
        }()),
        systems(world) {
    if (device_mb >= 0) world.device().set_memory_mb(device_mb);
    world.service<world::WorldService>().set_cache_dir(dir / "cache");
    world.set_scenes(scenes::All());
    scenes::EnsureAppWide(world);
  }
  // Loads a career level and drives it by the autopilot for at most `seconds` of game time.
  bool drive(int level, double seconds, eng::SdlBackend* window) {
    LevelSelection::current_level = level;
    world.load_scene_now(scenes::kGameplay);
    autopilot::Autopilot pilot(world);
    world.add_system(&pilot);
    const double start = world.time();
    if (window) {
      window->run(0, seconds, [&] { return pilot.finished(); });
    } else {
      while (!pilot.finished() && world.time() - start < seconds) world.frame(1.0f / 60.0f);
    }
    world.remove_system(&pilot);
    return true;
  }
};

}  // namespace app
