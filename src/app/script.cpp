/*
 * Turns script text into a time-ordered list of checked actions. LoadScript reads a bounded
 * regular file and hands its text to ParseScript, which takes one JSON object per line, checks the
 * keys as a set, then the values of the one action it carries. The first bad line ends the parse
 * with false and a message giving its number. Actions read before it are already in `out`, so a
 * caller must test the result before using the list.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "platform/files/regular_file.h"

namespace app {

bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error) {
  // A directory, a device or a pipe is not a script: refused before it is opened, so
  // nothing blocks on it or reads without end.
  std::error_code ec;
  // status() follows links, so a link to a regular file is accepted, and this overload reports
  // through `ec` instead of throwing.
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    error = "cannot read the script file " + path + ": no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(st)) {
    error = "the script " + path + " is not a regular file";
    return false;
  }
  std::string text, why;
  // The kind is reported again here because the path can come to name something else between the
  // check above and the read. `out` is untouched unless the read succeeds.
  switch (eng::ReadRegularFile(path, kMaxScriptBytes, text, why)) {
    case eng::ReadStatus::Ok: break;
    case eng::ReadStatus::NotRegular: error = "the script " + path + " is not a regular file"; return false;
    case eng::ReadStatus::TooLarge:
      error = "the script file " + path + " is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
      return false;
    default: error = "cannot read the script file " + path; return false;
  }
  return ParseScript(text, out, error);
}

// Appends to `out` without clearing it; the sort at the end covers whatever the caller had put
// there too.
bool ParseScript(const std::string& text, std::vector<ScriptAction>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  auto fail = [&](const std::string& why) {
    error = "script line " + std::to_string(n) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions off, bad JSON comes back as a discarded value to test, instead of a throw
    // that would leave ParseScript.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // One action per line, and no key the player may have misspelt.
    static constexpr std::string_view kActions[] = {"invoke", "tap",    "press", "release", "hold", "touch",
                                                    "drag",   "wait",   "device", "ads",    "quit"};
    int actions = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      // These four qualify an action and are not counted as one: {"at": 1, "tap": "A", "press":
      // "A"} counts 2 and is refused.
      bool known = key == "at" || key == "op" || key == "arg" || key == "seconds";
      for (std::string_view k : kActions)
        if (key == k) known = true, ++actions;
      if (!known) return fail("unknown key \"" + key + "\"");
    }
    if (actions > 1) return fail("more than one action on the line");
    if ((j.contains("op") || j.contains("arg")) && !j.contains("invoke"))
      return fail("\"op\" and \"arg\" go with \"invoke\"");
    if (j.contains("seconds") && !j.contains("hold") && !j.contains("touch") && !j.contains("drag") && !j.contains("wait"))
      return fail("\"seconds\" goes with \"hold\", \"touch\", \"drag\" or \"wait\"");
    for (const char* k : {"hold", "drag", "wait"})
      if (j.contains(k) && !j.contains("seconds")) return fail(std::string("\"") + k + "\" needs \"seconds\"");
    ScriptAction a;
    // Kept because the sort can lose the file order and the player's messages still name the line.
    a.line = n;
    auto at = j.find("at");
    // The type is tested before the value is read, since get<double>() throws on a string; the
    // same order matters for the values below.
    if (at == j.end() || !at->is_number() || !std::isfinite(at->get<double>()) || at->get<double>() < 0)
      return fail("\"at\" must be a number of seconds, 0 or more");
    a.at = at->get<double>();
    auto str = [&](const char* key, std::string& dst) {
      auto it = j.find(key);
      if (it == j.end()) return false;
      if (!it->is_string()) return false;
      dst = it->get<std::string>();
      return true;
    };
    if (j.contains("invoke")) {
      a.kind = ScriptAction::Invoke;
      if (!str("invoke", a.target) || !str("op", a.op)) return fail("\"invoke\" and \"op\" must be strings");
      if (j.contains("arg")) {
        // The argument travels as text: true becomes "true" and 0.5 becomes "0.5". Null, lists and
        // objects are refused.
        auto& v = j["arg"];
        if (v.is_string()) a.arg = v.get<std::string>();
        else if (v.is_boolean()) a.arg = v.get<bool>() ? "true" : "false";
        else if (v.is_number()) a.arg = v.dump();
        else return fail("\"arg\" must be a string, number or bool");
      }
    } else if (j.contains("tap")) {
      a.kind = ScriptAction::Tap;
      if (!str("tap", a.target)) return fail("\"tap\" must name an object");
    } else if (j.contains("press")) {
      a.kind = ScriptAction::Press;
      if (!str("press", a.target)) return fail("\"press\" must name an object");
    } else if (j.contains("release")) {
      a.kind = ScriptAction::Release;
      if (!str("release", a.target)) return fail("\"release\" must name an object");
    } else if (j.contains("hold") || j.contains("touch") || j.contains("drag") || j.contains("wait")) {
      if (j.contains("seconds")) {
        auto& v = j["seconds"];
        // 0 is refused when written out, although a touch that omits the key gets 0. 86400 itself
        // is allowed.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0 || v.get<double>() > 86400)
          return fail("\"seconds\" must be a number of seconds above 0, at most a day");
        a.seconds = v.get<double>();
      }
      // A pixel: [X, Y], finite, from the bottom-left corner.
      auto point = [](const nlohmann::json& p, eng::Vec2& dst) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return false;
        const double x = p[0].get<double>(), y = p[1].get<double>();
        // The limit holds for either sign and keeps later conversions to float and int in range.
        // Whether the point is on the screen is left to the player, which knows the screen's size:
        // [-5, 10] passes here and is refused when touched.
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6) return false;
        dst = {static_cast<float>(x), static_cast<float>(y)};
        return true;
      };
      if (j.contains("hold")) {
        a.kind = ScriptAction::Hold;
        if (!str("hold", a.target)) return fail("\"hold\" must name an object");
      } else if (j.contains("wait")) {
        a.kind = ScriptAction::Wait;
        if (!str("wait", a.target) || a.target.empty()) return fail("\"wait\" must name an object");
      } else if (j.contains("touch")) {
        a.kind = ScriptAction::Touch;
        eng::Vec2 p;
        if (j["touch"].is_string()) {
          a.target = j["touch"].get<std::string>();
          // An empty name has to be refused: the player takes an empty target to mean that the
          // action carries points instead.
          if (a.target.empty()) return fail("\"touch\" must name an object or give a point [X, Y]");
        } else if (point(j["touch"], p)) {
          a.points.push_back(p);
        } else {
          return fail("\"touch\" must name an object or give a point [X, Y]");
        }
      } else {
        a.kind = ScriptAction::Drag;
        auto& d = j["drag"];
        // The player moves a finger only when its path has more than one point, so a single point
        // would not be a drag.
        if (!d.is_array() || d.size() < 2 || d.size() > 10000) return fail("\"drag\" must be a list of 2 or more points [X, Y]");
        for (const auto& e : d) {
          eng::Vec2 p;
          if (!point(e, p)) return fail("\"drag\" must be a list of 2 or more points [X, Y]");
          a.points.push_back(p);
        }
      }
    } else if (j.contains("device")) {
      a.kind = ScriptAction::Device;
      auto& d = j["device"];
      if (!d.is_object()) return fail("\"device\" must be an object");
      for (auto it = d.begin(); it != d.end(); ++it)
        if (it.key() != "clock_offset_hours" && it.key() != "network" && it.key() != "memory_mb")
          return fail("unknown device fact \"" + it.key() + "\"");
      if (d.contains("clock_offset_hours")) {
        if (!d["clock_offset_hours"].is_number()) return fail("clock_offset_hours must be a number");
        // A flag of its own, because 0 is a usable offset and cannot double as "not given".
        a.has_offset = true;
        a.clock_offset_hours = d["clock_offset_hours"].get<double>();
        // The limit is 876000 hours either way, or 3153600000 seconds: too many for 32 bits, so
        // the player converts through long long.
        if (!std::isfinite(a.clock_offset_hours) || std::abs(a.clock_offset_hours) > 24.0 * 365 * 100)
          return fail("clock_offset_hours is out of range");
      }
      if (d.contains("network")) {
        if (!d["network"].is_string()) return fail("network must be \"offline\" or \"online\"");
        a.network = d["network"].get<std::string>();
        if (a.network != "offline" && a.network != "online") return fail("network must be \"offline\" or \"online\"");
      }
      if (d.contains("memory_mb")) {
        // The range is tested as long long before the value is narrowed to int. An unsigned value
        // too big for long long turns negative and fails the first bound; 1000.0 does not count as
        // an integer and is refused.
        if (!d["memory_mb"].is_number_integer() || d["memory_mb"].get<long long>() <= 0 ||
            d["memory_mb"].get<long long>() > kMaxDeviceMemoryMb)
          return fail("memory_mb must be a whole number from 1 to " + std::to_string(kMaxDeviceMemoryMb));
        a.memory_mb = d["memory_mb"].get<int>();
      }
    } else if (j.contains("ads")) {
      a.kind = ScriptAction::Ads;
      auto& d = j["ads"];
      if (!d.is_object()) return fail("\"ads\" must be an object");
      // Ties each knob's name to its field in this action, so a knob left out keeps its -1 and
      // false is stored as 0.
      const std::pair<const char*, int*> flags[] = {{"videos_ready", &a.videos_ready},
                                                    {"close_early", &a.close_early},
                                                    {"show_fails", &a.show_fails},
                                                    {"complete_in_show", &a.complete_in_show}};
      for (auto it = d.begin(); it != d.end(); ++it) {
        bool known = it.key() == "video_seconds";
        for (const auto& [name, dst] : flags)
          if (it.key() == name) {
            if (!it->is_boolean()) return fail(std::string(name) + " must be true or false");
            *dst = it->get<bool>() ? 1 : 0;
            known = true;
          }
        if (!known) return fail("unknown ads knob \"" + it.key() + "\"");
      }
      if (d.contains("video_seconds")) {
        auto& v = d["video_seconds"];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 600)
          return fail("video_seconds must be a number from 0 to 600");
        a.video_seconds = v.get<double>();
      }
    } else if (j.contains("quit")) {
      if (!j["quit"].is_boolean()) return fail("\"quit\" must be true or false");
      // Leaves before the push below, so the line adds no action, though its keys and "at" have
      // been checked.
      if (!j["quit"].get<bool>()) continue;  // stays: nothing to do
      a.kind = ScriptAction::Quit;
    } else {
      // Reached by a line with nothing but "at": a stray "op", "arg" or "seconds" was refused
      // above.
      return fail("no action (invoke, tap, press, release, hold, touch, drag, wait, device, ads or quit)");
    }
    out.push_back(std::move(a));
  }
  std::stable_sort(out.begin(), out.end(), [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
  return true;
}

}  // namespace app
