#pragma once
// The command line of the longhaul executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string data_dir;  // empty: the per-user data folder
  int scene = -1;        // -1: the start-up scene
  int level = -1;        // -1: leave current_level alone
  std::uint64_t frames = 0;
  double seconds = 0.0;
  std::string script;
  std::string trace;
  std::string screenshot;
  std::string record;  // write the run's input here
  std::string replay;  // play this recording again
  bool autopilot = false;
  bool autopilot_touch = false;  // the autopilot with fingers only
  std::optional<std::uint64_t> seed;  // none: drawn from the clock, so runs differ
  int device_memory = -1;  // -1: this machine's
  bool offline = false;
  std::string content_server;  // cross-promotion pictures come from here; empty: none
  double clock_offset_hours = 0.0;
  bool bench = false;
  bool print_prefs = false;
  bool help = false;
};

// Limits the parser holds integer and time arguments to.
inline constexpr std::uint64_t kMaxFrames = 1'000'000'000;  // about 193 days at 60 frames a second
inline constexpr int kMaxDeviceMemoryMb = 1 << 20;          // 1 TiB
inline constexpr double kFramesPerSecond = 60.0;

// The frames a run of `seconds` of game time takes at 60 frames a second (the
// last one may end past it); 0 when it rounds to no frame at all.
std::uint64_t FramesFor(double seconds);

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

ParseResult Parse(const std::vector<std::string>& args);
const char* Usage();
// What each option does, for --help (after the usage).
const char* Help();
// $XDG_DATA_HOME/longhaul, else ~/.local/share/longhaul.
std::string DefaultDataDir();

}  // namespace app
