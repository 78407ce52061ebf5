// The browser tests' hook, linked only into longhaul_test (never into the
// page players get). Through it a test hands the running game script lines in
// the desktop's --script format, reads the trace and the store, and reads the
// frames' CPU time for the bench:
//
//   Module.ccall("longhaul_test_script", "string", ["string"], [lines])  // "" or the error
//   Module.ccall("longhaul_test_trace", "string", [], [])                // JSON lines so far
//
// A script's "at" counts game seconds from the moment it is handed in: a
// page's run starts at load, before a test can speak.
#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/autopilot.h"
#include "app/pref_line.h"
#include "app/script.h"
#include "app/web_main.h"
#include "frontend/level_selection.h"
#include "platform/render/ui_layout.h"
#include "platform/scene/analytics.h"
#include "platform/scene/numbers.h"
#include "scenes/scene_list.h"

namespace app {

namespace {

constexpr const char* kTracePath = "/tmp/longhaul-trace.jsonl";

WebGame* g_game = nullptr;
std::vector<std::unique_ptr<ScriptPlayer>> g_players;
std::string g_reply;

// The CPU time of every frame since the last reset, and the scene it ran in
// (the one it began in: a load's last frame is the loading screen's).
class FrameClock : public eng::System {
 public:
  void input(eng::World& world) override {
    scene_ = world.active_scene();
    start_ = emscripten_get_now();
  }
  void end_frame(eng::World&) override {
    if (scene_ >= 0) samples.push_back({scene_, emscripten_get_now() - start_});
    scene_ = -1;
  }
  struct Sample {
    int scene;
    double ms;
  };
  std::vector<Sample> samples;

