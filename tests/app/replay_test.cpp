// Recorded runs played again: a scripted career level recorded on the real
// executable and replayed headless gives the same trace and end state; a
// recording of other content or another build is refused; the input of a
// window run (every kind of event) survives the file and is applied again in
// the same frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.h"
#include "platform/prefs/pref_store.h"
#include "support/street_layout.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Engine start, reverse onto the trailer, then cruise into the bay, declining
// the offer to park automatically (as the scripted career test plays it).
const char* kScript = R"({"at": 0.5, "invoke": "UIManager", "op": "EngnieStart"}
{"at": 2.0, "invoke": "MobileInputManager", "op": "GearValue"}
{"at": 2.1, "invoke": "MobileInputManager", "op": "ThrottleDown"}
{"at": 7.0, "invoke": "MobileInputManager", "op": "ThrottleUp"}
{"at": 7.1, "invoke": "MobileInputManager", "op": "GearValue"}
{"at": 7.2, "invoke": "MobileInputManager", "op": "SpeedLimitUpdate", "arg": -11.86}
{"at": 7.3, "invoke": "MobileInputManager", "op": "HandBrakeUp"}
{"at": 7.4, "invoke": "MobileInputManager", "op": "AutoAcceleration"}
{"at": 94.5, "invoke": "UIManager", "op": "AutoParking", "arg": false}
{"at": 94.6, "invoke": "MobileInputManager", "op": "AutoAcceleration"}
{"at": 120, "quit": true}
)";

// Reads in binary because the SQLite store is compared byte for byte through it as well as the
// text files. A file that cannot be opened gives an empty string rather than an error.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The trace without what a replay may say differently: where the store is
// (a replay keeps it in memory) and measured durations.
std::vector<std::string> Comparable(const fs::path& trace) {
  // Lines stay in order and one for one, apart from the dropped store lines, so comparing two
  // results also catches a line that was added, lost or moved.
  std::vector<std::string> out;
  std::istringstream in(Read(trace));
  for (std::string l; std::getline(in, l);) {
    if (l.find("\"type\":\"store\"") != std::string::npos) continue;
    // " in 123 ms" reads " in N ms".
    for (std::size_t at = l.find(" in "); at != std::string::npos; at = l.find(" in ", at + 1)) {
      // `at + 4` is the first character after " in ". The search matched four characters, so `end`
      // starts no further than the end of the line and `compare` cannot throw.
      std::size_t end = at + 4;
      while (end < l.size() && l[end] >= '0' && l[end] <= '9') ++end;
      // At least one digit must be followed directly by " ms". " in 123 ms" gives `end` = `at` + 7
      // and the three digits become "N", while a phrase such as " in the bay" is left as it is.
      if (end > at + 4 && l.compare(end, 3, " ms") == 0) l.replace(at + 4, end - at - 4, "N");
    }
    out.push_back(l);
  }
  return out;
}

// Finds the end-state line in a run's captured output. It returns an empty string when the run
// printed none, so a caller must rule that out before comparing two runs, since two empty strings
// are equal.
std::string StateLine(const fs::path& out) {
  std::istringstream in(Read(out));
  for (std::string l; std::getline(in, l);)
    if (l.rfind("longhaul: state hash ", 0) == 0) return l;
  return {};
}

// Gives each test its own content folder, with the real levels and trucks and a small street as
// the road network. Because these are copies, a test can alter its content without touching the
// source tree.
struct CareerRecording : ::testing::Test {
  testing_support::TempFolder folder{"replay"};
  fs::path content = folder / "content";
  std::string bin;

