#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

const char* Usage() {
  return "usage: longhaul [--headless] [--data-dir DIR] [--scene N] [--level N] [--frames N | --seconds S]\n"
         "                [--script FILE] [--trace FILE] [--autopilot] [--seed N]\n"
         "                [--device-memory MB] [--offline] [--clock-offset-hours H]\n"
         "                [--screenshot FILE] [--bench] [--print-prefs] [--help]\n";
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/longhaul";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/longhaul";
  return "longhaul-data";
}

namespace {

template <class T>
bool parse_number(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool parse_double(const std::string& s, double& out) {
  if (!parse_number(s, out)) return false;
  return std::isfinite(out);
}

}  // namespace

ParseResult Parse(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool have_frames = false, have_seconds = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--bench") {
      o.bench = true;
    } else if (a == "--print-prefs") {
      o.print_prefs = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return r;
    } else if (a == "--script") {
      if (!value(o.script)) return r;
    } else if (a == "--trace") {
      if (!value(o.trace)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return r;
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
      if (!parse_number(v, o.frames) || o.frames == 0) {
        r.error = "--frames takes a positive whole number, not '" + v + "'";
        return r;
      }
      have_frames = true;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      if (!parse_double(v, o.seconds) || o.seconds <= 0) {
        r.error = "--seconds takes a positive number of seconds, not '" + v + "'";
        return r;
      }
      have_seconds = true;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!parse_number(v, o.seed)) {
        r.error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return r;
      }
    } else if (a == "--device-memory") {
      if (!value(v)) return r;
      if (!parse_number(v, o.device_memory) || o.device_memory <= 0) {
        r.error = "--device-memory takes a positive number of megabytes, not '" + v + "'";
        return r;
      }
    } else if (a == "--clock-offset-hours") {
      if (!value(v)) return r;
      if (!parse_double(v, o.clock_offset_hours) || std::abs(o.clock_offset_hours) > 24.0 * 365 * 100) {
        r.error = "--clock-offset-hours takes a number of hours, not '" + v + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  if (have_frames && have_seconds) r.error = "--frames and --seconds cannot be combined";
  return r;
}

}  // namespace app
