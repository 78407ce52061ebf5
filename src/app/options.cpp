/*
 * Turns the command line into an Options value or one error text, and holds the texts printed for
 * --help and after an error. Parse goes through the arguments once, left to right, storing each
 * value as soon as it passes its check and returning at the first one that fails. Rules about
 * options that exclude each other come after that walk, so they hold in whatever order the options
 * were given. Options stored before an error stay in the result, so a caller has to look at the
 * error first, as main does.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/scene/numbers.h"

namespace app {

// Ends with a newline because main prints it right after the error line, and prints Help straight
// after it for --help.
const char* Usage() {
  return "usage: longhaul [--headless] [--data-dir DIR] [--scene N] [--level N] [--frames N | --seconds S]\n"
         "                [--script FILE] [--trace FILE] [--autopilot | --autopilot-touch] [--seed N]\n"
         "                [--device-memory MB] [--offline] [--clock-offset-hours H] [--content-server URL]\n"
         "                [--record FILE | --replay FILE]\n"
         "                [--screenshot FILE] [--bench] [--print-prefs] [--help]\n";
}

// Opens with an empty line to stand apart from Usage, which main prints just before it. The ranges
// are written out by hand, so a changed limit in Parse needs the same change here.
const char* Help() {
  return "\n"
         "  --headless               no window, no sound: fixed 1/60 s frames as fast as the CPU allows\n"
         "  --data-dir DIR           where prefs.sqlite3, analytics.jsonl and downloads live\n"
         "                           (default $XDG_DATA_HOME/longhaul or ~/.local/share/longhaul)\n"
         "  --scene N                start in scene N (0 start-up ... 8 gameplay); default 0\n"
         "  --level N                the run to play: 0 to 17 a career level, 18 a mode run\n"
         "  --frames N               stop after N frames\n"
         "  --seconds S              stop after S seconds of game time (the frames' time summed, in a\n"
         "                           window as headless; default headless 10 s, a window runs until closed)\n"
         "  --script FILE            play timed actions from a JSON-lines file (at most 4 MiB)\n"
         "  --trace FILE             write what happened as JSON lines\n"
         "  --autopilot              drive the career level (a mode run: two jobs) to the result screen, then quit\n"
         "  --autopilot-touch        the same with fingers on the screen only: it drags the wheel, holds the\n"
         "                           pedals and touches the buttons it sees (a run from the menus: once it plays)\n"
         "  --seed N                 the seed of the game's random generator (default: from the clock)\n"
         "  --device-memory MB       pretend the device has this much memory\n"
         "  --offline                pretend the network is unreachable\n"
         "  --clock-offset-hours H   move the device clock by H hours\n"
         "  --content-server URL     where the cross-promotion pictures are downloaded from (default: none)\n"
         "  --record FILE            write the run's input, seed and content hash for --replay\n"
         "  --replay FILE            play a recorded run again (headless or in a window) and check\n"
         "                           that it ends in the recorded state\n"
         "  --screenshot FILE        in a window run: save the last frame as PNG\n"
         "  --bench                  run the built-in performance scenarios\n"
         "  --print-prefs            print every stored key as JSON lines and exit\n"
         "  --help                   this text\n"
         "Bad values exit 2; an autopilot run that could not complete its level exits 3;\n"
         "a replay that does not end in the recorded state exits 6.\n";
}

// A variable that is set but empty counts as unset, otherwise the result would be a folder
// directly under the root. With neither variable usable the folder is relative to the current
// directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/longhaul";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/longhaul";
  return "longhaul-data";
}

namespace {

// Succeeds only when the whole text is the number: for "12x" from_chars stops at the x, p differs
// from end and the value is refused. Leading spaces, a plus sign and numbers too large for T fail
// as well. After a failure `out` may already hold the part that was read, so callers must go by
// the result.
template <class T>
bool parse_number(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool parse_double(const std::string& s, double& out) {
  // The qualified name picks the engine's parser, not the template above.
  if (!eng::parse_number(s, out)) return false;
  // NaN has to be stopped here: it compares false with every bound, so the callers' range checks
  // would let it through.
  return std::isfinite(out);
}

}  // namespace

// Rounds a started frame up to a whole one: at 60 frames a second 0.51 s is 30.6, so 31 frames.
// The small amount taken off first keeps a product that floating point left just above a whole
// number from gaining an extra frame.
std::uint64_t FramesFor(double seconds) {
  // Written as a negation so that NaN also gives 0.
  if (!(seconds > 0)) return 0;
  const double frames = std::ceil(seconds * kFramesPerSecond - 1e-6);
  if (frames < 1) return 0;
  // The limit is compared as a double before the cast, since converting a double too large for the
  // integer type is undefined.
  return frames >= static_cast<double>(kMaxFrames) ? kMaxFrames : static_cast<std::uint64_t>(frames);
}

// When an option is repeated the last value wins. --help does not end the walk, so a bad option
// after it is still reported as an error.
ParseResult Parse(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool have_frames = false, have_seconds = false;
  std::string shaping;  // an option that sets up the run, which a replay takes from its recording
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      // A next argument starting with two dashes is taken for another option, so "--trace
      // --offline" reports a missing value. A single dash passes, which lets a negative number
      // such as -5 through. An empty argument passes too; `path` refuses it for files and folders.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index past the value. `a` still refers to the option, so later
      // messages and comparisons can use it.
      out = args[++i];
      return true;
    };
    // A path option: a value that is there and not empty.
    auto path = [&](std::string& out, const char* what) -> bool {
      if (!value(out)) return false;
      if (out.empty()) {
        r.error = a + " needs " + what + ", not an empty value";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--autopilot-touch") {
      o.autopilot_touch = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--bench") {
      o.bench = true;
    } else if (a == "--print-prefs") {
      o.print_prefs = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (!path(o.data_dir, "a folder")) return r;
    } else if (a == "--script") {
      if (!path(o.script, "a file")) return r;
    } else if (a == "--trace") {
      if (!path(o.trace, "a file")) return r;
    } else if (a == "--record") {
      if (!path(o.record, "a file")) return r;
    } else if (a == "--replay") {
      if (!path(o.replay, "a file")) return r;
    } else if (a == "--screenshot") {
      if (!path(o.screenshot, "a file")) return r;
    } else if (a == "--content-server") {
      if (!value(v)) return r;
      bool web = v.rfind("https://", 0) == 0 || v.rfind("http://", 0) == 0;
      bool plain = v.size() <= 2000 && v.find_first_of(" \t\r\n?#") == std::string::npos;
      if (!web || !plain) {
        r.error = "--content-server takes an http:// or https:// address without spaces, query or fragment, not '" +
                  v + "'";
        return r;
      }
      while (!v.empty() && v.back() == '/') v.pop_back();
      // Trailing slashes are gone by now: a value ending in "/pics//" is stored ending in "/pics".
      o.content_server = v;
    } else if (a == "--scene") {
      if (!value(v)) return r;
      if (!parse_number(v, o.scene) || o.scene < 0 || o.scene > 8) {
        r.error = "--scene takes a scene index from 0 to 8, not '" + v + "'";
        return r;
      }
    } else if (a == "--level") {
      if (!value(v)) return r;
      if (!parse_number(v, o.level) || o.level < 0 || o.level > 18) {
        r.error = "--level takes a level from 0 to 17, or 18 for a mode run, not '" + v + "'";
        return r;
      }
    } else if (a == "--frames") {
      if (!value(v)) return r;
      if (!parse_number(v, o.frames) || o.frames == 0 || o.frames > kMaxFrames) {
        r.error = "--frames takes a whole number of frames from 1 to " + std::to_string(kMaxFrames) + ", not '" + v + "'";
        return r;
      }
      have_frames = true;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      // The upper bound is kMaxFrames expressed in seconds, so the clamp in FramesFor does not
      // shorten an accepted duration.
      if (!parse_double(v, o.seconds) || o.seconds <= 0 ||
          o.seconds > static_cast<double>(kMaxFrames) / kFramesPerSecond) {
        r.error = "--seconds takes a positive number of seconds up to " +
                  std::to_string(kMaxFrames / static_cast<std::uint64_t>(kFramesPerSecond)) + ", not '" + v + "'";
        return r;
      }
      // FramesFor rounds up, so 0.001 s still makes one frame; what is refused here is a positive
      // duration so small that it yields none.
      if (FramesFor(o.seconds) == 0) {
        r.error = "--seconds " + v + " is shorter than one frame (1/60 s): the run would have no frame at all";
        return r;
      }
      have_seconds = true;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      std::uint64_t seed = 0;
      if (!parse_number(v, seed)) {
        r.error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return r;
      }
      o.seed = seed;
    } else if (a == "--device-memory") {
      if (!value(v)) return r;
      if (!parse_number(v, o.device_memory) || o.device_memory <= 0 || o.device_memory > kMaxDeviceMemoryMb) {
        r.error = "--device-memory takes a number of megabytes from 1 to " + std::to_string(kMaxDeviceMemoryMb) +
                  ", not '" + v + "'";
        return r;
      }
    } else if (a == "--clock-offset-hours") {
      if (!value(v)) return r;
      // The limit applies to the absolute value, as the clock may be moved back as well as
      // forward.
      if (!parse_double(v, o.clock_offset_hours) || std::abs(o.clock_offset_hours) > 24.0 * 365 * 100) {
        r.error = "--clock-offset-hours takes a number of hours within 100 years either way, not '" + v + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
    // Reached only once the option and its value were accepted. The last match is kept for the
    // message: "--seed 5 --level 3" with --replay names --level. A new option that changes how a
    // run plays out belongs in this list, or a replay would accept it beside its recording.
    if (a == "--script" || a == "--autopilot" || a == "--autopilot-touch" || a == "--scene" || a == "--level" || a == "--seed" ||
        a == "--device-memory" || a == "--offline" || a == "--clock-offset-hours" || a == "--frames" ||
        a == "--seconds" || a == "--record")
      shaping = a;
  }
  if (!o.replay.empty() && !shaping.empty()) {
    r.error = "--replay takes the run from its recording; " + shaping + " cannot be combined with it";
    return r;
  }
  // The benchmarks play scenarios of their own: a run to replay or record would be silently left out.
  if (o.bench && (!o.replay.empty() || !o.record.empty())) {
    // --record counts as shaping, so --record together with --replay has already returned above,
    // and just one of the two can be set here.
    r.error = std::string("--bench runs its own scenarios; ") + (o.replay.empty() ? "--record" : "--replay") +
              " cannot be combined with it";
    return r;
  }
  // These two checks do not return, so when both pairs are given the autopilot message replaces
  // this one.
  if (have_frames && have_seconds) r.error = "--frames and --seconds cannot be combined";
  if (o.autopilot && o.autopilot_touch) r.error = "--autopilot and --autopilot-touch cannot be combined";
  return r;
}

}  // namespace app