  // A skip here also keeps the test body from running, so the body can count on `bin` being set
  // and the files being in place.
  void SetUp() override {
    const char* b = std::getenv("LONGHAUL_BIN");
    if (!b) GTEST_SKIP() << "LONGHAUL_BIN not set";
    bin = b;
    // Neither `copy_file` nor `ofstream` makes missing folders, so both subfolders have to exist
    // before the lines below.
    fs::create_directories(content / "world");
    fs::create_directories(content / "vehicles");
    fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "levels.json", content / "levels.json");
    fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "vehicles" / "trucks.json", content / "vehicles" / "trucks.json");
    // The unnamed stream closes at the end of its statement, so the file is complete on disk
    // before the executable is started.
    std::ofstream(content / "world" / "road_network.json") << testlayout::kStreet;
    std::ofstream(folder / "run.jsonl") << kScript;
  }
  // Runs the executable on the fixture's content folder, which the shell sets for this one
  // command, and collects stdout and stderr in the file `out` inside the test folder. Returns the
  // exit status, or -1 if the command did not exit normally.
  int Longhaul(const std::string& args, const std::string& out) {
    std::string cmd = "LONGHAUL_CONTENT=" + content.string() + " " + bin + " " + args + " > " + (folder / out).string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    // `std::system` returns a wait status, not the exit code: on Linux an exit with 2 comes back
    // as 512, and WEXITSTATUS turns it into 2 again.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

// Records one run, replays it into another data folder and compares traces and state hashes, then
// feeds in altered copies of the recording and checks exit status and message. The content change
// has to come last, because after it the good recording is refused too.
TEST_F(CareerRecording, ReplaysHeadlessToTheSameTraceAndStateAndRefusesOtherContentOrBuilds) {
  // A player with progress already: the replay must start from the recorded store, not an empty one.
  fs::create_directories(folder / "data");
  {
    // The inner scope closes the store before the executable opens the same file.
    eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
    store.set_int("TotalEarning", 4321);
    store.set_int("LevelNumber1", 1);
  }
  const std::string data = " --data-dir " + (folder / "data").string();
  // The script quits at 120 s, ahead of the 150 s limit given here.
  ASSERT_EQ(Longhaul("--headless --seconds 150 --scene 8 --level 1 --script " + (folder / "run.jsonl").string() +
                         " --trace " + (folder / "t1.jsonl").string() + " --record " + (folder / "rec.jsonl").string() + data,
                     "out1.txt"),
            0)
      << testing_support::Tail(folder / "out1.txt");
  // Without this check, two runs that both got stuck early could still compare equal and prove
  // little about a whole level.
  ASSERT_NE(Read(folder / "t1.jsonl").find("\"name\":\"LevelComplete\",\"shown\":true"), std::string::npos)
      << "the recorded run should reach the result screen";
  // Taken after the recorded run, which may itself write to the store, and before any replay, so a
  // later difference can only come from replaying.
  const std::string stored_after = Read(folder / "data" / "prefs.sqlite3");

  // Played into another (empty) data folder: the recording alone makes the run.
  ASSERT_EQ(Longhaul("--headless --replay " + (folder / "rec.jsonl").string() + " --trace " + (folder / "t2.jsonl").string() +
                         " --data-dir " + (folder / "other").string(),
                     "out2.txt"),
            0)
      << testing_support::Tail(folder / "out2.txt");
  EXPECT_EQ(Comparable(folder / "t1.jsonl"), Comparable(folder / "t2.jsonl"));
  // Must come before the comparison, which would also hold if neither run had printed a hash.
  ASSERT_FALSE(StateLine(folder / "out1.txt").empty());
  EXPECT_EQ(StateLine(folder / "out1.txt"), StateLine(folder / "out2.txt"));
  EXPECT_NE(Read(folder / "out2.txt").find("the replay matches its recording"), std::string::npos);
  EXPECT_EQ(Read(folder / "data" / "prefs.sqlite3"), stored_after) << "a replay must not touch the player's store";
  // The replay was pointed at this folder, yet it must leave no store file there.
  EXPECT_FALSE(fs::exists(folder / "other" / "prefs.sqlite3"));

  // Recordings this build and content cannot play the same: refused before the run, with the reason.
  const std::string rec = Read(folder / "rec.jsonl");
  const std::string header = rec.substr(0, rec.find('\n'));
  struct Case {
    const char* name;
    std::string text;
    int status;
    const char* says;
  };
  // Returns a copy of the good recording with the first occurrence of `from` replaced. If the text
  // is not there the test fails at this point, instead of going on with an unchanged recording
  // that would play normally.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = rec;
    auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // The 9 is the length of the key with its colon and opening quote, and the 16 characters after
  // it are the value. The state is looked up with `rfind` to take the last such key in the
  // recording.
  const std::string build = header.substr(header.find("\"build\":\"") + 9, 16);
  const std::string state = rec.substr(rec.rfind("\"state\":\"") + 9, 16);
  std::string flipped_build = build, flipped_state = state;
  // Changes the first character to one that surely differs and keeps the length: "0a" would become
  // "1a", and "7f" would become "0f".
  flipped_build[0] = build[0] == '0' ? '1' : '0';
  flipped_state[0] = state[0] == '0' ? '1' : '0';
  // Status 2 goes with a recording that is turned down from its header. Status 6 goes with one
  // that was played but ended in another state than it recorded.
  const std::vector<Case> cases = {
      {"another build", replaced("\"build\":\"" + build, "\"build\":\"" + flipped_build), 2, "recorded by another build"},
      {"a later format", replaced("\"longhaul_replay\":1", "\"longhaul_replay\":2"), 2, "of format 2"},
      {"another end state", replaced("\"state\":\"" + state, "\"state\":\"" + flipped_state), 6, "the replay diverged"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder / "bad.jsonl", std::ios::trunc) << c.text;
    EXPECT_EQ(Longhaul("--headless --replay " + (folder / "bad.jsonl").string() + " --data-dir " + (folder / "other").string(),
                       "bad.txt"),
              c.status)
        << c.name << "\n" << Read(folder / "bad.txt");
    EXPECT_NE(Read(folder / "bad.txt").find(c.says), std::string::npos) << c.name << "\n" << Read(folder / "bad.txt");
  }

  // The content changed by one byte: the replay says so and does not run.
  std::ofstream(content / "levels.json", std::ios::app) << " ";
  // This is the unaltered recording that played earlier with status 0, so the one added space in
  // levels.json is what turns it down.
  EXPECT_EQ(Longhaul("--headless --replay " + (folder / "rec.jsonl").string() + " --trace " + (folder / "t3.jsonl").string() +
                         " --data-dir " + (folder / "other").string(),
                     "out3.txt"),
            2);
  EXPECT_NE(Read(folder / "out3.txt").find("recorded with other content"), std::string::npos) << Read(folder / "out3.txt");
  EXPECT_FALSE(fs::exists(folder / "t3.jsonl")) << "a refused replay runs nothing";
}

// Every kind of event a window run feeds, recorded in the frames it came in,
// read back and applied again: the input and device facts end up the same.
TEST(ReplayInput, EveryEventKindSurvivesTheFileAndLandsInItsFrame) {
  using K = eng::InputEvent::Kind;
  // Arguments follow the order of the event's fields so the table below stays one event per entry.
  // Screen puts width, height and dpi into x, y and z.
  auto ev = [](K k, std::string name, int id, float x, float y, float z, bool down, bool mouse = false) {
    eng::InputEvent e;
    e.kind = k;
    e.name = std::move(name);
    e.id = id;
    e.x = x;
    e.y = y;
    e.z = z;
    e.down = down;
    e.mouse = mouse;
    return e;
  };
  // Per frame (frame 2 has none and runs a slow, odd frame time).
  const std::vector<std::vector<eng::InputEvent>> frames = {
      {ev(K::Screen, "", 0, 1024, 600, 326.5f, false), ev(K::HasAccel, "", 0, 0, 0, 0, true),
       ev(K::Key, "w", 0, 0, 0, 0, true), ev(K::Axis, "gamepad leftx", 0, -0.73f, 0, 0, false)},
      {},
      {ev(K::PointerDown, "", 3, 100.25f, 200.5f, 0, false), ev(K::PointerDown, "", eng::Input::kMouseFinger, 5, 6, 0, false, true),
       ev(K::MouseButton, "", 0, 0, 0, 0, true), ev(K::Mouse, "", 0, 5, 6, 0, false), ev(K::Accel, "", 0, 0.1f, -0.98f, 0.2f, false)},
      {ev(K::PointerMove, "", 3, 140.75f, 190.0f, 0, false), ev(K::Key, "w", 0, 0, 0, 0, false),
       ev(K::Controller, "Pad \"X\"", 0, 0, 0, 0, true), ev(K::Key, "gamepad a", 0, 0, 0, 0, true)},
      {ev(K::PointerUp, "", eng::Input::kMouseFinger, 7, 8, 0, true)},
  };
  // One frame time per entry of `frames`, matched by index, so the two lists must have the same
  // length. 0.0731 is no multiple of 1/60, so a replay that assumed a fixed step would show
  // another time.
  const std::vector<float> dts = {1.0f / 60.0f, 0.0731f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 60.0f};
  struct Seen {
    std::vector<std::string> frames;  // what the game could read in each frame
  };
  // Writes down what game code could read in this frame: key state with its down and up edges,
  // axis, mouse, device facts and touches. Numbers use the stream's default six significant
  // digits, so that is how closely the two passes are compared.
  auto snapshot = [](eng::World& w) {
    const eng::Input& in = eng::Input::instance();
    std::ostringstream s;
    s << "t=" << w.time() << " w=" << in.get_key("w") << " wd=" << in.get_key_down("w") << " wu=" << in.get_key_up("w")
      << " a=" << in.get_key("gamepad a") << " h=" << in.get_axis("Horizontal") << " m=" << in.mouse_position().x << ","
      << in.mouse_position().y << " b=" << in.mouse_button(0) << " scr=" << w.device().screen_width() << "x"
      << w.device().screen_height() << "@" << w.device().screen_dpi() << " acc=" << w.device().has_accelerometer() << ":"
      << w.device().acceleration().y << " touches=";
    for (const eng::Touch& t : in.touches())
      s << t.finger_id << "/" << static_cast<int>(t.phase) << "/" << t.position.x << "," << t.position.y << "/" << t.delta.x << ";";
    return s.str();
  };
  testing_support::TempFolder folder("replay-input");
  const fs::path file = folder / "input.jsonl";
  std::vector<std::string> recorded, replayed;
  {
    // The input object is shared by the whole process. It is reset before each pass and again at
    // the end, so that keys still held, such as "gamepad a", do not carry over into the replay or
    // another test.
    eng::Input::instance().reset();
    eng::World world;
    eng::InputFeed feed(world);
    app::Recorder rec;
    std::string error;
    app::ReplayHeader h;
    // Made-up values are enough: loading the file below succeeds with them, so comparing build and
    // content is not part of `LoadRecording`.
    h.build = "b";
    h.content = "c";
    ASSERT_TRUE(rec.open(file.string(), h, error)) << error;
    // The recorder is hooked in twice, as listener on the feed for the events and as a system of
    // the world for the frames. Both must be in place before the first event is applied.
    feed.set_listener([&](const eng::InputEvent& e) { rec.on_input(e); });
    world.add_system(&rec);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The order within a frame matters: start the input frame, apply its events, run the world,
      // then take the snapshot. "w" goes down in the first frame and up in the fourth, so its
      // edges show if an event lands in the wrong frame.
      eng::Input::instance().begin_frame();
      for (const auto& e : frames[i]) feed.apply(e);
      world.frame(dts[i]);
      recorded.push_back(snapshot(world));
    }
    world.remove_system(&rec);
    rec.finish(world.frame_count(), "s");
    // Asked after `finish`, so that a failure while writing the end counts too.
    ASSERT_FALSE(rec.failed());
  }
  app::Recording r;
  std::string error;
  ASSERT_TRUE(app::LoadRecording(file.string(), r, error)) << error;
  EXPECT_TRUE(r.ended);
  // The frame without events counts as well: five frames went in and five must come back.
  EXPECT_EQ(r.frame_count, frames.size());
  {
    eng::Input::instance().reset();
    eng::World world;
    eng::InputFeed feed(world);
    app::Player player(r, feed);
    for (std::size_t i = 0; i < r.frame_count; ++i) {
      // `next_frame` is evaluated before `world.frame` starts. It stands in for the `begin_frame`
      // and `apply` calls of the recording loop and returns the recorded frame time.
      world.frame(player.next_frame(world));
      replayed.push_back(snapshot(world));
    }
  }
  eng::Input::instance().reset();
  EXPECT_EQ(recorded, replayed);
}

