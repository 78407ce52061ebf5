#include "app/run.h"

#include "app/autopilot.h"
#include "app/script.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "frontend/level_selection.h"
#include "platform/backend/headless.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/analytics.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/services/ads.h"
#include "platform/services/ads_overlay.h"
#include "services/cross_promotion.h"
#include "platform/services/notifications.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "world/world_service.h"

namespace app {

namespace {

// A stored float as JSON: the shortest text that reads back as the float the
// game stored; a double beyond float range (written by another tool) as a
// double; not a number or infinite as null.
std::string float_text(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  auto [p, ec] = std::fabs(v) <= std::numeric_limits<float>::max()
                     ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                     : std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "null";
  return std::string(buf, p);
}

bool make_data_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "longhaul: cannot create data folder %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int PrintPrefs(const std::string& path) {
  std::error_code ec;
  // No store yet: nothing is stored, and nothing is created by looking.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return 0;
  std::string error;
  auto store = eng::PrefStore::open_read_only(path, error);
  if (!store) {
    std::fprintf(stderr, "longhaul: cannot read the preference store: %s\n", error.c_str());
    return kExitStoreNotSaved;
  }
  int skipped = 0;
  for (const auto& e : store->all(&skipped)) {
    std::string value;
    const char* type = "int";
    switch (e.type) {
      case eng::PrefType::Int: value = std::to_string(e.int_value); break;
      case eng::PrefType::Float: type = "float"; value = float_text(e.float_value); break;
      case eng::PrefType::String: type = "string"; value = eng::json_quote(e.string_value); break;
    }
    std::printf("{\"key\":%s,\"type\":\"%s\",\"value\":%s}\n", eng::json_quote(e.key).c_str(), type, value.c_str());
  }
  if (skipped > 0) std::fprintf(stderr, "longhaul: %d stored rows have no type the game reads; left out\n", skipped);
  return 0;
}

int Run(const Options& o) {
  std::string dir = o.data_dir.empty() ? DefaultDataDir() : o.data_dir;
  if (!make_data_dir(dir)) return 1;
  std::string prefs_path = dir + "/prefs.sqlite3";
  if (o.print_prefs) return PrintPrefs(prefs_path);
  std::vector<ScriptAction> script;
  if (!o.script.empty()) {
    std::string error;
    if (!LoadScript(o.script, script, error)) {
      std::fprintf(stderr, "longhaul: %s\n", error.c_str());
      return 2;
    }
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "longhaul: --screenshot needs a window; run without --headless (SDL_VIDEODRIVER=offscreen needs no display)\n");
    return 2;
  }

  eng::WorldOptions wo;
  wo.prefs_path = prefs_path;
  wo.analytics_path = dir + "/analytics.jsonl";
  wo.seed = o.seed;
  wo.console_log = true;
  eng::World world(wo);
  world.log().set_console_quiet(true);
  if (!o.trace.empty() && !world.trace().open(o.trace)) {
    std::fprintf(stderr, "longhaul: cannot write the trace file: %s\n", world.trace().error().c_str());
    return 1;
  }
  // The first trace line says where progress goes; writing it also shows
  // whether the trace can be written at all (a full disk, /dev/full).
  const eng::PrefStatus& store = world.prefs().status();
  world.trace().write("store", "\"path\":" + eng::json_quote(prefs_path) + ",\"saved\":" + (store.saving() ? "true" : "false") +
                                   ",\"reason\":" + eng::json_quote(store.reason));
  if (world.trace().failed()) {
    std::fprintf(stderr, "longhaul: cannot write the trace file: %s\n", world.trace().error().c_str());
    return 1;
  }
  if (world.analytics().failed()) {
    std::fprintf(stderr, "longhaul: cannot write the analytics log: %s\n", world.analytics().error().c_str());
    return 1;
  }
  if (!store.saving()) world.log().error("Preference store: progress of this run is not saved: " + store.reason);
  auto& dev = world.device();
  dev.set_memory_mb(o.device_memory > 0 ? o.device_memory : eng::detect_memory_mb());
  dev.set_processor(eng::detect_processor());
  if (o.offline) dev.set_network(eng::NetworkReachability::NotReachable);
  // Headless there is no browser: an address the game opens is logged (a window replaces this).
  dev.set_url_opener([&world](const std::string& url) { world.log().info("Open URL " + url); });
  dev.set_clock_offset(std::chrono::seconds(static_cast<long long>(std::llround(o.clock_offset_hours * 3600.0))));
  if (o.level >= 0) LevelSelection::current_level = o.level;
  dev.set_persistent_data_path(dir);
  CPPluginInitializer::config.content_server = o.content_server;

