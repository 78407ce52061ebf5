/*
 * Builds the game once the persistent folder's mount reports back, then lets the browser drive it
 * frame by frame. main only asks for the mount; its callback runs Start, which fills g_game and
 * registers Frame as the main loop. Start and Frame share that one global, so it outlives main.
 * The world must exist before the systems and the backend, which are both built on it.
 */
#include "app/web_main.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>

#include "frontend/level_selection.h"
#include "platform/scene/analytics.h"
#include "platform/services/ads.h"
#include "platform/services/ads_overlay.h"
#include "platform/services/notifications.h"
#include "scenes/scene_list.h"
#include "world/world_service.h"

namespace app {

WebTestHook web_test_hook = nullptr;

namespace {

WebGame g_game;

EM_JS(void, web_page_status, (const char* text), {
  if (Module.setStatus) Module.setStatus(UTF8ToString(text));
});

void Frame(void*) {
  WebGame& g = g_game;
  if (g.stopped) return;
  const bool more = g.backend->step();
  g.folder.frame(*g.world);
  if (!more) {
    // The game asked to quit: what it stored goes out, and the page stays as it is.
    g.stopped = true;
    eng::persist_folders();
    emscripten_cancel_main_loop();
  }
}

// A failed mount does not stop the game: persistent and why only shape the logged error, and the
// same paths under the data folder are used either way.
void Start(bool persistent, const std::string& why) {
  WebGame& g = g_game;
  const std::string dir = kWebDataDir;
  eng::WorldOptions wo;
  wo.prefs_path = dir + "/prefs.sqlite3";
  wo.analytics_path = dir + "/analytics.jsonl";
  wo.console_log = true;
  g.world = std::make_unique<eng::World>(wo);
  eng::World& world = *g.world;
  if (!persistent)
    world.log().error("Preference store: IndexedDB is not available (" + why +
                      "); progress of this visit is kept until the page closes");
  if (!world.prefs().status().saving())
    world.log().error("Preference store: progress of this run is not saved: " + world.prefs().status().reason);
  eng::Device& dev = world.device();
  eng::read_browser_device_facts(dev);
  dev.set_persistent_data_path(dir);
  g.systems = std::make_unique<scenes::GameSystems>(world);
  world.service<eng::NotificationService>().set_folder(dir);
  world.service<world::WorldService>().set_cache_dir(std::filesystem::path(dir) / "cache");
  world.set_scenes(scenes::All());
  g.backend = std::make_unique<eng::WebBackend>(world);
  // Returning here leaves the main loop unregistered, so no frame is stepped and the message stays
  // on the page.
  if (!g.backend->ok()) {
    web_page_status(("This browser cannot run the game: " + g.backend->error()).c_str());
    return;
  }
  world.service<eng::AdsService>().set_video_seconds(5.0f);
  eng::AdsOverlay::Install(world);
  // Runs before the first scene loads, so a system the hook adds is already in place for it.
  if (web_test_hook) web_test_hook(g);
  world.load_scene_now(scenes::kStartUp);
  web_page_status("");
  // A rate of 0 leaves the pace to the browser's animation frames, and false makes this call
  // return instead of unwinding the stack.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
}

}  // namespace

}  // namespace app

int main() {
  eng::mount_persistent_folder(app::kWebDataDir, [](bool ok, std::string why) { app::Start(ok, why); });
  // The runtime stays alive for the main loop once main returns.
  return 0;
}