// A recording is untrusted: each bad line is refused with its number and why.
TEST(ReplayFile, RefusesBadLinesNamingThem) {
  const std::string header =
      R"({"longhaul_replay":1,"build":"b","content":"c","seed":1,"scene":8,"level":1,"autopilot":false,)"
      R"("autopilot_touch":false,"window":true,)"
      R"("offline":false,"clock_offset_hours":0,"memory_mb":4096,"processor":"p","clock_ms":0,"utc_offset_s":0,"script":""})";
  struct Case {
    std::string body;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"", ""},  // the header alone plays
      {R"({"frame":1,"dt":0.5,"events":[{"e":"key","name":"w"}]})", "line 2: no \"down\""},
      {R"({"frame":3,"dt":0.1,"events":[]})" "\n" R"({"frame":2,"dt":0.1,"events":[]})", "line 3: frames must come in order"},
      {R"({"frame":1,"dt":5,"events":[]})", "line 2: \"dt\" must be from 0 to 1"},
      {R"({"frame":1,"dt":0.1,"events":[{"e":"warp"}]})", "line 2: unknown event \"warp\""},
      {R"({"frame":1,"dt":0.1,"events":[{"e":"screen","w":0,"h":10,"dpi":1}]})", "line 2: \"w\" must be from 1"},
      {R"({"pref":"Cash","type":"blob","value":1})", "line 2: \"type\" must be int, float or string"},
      {R"({"end":true,"frames":1,"state":"x"})" "\n" R"({"frame":2,"dt":0.1,"events":[]})", "line 3: a line after the end"},
      {"not json", "line 2: not a JSON object"},
      {R"({"pref":"Cash","type":"int","value":1,"note":"x"})", "line 2: unknown key \"note\""},
      {R"({"frame":1,"dt":0.1,"events":[],"speed":2})", "line 2: unknown key \"speed\""},
      {R"({"end":true,"frames":1,"state":"x","ok":true})", "line 2: unknown key \"ok\""},
  };

  // An empty `says` marks a body that must parse. For it the second check holds trivially, since
  // an empty string is found in any text. The empty body also leaves a blank second line, which
  // the parser has to accept.
  for (const Case& c : cases) {
    app::Recording r;
    std::string error;
    const bool ok = app::ParseRecording(header + "\n" + c.body + "\n", r, error);
    EXPECT_EQ(ok, std::string(c.says).empty()) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.body << " -> " << error;
  }
  app::Recording r;
  std::string error;
  EXPECT_FALSE(app::ParseRecording("", r, error));
  EXPECT_NE(error.find("no header"), std::string::npos) << error;
  // A header key this build does not know would be ignored: it is refused instead.
  std::string unknown = header;
  // Inserts just before the closing brace, so the header remains valid JSON and only the extra key
  // can be the reason for refusing it.
  unknown.insert(unknown.size() - 1, R"(,"time_scale":2)");
  EXPECT_FALSE(app::ParseRecording(unknown + "\n", r, error));
  EXPECT_NE(error.find("line 1: unknown key \"time_scale\""), std::string::npos) << error;
}

}  // namespace
