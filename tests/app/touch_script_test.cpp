// Script fingers: `touch` and `drag` go through the same input path as a
// window's fingers, land where a player could put a finger, and stop the run
// when the widget they name is hidden, inactive, off-screen or covered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/backend/sdl/input.h"
#include "platform/backend/sdl/input_feed.h"
#include "platform/ui/widgets.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs app scripts against a small canvas of widgets, stepping the world by hand, and then against
// the built game as a child process. In the first kind, Screen's buttons append their press,
// release and click to one list, so a test reads back what the script's fingers did and in which
// order. A ScriptPlayer registered as a world system plays the parsed lines through an InputFeed,
// which the stepping loop flushes before every frame. In the second kind, the evidence is the exit
// status and the output, trace and recording files left in a temporary folder.
struct Screen {
  eng::World w;
  eng::GameObject* canvas = nullptr;
  std::vector<std::string> calls;
  Screen() {
    canvas = w.create("Canvas");
    canvas->add<eng::ui::Canvas>();
  }
  eng::ui::RectTransform* place(eng::GameObject* o, eng::Vec2 anchor, eng::Vec2 size) {
    auto* rt = o->add<eng::ui::RectTransform>();
    // Anchor and pivot are the same point, so a widget sits flush in its corner or exactly
    // centred: {1, 0} puts its own {1, 0} corner on the canvas's.
    rt->anchor_min = rt->anchor_max = rt->pivot = anchor;
    rt->size = size;
    return rt;
  }
  eng::ui::Button* button(const std::string& name, eng::Vec2 anchor, eng::Vec2 size) {
    eng::GameObject* o = w.create(name, canvas);
    place(o, anchor, size);
    auto* b = o->add<eng::ui::Button>();
    for (auto* list : {&b->on_press, &b->on_release, &b->on_click}) {
      const char* what = list == &b->on_press ? " down" : list == &b->on_release ? " up" : " click";
      eng::ui::Binding bind;
      // The binding keeps a pointer to this Screen, so a Screen must stay where it was built for
      // as long as its buttons can fire.
      bind.fn = [this, name, what] { calls.push_back(name + what); };
      list->push_back(bind);
    }
    return b;
  }
};

TEST(ScriptTouch, FingersPressHoldAndDragThroughTheScreenAndACoveredButtonStopsTheRun) {
  std::vector<app::ScriptAction> actions;
  std::string error;
  // The finger on Gas goes down at 0.2 and up at 0.7, the drag runs from 1.2 to 1.7, and the
  // checks below are timed between those moments.
  ASSERT_TRUE(app::ParseScript(R"({"at": 0.2, "touch": "Gas", "seconds": 0.5}
{"at": 1.0, "touch": [100, 100]}
{"at": 1.2, "drag": [[40, 680], [440, 680]], "seconds": 0.5}
{"at": 2.0, "touch": "Under"}
{"at": 2.5, "touch": "Gas"}
)",
                               actions, error))
      << error;
  Screen s;
  s.button("Gas", {1, 0}, {200, 200});
  s.button("Horn", {0, 0}, {200, 200});
  s.button("Under", {0.5f, 0.5f}, {200, 100});
  // Created after Under on the same canvas, and larger (300x300 over 200x100, both centred), the
  // card hides the whole button. It has only an Image and no handler, yet that is enough to block
  // a touch.
  eng::GameObject* card = s.w.create("Card", s.canvas);
  s.place(card, {0.5f, 0.5f}, {300, 300});
  card->add<eng::ui::Image>();
  eng::GameObject* vol = s.w.create("Volume", s.canvas);
  s.place(vol, {0, 1}, {400, 80});
  auto* slider = vol->add<eng::ui::Slider>();
  slider->max_value = 1.0f;

  eng::InputFeed feed(s.w);
  app::ScriptPlayer player(std::move(actions));
  player.set_feed(&feed);
  s.w.add_system(&player);
  // The argument is a world time to reach, not a duration. The small margin stops rounding in the
  // summed frame times from adding an extra frame.
  auto seconds = [&](double t) {
    while (s.w.time() < t - 1e-6) {
      eng::Input::instance().begin_frame();
      feed.flush();
      s.w.frame();
    }
  };
  seconds(0.5);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Gas down"})) << "held by the finger";
  seconds(0.95);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Gas down", "Gas up", "Gas click"}));
  s.calls.clear();
  seconds(1.1);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Horn down", "Horn up", "Horn click"})) << "a touch at a pixel";
  seconds(1.45);
  // Half way through the drag the finger is at x = 240 on a slider 400 wide, about 0.6; the wide
  // bounds leave room for frame timing.
  EXPECT_GT(slider->value(), 0.2f);
  EXPECT_LT(slider->value(), 0.8f) << "half way along the drag";
  seconds(1.8);
  // The drag ends at x = 440, past the slider's right edge at 400, so the value stops at its
  // maximum.
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  s.calls.clear();
  // Runs past 2.5, when the last line would press Gas again; the list was just cleared, so any
  // entry would show that the script went on.
  seconds(3.0);
  EXPECT_NE(player.error().find("script line 4: touch refused: \"Under\" is covered by \"Card\""), std::string::npos)
      << player.error();
  EXPECT_TRUE(s.w.device().quit_requested());
  EXPECT_TRUE(s.calls.empty()) << "nothing after the refused touch runs";
  // The player is destroyed before the world, being declared later, so it is unregistered first.
  // The input is one shared instance, reset so that no finger state reaches the next test.
  s.w.remove_system(&player);
  eng::Input::instance().reset();
}