  scenes::GameSystems systems(world);
  world.service<eng::NotificationService>().set_folder(dir);
  world.service<world::WorldService>().set_cache_dir(std::filesystem::path(dir) / "cache");
  ScriptPlayer player(std::move(script));
  world.add_system(&player);
  std::unique_ptr<autopilot::Autopilot> pilot;
  if (o.autopilot) {
    pilot = std::make_unique<autopilot::Autopilot>(world);
    world.add_system(pilot.get());
  }
  world.set_scenes(scenes::All());
  int scene = o.scene >= 0 ? o.scene : scenes::kStartUp;
  // The start-up scene starts the ads SDK with the player's consent; a run that
  // skips it starts the SDK here, with the consent given earlier (none yet:
  // non-personalised), so rewarded videos are ready when offered.
  if (scene != scenes::kStartUp) world.service<eng::AdsService>().initialize(world.prefs().get_int("UserConsent") == 1);
  world.load_scene_now(scene);

  std::uint64_t ran = 0;
  int status = 0;
  if (o.headless) {
    std::uint64_t frames = o.frames;
    if (frames == 0) frames = FramesFor(o.seconds > 0 ? o.seconds : (pilot ? pilot->tuning().time_limit + 60.0 : 10.0));
    eng::HeadlessBackend backend(world);
    ran = backend.run(frames);
  } else {
    eng::SdlBackendOptions so;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    so.offscreen = driver && std::string(driver) == "offscreen";
    eng::SdlBackend backend(world, so);
    if (!backend.ok()) {
      std::fprintf(stderr, "longhaul: cannot open a window: %s (use --headless to run without one)\n",
                   backend.error().c_str());
      return 1;
    }
    world.service<eng::AdsService>().set_video_seconds(5.0f);
    eng::AdsOverlay::Install(world);
    ran = backend.run(o.frames, o.frames ? 0.0 : o.seconds);
    if (!o.screenshot.empty() && !backend.save_screenshot(o.screenshot)) {
      std::fprintf(stderr, "longhaul: cannot write the screenshot %s\n", o.screenshot.c_str());
      status = 1;
    }
  }
  world.trace().write("exit", "\"frames\":" + std::to_string(ran) + ",\"scene\":" + std::to_string(world.active_scene()));
  world.remove_system(&player);
  if (pilot) {
    world.remove_system(pilot.get());
    if (!pilot->succeeded()) {
      std::fprintf(stderr, "longhaul: the autopilot did not complete the level: %s\n",
                   pilot->failure().empty() ? "the run ended first" : pilot->failure().c_str());
      status = 3;
    }
  }
  if (!world.prefs().status().saving()) {
    std::fprintf(stderr, "longhaul: progress of this run was not saved: %s\n", world.prefs().status().reason.c_str());
    if (status == 0) status = kExitStoreNotSaved;
  }
  for (const std::string* lost : {world.analytics().failed() ? &world.analytics().error() : nullptr,
                                  world.trace().failed() ? &world.trace().error() : nullptr}) {
    if (!lost) continue;
    std::fprintf(stderr, "longhaul: %s\n", lost->c_str());
    if (status == 0) status = kExitOutputLost;
  }
  return status;
}

}  // namespace app
