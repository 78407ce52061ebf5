#pragma once
// The browser build's game: the world, its systems and the page's backend,
// made once the persistent data folder has been read from IndexedDB, then
// stepped by the browser's main loop. The test build adds its hook here.
#include <memory>
#include <string>

#include "platform/backend/web/web_backend.h"
#include "platform/backend/web/web_storage.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"

namespace app {

// Where the player's files live in the page's virtual file system.
inline constexpr const char* kWebDataDir = "/data";

struct WebGame {
  std::unique_ptr<eng::World> world;
  std::unique_ptr<scenes::GameSystems> systems;
  std::unique_ptr<eng::WebBackend> backend;
  eng::PersistentFolder folder;
  bool stopped = false;
};

// Set by the test build's hook before the game starts; runs once the game
// has been made, before its first frame.
using WebTestHook = void (*)(WebGame&);
extern WebTestHook web_test_hook;

}  // namespace app