// A wait holds the script until the widget can be touched and moves every later line back by the
// time waited; one that never comes stops the run, naming what stood in the way.
TEST(ScriptTouch, AWaitHoldsTheLaterLinesUntilTheButtonCanBeTouched) {
  std::vector<app::ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(app::ParseScript(R"({"at": 0.5, "wait": "Next", "seconds": 10}
{"at": 1.0, "touch": "Next"}
{"at": 1.5, "wait": "Gone", "seconds": 2}
{"at": 2.0, "touch": "Next"}
)",
                               actions, error))
      << error;
  Screen s;
  eng::ui::Button* next = s.button("Next", {0.5f, 0.5f}, {200, 100});
  next->object().set_active(false);
  eng::InputFeed feed(s.w);
  app::ScriptPlayer player(std::move(actions));
  player.set_feed(&feed);
  s.w.add_system(&player);
  auto until = [&](double t) {
    while (s.w.time() < t - 1e-6) {
      eng::Input::instance().begin_frame();
      feed.flush();
      s.w.frame();
    }
  };
  // The wait starts at 0.5 and may last 10 s, so at 3.0 it is still pending.
  until(3.0);
  EXPECT_TRUE(s.calls.empty()) << "still waiting for the button";
  next->object().set_active(true);
  until(3.2);
  EXPECT_TRUE(s.calls.empty()) << "the touch comes half a second after the wait ends";
  until(3.6);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Next down", "Next up", "Next click"}));
  // The wait took about 2.5 s (0.5 to 3.0), so the touch written for 1.0 lands near 3.5, and world
  // time 3.6 is script time 1.1.
  EXPECT_NEAR(player.script_time(s.w), 1.1, 0.05);
  // The second wait, written for 1.5, starts near 4.0 and gives up near 6.0, so the run has
  // stopped well before 7.0.
  until(7.0);
  EXPECT_NE(player.error().find("script line 3: wait refused: \"Gone\" could not be touched within 2 s: no shown "
                                "widget is named \"Gone\""),
            std::string::npos)
      << player.error();
  EXPECT_EQ(s.calls.size(), 3u) << "nothing after the wait that failed";
  s.w.remove_system(&player);
  eng::Input::instance().reset();

  // A wait must carry a time limit, and its target must be a name, not a number.
  for (const char* bad : {R"({"at": 1, "wait": "X"})", R"({"at": 1, "wait": "", "seconds": 1})",
                          R"({"at": 1, "wait": 3, "seconds": 1})"}) {
    std::vector<app::ScriptAction> out;
    EXPECT_FALSE(app::ParseScript(bad, out, error)) << bad;
  }
}