 private:
  int scene_ = -1;
  double start_ = 0;
};
FrameClock g_clock;

void Install(WebGame& game) {
  g_game = &game;
  eng::World& world = *game.world;
  if (!world.trace().open(kTracePath)) world.log().error("Test hook: cannot open the trace " + std::string(kTracePath));
  world.add_system(&g_clock);
}

const struct Register {
  Register() { web_test_hook = &Install; }
} g_register;

}  // namespace

}  // namespace app

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* longhaul_test_script(const char* text) {
  using namespace app;
  g_reply.clear();
  if (!g_game || !g_game->world) return (g_reply = "the game has not started").c_str();
  std::vector<ScriptAction> actions;
  if (!ParseScript(text ? text : "", actions, g_reply)) return g_reply.c_str();
  const double now = g_game->world->time();
  for (ScriptAction& a : actions) a.at += now;
  std::stable_sort(actions.begin(), actions.end(), [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
  g_players.push_back(std::make_unique<ScriptPlayer>(std::move(actions)));
  // Fingers go in by the page's own input door, as the browser's touches do.
  g_players.back()->set_feed(&g_game->backend->feed());
  g_game->world->add_system(g_players.back().get());
  return g_reply.c_str();
}

// 1 once every script handed in has played out, 0 while one plays, -1 when
// one stopped on a refused touch (longhaul_test_script_error says why).
EMSCRIPTEN_KEEPALIVE int longhaul_test_scripts_done() {
  int done = 1;
  for (const auto& p : app::g_players) {
    if (!p->error().empty()) return -1;
    if (!p->finished()) done = 0;
  }
  return done;
}

EMSCRIPTEN_KEEPALIVE const char* longhaul_test_script_error() {
  app::g_reply.clear();
  for (const auto& p : app::g_players)
    if (!p->error().empty()) app::g_reply = p->error();
  return app::g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* longhaul_test_trace() {
  using namespace app;
  std::ifstream in(kTracePath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  g_reply = s.str();
  return g_reply.c_str();
}

// Every stored key as --print-prefs prints it (a JSON line each).
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_prefs() {
  using namespace app;
  g_reply.clear();
  if (!g_game || !g_game->world) return g_reply.c_str();
  for (const eng::PrefEntry& e : g_game->world->prefs().all()) g_reply += PrefLine(e) + "\n";
  return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE double longhaul_test_time() {
  return app::g_game && app::g_game->world ? app::g_game->world->time() : -1.0;
}

EMSCRIPTEN_KEEPALIVE int longhaul_test_scene() {
  return app::g_game && app::g_game->world ? app::g_game->world->active_scene() : -1;
}

// Where a finger can touch the widget `name` (the first reachable one of that
// name), as {"x","y"} in CSS pixels of the page from its top-left corner, or
// {"why"}: what stops a finger.
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_touch_point(const char* name) {
  using namespace app;
  g_reply = "{\"why\":\"the game has not started\"}";
  if (!g_game || !g_game->world || !name) return g_reply.c_str();
  eng::World& world = *g_game->world;
  eng::WebBackend& b = *g_game->backend;
  const eng::Vec2 screen(static_cast<float>(b.width()), static_cast<float>(b.height()));
  std::string why = "no widget is named " + eng::json_quote(name);
  for (eng::GameObject* o : world.find_all(name)) {
    const eng::ui::TouchPoint tp = eng::ui::touch_point(world, screen, *o);
    if (!tp.ok) {
      why = tp.why;
      continue;
    }
    g_reply = "{\"x\":" + eng::shortest_text(tp.point.x / b.css_to_px_x()) + ",\"y\":" +
              eng::shortest_text((screen.y - tp.point.y) / b.css_to_px_y()) + "}";
    return g_reply.c_str();
  }
  g_reply = "{\"why\":" + eng::json_quote(why) + "}";
  return g_reply.c_str();
}

// The first active object tagged `tag`: its world position and forward
// direction, as JSON, or "null".
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_tagged(const char* tag) {
  using namespace app;
  g_reply = "null";
  if (!g_game || !g_game->world || !tag) return g_reply.c_str();
  if (eng::GameObject* o = g_game->world->find_with_tag(tag)) {
    const eng::Vec3 p = o->position(), f = o->forward();
    auto n = [](float v) { return eng::shortest_text(v); };
    g_reply = "{\"position\":[" + n(p.x) + "," + n(p.y) + "," + n(p.z) + "],\"forward\":[" + n(f.x) + "," + n(f.y) +
              "," + n(f.z) + "]}";
  }
  return g_reply.c_str();
}

// The page's size in game pixels (the canvas's drawing buffer).
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_screen() {
  using namespace app;
  g_reply = "null";
  if (g_game && g_game->backend)
    g_reply = "{\"width\":" + std::to_string(g_game->backend->width()) + ",\"height\":" +
              std::to_string(g_game->backend->height()) + "}";
  return g_reply.c_str();
}

// Runs `frames` undrawn frames at once (see WebBackend::run_undrawn): their
// milliseconds in all.
EMSCRIPTEN_KEEPALIVE double longhaul_test_run_undrawn(int frames) {
  return app::g_game && app::g_game->backend ? app::g_game->backend->run_undrawn(frames) : -1.0;
}

// The desktop bench's autopilot_gameplay_frame, in the page: career level 1
// loaded at once and driven to its end by the autopilot, undrawn; JSON with
// the frames, their mean time and whether the level was completed.
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_autopilot_frame() {
  using namespace app;
  g_reply = "null";
  if (!g_game || !g_game->world) return g_reply.c_str();
  eng::World& world = *g_game->world;
  LevelSelection::current_level = 0;
  world.load_scene_now(scenes::kGameplay);
  autopilot::Autopilot pilot(world);
  world.add_system(&pilot);
  double ms = 0.0;
  const int frames = g_game->backend->run_undrawn_until(60 * 1800, [&] { return pilot.finished(); }, ms);
  world.remove_system(&pilot);
  g_reply = "{\"frames\":" + std::to_string(frames) + ",\"ms_per_frame\":" +
            eng::shortest_text(frames ? ms / frames : 0.0) + ",\"completed\":" + (pilot.succeeded() ? "true" : "false") + "}";
  return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int longhaul_test_persists_done() { return eng::persists_done(); }
EMSCRIPTEN_KEEPALIVE int longhaul_test_persist_busy() { return eng::persist_busy() ? 1 : 0; }

// The frames' CPU time in `scene` since the last call: count, median, 90th
// percentile and longest in ms, as JSON; then the record starts again.
EMSCRIPTEN_KEEPALIVE const char* longhaul_test_frame_ms(int scene) {
  using namespace app;
  std::vector<double> ms;
  for (const auto& s : g_clock.samples)
    if (s.scene == scene) ms.push_back(s.ms);
  g_clock.samples.clear();
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  g_reply = "{\"frames\":" + std::to_string(ms.size()) + ",\"median_ms\":" + eng::shortest_text(at(0.5)) +
            ",\"p90_ms\":" + eng::shortest_text(at(0.9)) + ",\"max_ms\":" + eng::shortest_text(at(1.0)) + "}";
  return g_reply.c_str();
}

}  // extern "C"
