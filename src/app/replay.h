#pragma once
// Recorded runs: --record FILE writes what a run needs to happen again (the
// seed, the build and content it ran on, the start-up options, the device's
// facts and clock, the store as it was at the start, the script, and every
// input event and frame time), --replay FILE plays it again and checks that it
// ends in the recorded state. The file is JSON lines (the README has the
// format); it is untrusted input and is checked line by line before the run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/sdl/input_feed.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/world.h"

namespace app {

inline constexpr int kReplayVersion = 1;
inline constexpr std::size_t kMaxReplayBytes = 256u << 20;

// Identity of this executable: a hash of its own file, so a rebuild with any
// change plays no recording of another build.
std::string BuildId();
// A hash of every regular file under `dir` (relative paths and bytes).
std::string ContentHash(const std::string& dir);
// A hash of what a run leaves behind: every stored key, the cash, and the
// truck's and trailer's poses (bit for bit) when a level is being played.
std::string StateHash(eng::World& world);

struct ReplayHeader {
  int version = kReplayVersion;
  std::string build;
  std::string content;
  std::uint64_t seed = 1;
  int scene = -1;
  int level = -1;
  bool autopilot = false;
  bool autopilot_touch = false;  // its fingers are in the recording's events
  bool window = false;  // recorded in a window (ads play their 5 s videos)
  bool offline = false;
  double clock_offset_hours = 0.0;
  int memory_mb = 0;
  std::string processor;
  std::int64_t clock_ms = 0;      // the device clock at the first frame, ms since 1970 UTC
  std::int64_t utc_offset_s = 0;  // the device's time zone
  std::string script;             // the --script file's text, or empty
  std::vector<eng::PrefEntry> prefs;
};

struct ReplayFrame {
  std::uint64_t frame = 0;  // 1 for the first frame
  float dt = 1.0f / 60.0f;
  std::vector<eng::InputEvent> events;
};

struct Recording {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;  // frames with input or another frame time, in order
  bool ended = false;               // the run finished and wrote its end
  std::uint64_t frame_count = 0;
  std::string state;
};

// Reads and checks a recording; false with `error` naming the line and why.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);
bool ParseRecording(const std::string& text, Recording& out, std::string& error);
// Why a recording cannot be played by this build on this content, or empty.
std::string Incompatible(const ReplayHeader& h, const std::string& build, const std::string& content);

// Writes a recording as the run goes; every line is flushed, so a run that
// crashes still leaves its input behind. Add it as a system (it writes a
// frame's line at the frame's end) and give input events to on_input().
class Recorder : public eng::System {
 public:
  ~Recorder() override;
  bool open(const std::string& path, const ReplayHeader& header, std::string& error);
  void on_input(const eng::InputEvent& e) { pending_.push_back(e); }
  void end_frame(eng::World& world) override;
  void finish(std::uint64_t frames, const std::string& state);
  bool failed() const { return failed_; }

 private:
  void line(const std::string& text);
  std::FILE* file_ = nullptr;
  std::vector<eng::InputEvent> pending_;
  bool failed_ = false;
};

// Plays a recording's input back: before each frame, next_frame() applies
// that frame's events through the feed and gives the frame's time.
class Player {
 public:
  Player(const Recording& r, eng::InputFeed& feed) : rec_(r), feed_(feed) {}
  float next_frame(eng::World& world);

 private:
  const Recording& rec_;
  eng::InputFeed& feed_;
  std::size_t next_ = 0;
};

}  // namespace app
