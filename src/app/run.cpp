#include "app/run.h"

#include "app/autopilot.h"
#include "app/pref_line.h"
#include "app/replay.h"
#include "app/script.h"
#include "app/truck_trace.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <memory>

#include "content/status.h"
#include "core/game_play_info.h"
#include "platform/files/regular_file.h"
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

// Nanoseconds of the system clock, mixed (splitmix64) so that close starts give far-apart seeds.
std::uint64_t ClockSeed() {
  auto z = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// An existing folder is success: create_directories then returns false but leaves ec clear, so ec
// is tested and not the return value.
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
  for (const auto& e : store->all(&skipped)) std::printf("%s\n", PrefLine(e).c_str());
  if (skipped > 0) std::fprintf(stderr, "longhaul: %d stored rows have no type the game reads; left out\n", skipped);
  return 0;
}

int Run(const Options& given) {
  Options o = given;
  const bool replaying = !o.replay.empty(), recording = !o.record.empty();
  Recording rec;
  std::string build, content_hash;
  if (replaying || recording) {
    build = BuildId();
    content_hash = ContentHash(content::Dir());
  }
  if (replaying) {
    std::string error;
    if (!LoadRecording(o.replay, rec, error)) {
      std::fprintf(stderr, "longhaul: %s\n", error.c_str());
      return 2;
    }
    if (std::string why = Incompatible(rec.header, build, content_hash); !why.empty()) {
      std::fprintf(stderr, "longhaul: cannot replay %s: %s; it would not play the same run, so it is not played\n",
                   o.replay.c_str(), why.c_str());
      return 2;
    }
    const ReplayHeader& h = rec.header;
    o.seed = h.seed;
    o.scene = h.scene;
    o.level = h.level;
    o.autopilot = h.autopilot;
    o.autopilot_touch = h.autopilot_touch;
    o.offline = h.offline;
    o.clock_offset_hours = h.clock_offset_hours;
    o.device_memory = h.memory_mb;
  }
  std::string dir = o.data_dir.empty() ? DefaultDataDir() : o.data_dir;
  if (!make_data_dir(dir)) return 1;
  std::string prefs_path = dir + "/prefs.sqlite3";
  if (o.print_prefs) return PrintPrefs(prefs_path);
  std::vector<ScriptAction> script;
  std::string script_text;
  if (replaying && !rec.header.script.empty()) {
    std::string error;
    if (!ParseScript(rec.header.script, script, error)) {
      std::fprintf(stderr, "longhaul: the script of replay %s: %s\n", o.replay.c_str(), error.c_str());
      return 2;
    }
  } else if (!o.script.empty()) {
    std::string error;
    if (!LoadScript(o.script, script, error)) {
      std::fprintf(stderr, "longhaul: %s\n", error.c_str());
      return 2;
    }
    if (recording) {
      std::string why;
      eng::ReadRegularFile(o.script, kMaxScriptBytes, script_text, why);
    }
  }
  // Without --seed every run draws afresh (the free-roaming start, the weather,
  // the reminders); the trace and a recording keep the seed, so a run can be played again.
  const std::uint64_t seed = o.seed ? *o.seed : ClockSeed();
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "longhaul: --screenshot needs a window; run without --headless (SDL_VIDEODRIVER=offscreen needs no display)\n");
    return 2;
  }

  eng::WorldOptions wo;
  // A replay starts from the recorded store, in memory: the player's own files stay untouched.
  wo.prefs_path = replaying ? std::string() : prefs_path;
  wo.analytics_path = replaying ? std::string() : dir + "/analytics.jsonl";
  wo.seed = seed;
  wo.console_log = true;
  eng::World world(wo);
  world.log().set_console_quiet(true);
  if (replaying)
    for (const eng::PrefEntry& e : rec.header.prefs) {
      if (e.type == eng::PrefType::Int) world.prefs().set_int(e.key, static_cast<int>(e.int_value));
      if (e.type == eng::PrefType::Float) world.prefs().set_float(e.key, static_cast<float>(e.float_value));
      if (e.type == eng::PrefType::String) world.prefs().set_string(e.key, e.string_value);
    }
  if (!o.trace.empty() && !world.trace().open(o.trace)) {
    std::fprintf(stderr, "longhaul: cannot write the trace file: %s\n", world.trace().error().c_str());
    return 1;
  }
  // The first trace line says where progress goes; writing it also shows
  // whether the trace can be written at all (a full disk, /dev/full).
  const eng::PrefStatus& store = world.prefs().status();
  world.trace().write("store", "\"path\":" + eng::json_quote(wo.prefs_path) + ",\"saved\":" + (store.saving() ? "true" : "false") +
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
  world.log().info("Random seed " + std::to_string(seed));
  auto& dev = world.device();
  dev.set_memory_mb(o.device_memory > 0 ? o.device_memory : eng::detect_memory_mb());
  dev.set_processor(replaying ? rec.header.processor : eng::detect_processor());
  if (o.offline) dev.set_network(eng::NetworkReachability::NotReachable);
  // Headless there is no browser: an address the game opens is logged (a window replaces this).
  dev.set_url_opener([&world](const std::string& url) { world.log().info("Open URL " + url); });
  dev.set_clock_offset(std::chrono::seconds(static_cast<long long>(std::llround(o.clock_offset_hours * 3600.0))));
  if (o.level >= 0) LevelSelection::current_level = o.level;
  dev.set_persistent_data_path(dir);
  CPPluginInitializer::config.content_server = o.content_server;
  // A recorded run's clock is its start plus game time, so that it reads the same when played again.
  if (replaying || recording) {
    using namespace std::chrono;
    system_clock::time_point start =
        replaying ? system_clock::time_point(milliseconds(rec.header.clock_ms))
                  : time_point_cast<milliseconds>(system_clock::now());
    dev.set_utc_offset(replaying ? rec.header.utc_offset_s : dev.local_now().utc_offset_s);
    dev.set_clock([&world, start] { return start + duration_cast<system_clock::duration>(duration<double>(world.time())); });
  }
  Recorder recorder;
  if (recording) {
    ReplayHeader h;
    h.build = build;
    h.content = content_hash;
    h.seed = seed;
    h.scene = o.scene;
    h.level = o.level;
    h.autopilot = o.autopilot;
    h.autopilot_touch = o.autopilot_touch;
    h.window = !o.headless;
    h.offline = o.offline;
    h.clock_offset_hours = o.clock_offset_hours;
    h.memory_mb = dev.memory_mb();
    h.processor = dev.processor();
    h.clock_ms = std::chrono::duration_cast<std::chrono::milliseconds>(dev.utc_now().time_since_epoch() - dev.clock_offset()).count();
    h.utc_offset_s = dev.local_now().utc_offset_s;
    h.script = script_text;
    h.prefs = world.prefs().all();
    std::string error;
    if (!recorder.open(o.record, h, error)) {
      std::fprintf(stderr, "longhaul: %s\n", error.c_str());
      return 1;
    }
    world.add_system(&recorder);
  }

  scenes::GameSystems systems(world);
  world.service<eng::NotificationService>().set_folder(dir);
  world.service<world::WorldService>().set_cache_dir(std::filesystem::path(dir) / "cache");
  const bool scripted = !script.empty();
  ScriptPlayer player(std::move(script));
  world.add_system(&player);
  TruckTrace truck_trace;
  world.add_system(&truck_trace);
  std::unique_ptr<autopilot::Autopilot> pilot;
  // A touch autopilot's fingers are in its recording: a replay puts them down, not the autopilot again.
  if (o.autopilot || (o.autopilot_touch && !replaying)) {
    pilot = std::make_unique<autopilot::Autopilot>(world);
    // A script that goes on after the level has its say first.
    if (scripted) pilot->may_quit = [&player] { return player.finished(); };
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
  if (replaying && rec.header.window) world.service<eng::AdsService>().set_video_seconds(5.0f);
  player.set_replaying(replaying);
  if (replaying && o.headless) {
    eng::InputFeed feed(world);
    Player input(rec, feed);
    while (ran < rec.frame_count && !world.device().quit_requested()) {
      world.frame(input.next_frame(world));
      ++ran;
    }
  } else if (o.headless) {
    std::uint64_t frames = o.frames;
    if (frames == 0) frames = FramesFor(o.seconds > 0 ? o.seconds : (pilot ? pilot->tuning().time_limit + 60.0 : 10.0));
    eng::HeadlessBackend backend(world);
    // A script's fingers (and the touch autopilot's) go through the same input path as a window's.
    eng::InputFeed feed(world);
    if (recording) feed.set_listener([&recorder](const eng::InputEvent& ev) { recorder.on_input(ev); });
    backend.set_before_frame([&feed] {
      eng::Input::instance().begin_frame();
      feed.flush();
    });
    player.set_feed(&feed);
    if (pilot && o.autopilot_touch) pilot->UseFingers(feed);
    ran = backend.run(frames);
    player.set_feed(nullptr);
  } else {
    eng::SdlBackendOptions so;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    so.offscreen = driver && std::string(driver) == "offscreen";
    std::unique_ptr<Player> input;
    eng::SdlBackend backend(world, so);
    if (!backend.ok()) {
      std::fprintf(stderr, "longhaul: cannot open a window: %s (use --headless to run without one)\n",
                   backend.error().c_str());
      return 1;
    }
    world.service<eng::AdsService>().set_video_seconds(5.0f);
    if (recording) {
      // The window set the device's screen and sensors as it opened: those come first.
      eng::InputEvent e;
      e.kind = eng::InputEvent::Kind::Screen;
      e.x = static_cast<float>(dev.screen_width());
      e.y = static_cast<float>(dev.screen_height());
      e.z = dev.screen_dpi();
      recorder.on_input(e);
      e.kind = eng::InputEvent::Kind::HasAccel;
      e.down = dev.has_accelerometer();
      recorder.on_input(e);
      backend.feed().set_listener([&recorder](const eng::InputEvent& ev) { recorder.on_input(ev); });
    }
    eng::AdsOverlay::Install(world);
    player.set_feed(&backend.feed());
    if (pilot && o.autopilot_touch) pilot->UseFingers(backend.feed());
    if (replaying) {
      input = std::make_unique<Player>(rec, backend.feed());
      backend.set_drive([&] { return input->next_frame(world); });
      ran = backend.run(rec.frame_count);
    } else {
      ran = backend.run(o.frames, o.frames ? 0.0 : o.seconds);
    }
    player.set_feed(nullptr);
    if (!o.screenshot.empty() && !backend.save_screenshot(o.screenshot)) {
      std::fprintf(stderr, "longhaul: cannot write the screenshot %s\n", o.screenshot.c_str());
      status = 1;
    }
  }
  if (replaying || recording) {
    const std::string state = StateHash(world);
    world.trace().write("state", "\"hash\":\"" + state + "\"");
    std::printf("longhaul: state hash %s after %llu frames\n", state.c_str(), static_cast<unsigned long long>(ran));
    if (recording) {
      world.remove_system(&recorder);
      recorder.finish(ran, state);
      if (recorder.failed()) {
        std::fprintf(stderr, "longhaul: writing the recording %s failed; it is incomplete\n", o.record.c_str());
        status = kExitOutputLost;
      }
    }
    if (replaying && !rec.ended) {
      std::printf("longhaul: the recording has no end (its run was cut short): played its %llu frames, nothing to compare\n",
                  static_cast<unsigned long long>(ran));
    } else if (replaying && (ran != rec.frame_count || state != rec.state)) {
      std::fprintf(stderr,
                   "longhaul: the replay diverged: it ended after %llu frames in state %s; the recording ended after "
                   "%llu frames in state %s\n",
                   static_cast<unsigned long long>(ran), state.c_str(), static_cast<unsigned long long>(rec.frame_count),
                   rec.state.c_str());
      status = kExitReplayDiverged;
    } else if (replaying) {
      std::printf("longhaul: the replay matches its recording\n");
    }
  }
  // Where the rig ended up, for tests that drive by touch and check where the truck went.
  truck_trace.finish(world);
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
  // A refused touch stops the run (the log said why): the script asked for what no finger can do.
  if (!player.error().empty()) status = 2;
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