// A file that can't be opened reads as an empty string, so a missing output fails the text search
// that follows instead of throwing.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TouchRun : ::testing::Test {
  testing_support::TempFolder folder{"touch"};
  std::string bin;
  void SetUp() override {
    const char* b = std::getenv("LONGHAUL_BIN");
    // Skipping in SetUp also keeps the test body from running, so bin is set whenever Longhaul is
    // called.
    if (!b) GTEST_SKIP() << "LONGHAUL_BIN not set";
    bin = b;
  }
  // Each call overwrites the same script file and reuses the same data folder; only the output
  // file is the caller's choice, and it takes both output streams.
  int Longhaul(const std::string& script, const std::string& args, const std::string& out) {
    std::ofstream(folder / "s.jsonl", std::ios::trunc) << script;
    std::string cmd = bin + " --headless --data-dir " + (folder / "data").string() + " --script " +
                      (folder / "s.jsonl").string() + " " + args + " > " + (folder / out).string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    // Anything but a normal exit becomes -1, which can't be mistaken for the 0 or 2 the test
    // expects.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

TEST_F(TouchRun, AHiddenButtonStopsTheRunWithStatusTwoAndRecordedTouchesReplayToTheSameState) {
  // The pause button is hidden behind the delivery card at first.
  EXPECT_EQ(Longhaul(R"({"at": 0.5, "touch": "PauseButton"})", "--scene 8 --level 1 --seconds 3 --trace " +
                                                                   (folder / "t0.jsonl").string(),
                     "hidden.txt"),
            2);
  EXPECT_NE(Read(folder / "hidden.txt").find("touch refused: no shown widget is named \"PauseButton\""), std::string::npos)
      << Read(folder / "hidden.txt");
  EXPECT_NE(Read(folder / "t0.jsonl").find("touch refused"), std::string::npos) << "the trace says why the run stopped";

  // Start the engine and drive off by fingers; record it, and replay it.
  const std::string drive = R"({"at": 0.5, "touch": "StartGameButton"}
{"at": 1.0, "touch": "EngnieStartButton"}
{"at": 3.0, "touch": "ThrottlePedal", "seconds": 3}
{"at": 6.5, "touch": "BrakePedal", "seconds": 1}
{"at": 8.0, "touch": "PauseButton"}
)";
  ASSERT_EQ(Longhaul(drive, "--scene 8 --level 1 --seconds 9 --trace " + (folder / "t1.jsonl").string() + " --record " +
                                (folder / "rec.jsonl").string(),
                     "rec.txt"),
            0)
      << Read(folder / "rec.txt");
  const std::string trace = Read(folder / "t1.jsonl");
  EXPECT_NE(trace.find("\"name\":\"EngineStart\",\"shown\":false"), std::string::npos) << "the engine-start card closed";
  EXPECT_NE(trace.find("\"name\":\"Pause\",\"shown\":true"), std::string::npos) << "the pause card opened";
  // The recording holds the fingers as the touch events they are: five down, five up.
  const std::string rec = Read(folder / "rec.jsonl");
  std::size_t downs = 0, ups = 0;
  // Stepping one past each match keeps the search from finding the same event again.
  for (std::size_t at = 0; (at = rec.find("\"e\":\"down\"", at)) != std::string::npos; ++at) ++downs;
  for (std::size_t at = 0; (at = rec.find("\"e\":\"up\"", at)) != std::string::npos; ++at) ++ups;
  EXPECT_EQ(downs, 5u);
  EXPECT_EQ(ups, 5u);
  // The replay gets neither the script nor the scene, level and length, only the recording, and a
  // data folder of its own so that nothing saved by the recorded run can help it match.
  std::string cmd = bin + " --headless --replay " + (folder / "rec.jsonl").string() + " --data-dir " +
                    (folder / "other").string() + " > " + (folder / "replay.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(folder / "replay.txt");
  EXPECT_NE(Read(folder / "replay.txt").find("the replay matches its recording"), std::string::npos)
      << Read(folder / "replay.txt");
}

}  // namespace
