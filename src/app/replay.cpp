#include "app/replay.h"

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/game_play_info.h"
#include "platform/files/regular_file.h"

namespace app {

namespace {

using json = nlohmann::json;
using Kind = eng::InputEvent::Kind;

// A running 64-bit hash: each byte is mixed in by xor and then a multiplication that wraps around,
// so the order of the calls matters as much as the data.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ull;
    }
  }
  void text(const std::string& s) {
    std::uint64_t n = s.size();
    bytes(&n, sizeof n);  // the length first, so "ab"+"c" and "a"+"bc" differ
    bytes(s.data(), s.size());
  }
  // Hashes the bytes as they lie in memory, so the type's width matters and 0.0f differs from
  // -0.0f. A type with padding would bring in undefined bytes; pass plain numbers.
  template <class T>
  void value(T v) {
    bytes(&v, sizeof v);
  }
  // Sixteen digits and the terminator fill the buffer. Leading zeros are kept, so the text has a
  // fixed length.
  std::string hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }
};

bool hash_file(const std::filesystem::path& p, Fnv& f) {
  std::string why;
  const int fd = eng::OpenRegularForRead(p, why);
  if (fd < 0) return false;
  char buf[1 << 16];
  ssize_t got = 0;
  while ((got = ::read(fd, buf, sizeof buf)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) f.bytes(buf, static_cast<std::size_t>(got));
  ::close(fd);
  return got == 0;
}

// The words are part of the file format: ParseRecording compares against the same three.
const char* type_name(eng::PrefType t) {
  switch (t) {
    case eng::PrefType::Int: return "int";
    case eng::PrefType::Float: return "float";
    case eng::PrefType::String: return "string";
  }
  return "int";
}

// Used in both directions, by event_json to write and by parse_event to look a kind up. Changing a
// word makes existing recordings unreadable.
const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Key: return "key";
    case Kind::Axis: return "axis";
    case Kind::PointerDown: return "down";
    case Kind::PointerMove: return "move";
    case Kind::PointerUp: return "up";
    case Kind::Mouse: return "mouse";
    case Kind::MouseButton: return "button";
    case Kind::Screen: return "screen";
    case Kind::Accel: return "accel";
    case Kind::HasAccel: return "has_accel";
    case Kind::Controller: return "controller";
  }
  return "key";
}

// Writes only the fields the kind uses, and parse_event must ask for the same ones. InputEvent's
// fields are shared between kinds: down means pressed for a key, cancelled for PointerUp and added
// for a controller, while x, y and z hold width, height and dpi for Screen.
json event_json(const eng::InputEvent& e) {
  json j = {{"e", kind_name(e.kind)}};
  switch (e.kind) {
    case Kind::Key: j["name"] = e.name; j["down"] = e.down; break;
    case Kind::Axis: j["name"] = e.name; j["v"] = e.x; break;
    case Kind::PointerDown: j["id"] = e.id; j["x"] = e.x; j["y"] = e.y; j["mouse"] = e.mouse; break;
    case Kind::PointerMove: j["id"] = e.id; j["x"] = e.x; j["y"] = e.y; break;
    case Kind::PointerUp: j["id"] = e.id; j["x"] = e.x; j["y"] = e.y; j["cancel"] = e.down; break;
    case Kind::Mouse: j["x"] = e.x; j["y"] = e.y; break;
    case Kind::MouseButton: j["id"] = e.id; j["down"] = e.down; break;
    // Cast to int because the reader takes only whole numbers here, and a float would be written
    // as 1280.0.
    case Kind::Screen: j["w"] = static_cast<int>(e.x); j["h"] = static_cast<int>(e.y); j["dpi"] = e.z; break;
    case Kind::Accel: j["x"] = e.x; j["y"] = e.y; j["z"] = e.z; break;
    case Kind::HasAccel: j["v"] = e.down; break;
    case Kind::Controller: j["name"] = e.name; j["added"] = e.down; break;
  }
  return j;
}

// Strict field readers: a missing key or another type throws with the key's name.
const json& field(const json& j, const char* key) {
  // Uses find because operator[] on a const object must not be given a missing key. The reference
  // returned points into j and lasts only as long as it does.
  auto it = j.find(key);
  if (it == j.end()) throw std::runtime_error(std::string("no \"") + key + "\"");
  return *it;
}
// Takes whole numbers as well as fractions, so a dt of 0 or 1 needs no decimal point.
double num(const json& j, const char* key) {
  const json& v = field(j, key);
  if (!v.is_number()) throw std::runtime_error(std::string("\"") + key + "\" must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) throw std::runtime_error(std::string("\"") + key + "\" must be finite");
  return d;
}
// The bound lies well inside float's range of about 3.4e38, so the narrowing cannot overflow.
float fnum(const json& j, const char* key) {
  double d = num(j, key);
  if (std::fabs(d) > 1e30) throw std::runtime_error(std::string("\"") + key + "\" is out of range");
  return static_cast<float>(d);
}
// Both limits are inclusive. A number written with a fraction part, even 3.0, is refused.
std::int64_t whole(const json& j, const char* key, std::int64_t lo, std::int64_t hi) {
  const json& v = field(j, key);
  if (!v.is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" must be a whole number");
  // An unsigned value above INT64_MAX would turn negative when read as signed; it is pinned to the
  // maximum so that the range test sees it as too large.
  std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                       ? INT64_MAX
                       : v.get<std::int64_t>();
  if (n < lo || n > hi)
    throw std::runtime_error(std::string("\"") + key + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return n;
}
bool flag(const json& j, const char* key) {
  const json& v = field(j, key);
  if (!v.is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
  return v.get<bool>();
}
std::string str(const json& j, const char* key) {
  const json& v = field(j, key);
  if (!v.is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
  return v.get<std::string>();
}

// A key the format does not know is refused, as a bad value is: it would say
// something this build cannot honour.
void only_keys(const json& j, std::initializer_list<const char*> known) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
      throw std::runtime_error("unknown key \"" + it.key() + "\"");
}

// The inverse of event_json. Problems are thrown, and ParseRecording catches them and adds the
// line number. Fields the kind does not use keep their defaults.
eng::InputEvent parse_event(const json& j) {
  if (!j.is_object()) throw std::runtime_error("an event must be an object");
  std::string k = str(j, "e");
  eng::InputEvent e;
  static constexpr Kind kKinds[] = {Kind::Key,    Kind::Axis,   Kind::PointerDown, Kind::PointerMove,
                                    Kind::PointerUp, Kind::Mouse, Kind::MouseButton, Kind::Screen,
                                    Kind::Accel,  Kind::HasAccel, Kind::Controller};
  // Looks the word up by comparing it with kind_name of each entry, so a new kind must also be
  // added to kKinds, or the reader refuses what the recorder writes.
  auto it = std::find_if(std::begin(kKinds), std::end(kKinds), [&](Kind c) { return k == kind_name(c); });
  if (it == std::end(kKinds)) throw std::runtime_error("unknown event \"" + k + "\"");
  e.kind = *it;
  constexpr std::int64_t kMaxId = 1 << 20;
  switch (e.kind) {
    case Kind::Key: e.name = str(j, "name"); e.down = flag(j, "down"); break;
    case Kind::Axis: e.name = str(j, "name"); e.x = fnum(j, "v"); break;
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp:
      e.id = static_cast<int>(whole(j, "id", 0, kMaxId));
      e.x = fnum(j, "x");
      e.y = fnum(j, "y");
      if (e.kind == Kind::PointerDown) e.mouse = flag(j, "mouse");
      if (e.kind == Kind::PointerUp) e.down = flag(j, "cancel");
      break;
    case Kind::Mouse: e.x = fnum(j, "x"); e.y = fnum(j, "y"); break;
    case Kind::MouseButton: e.id = static_cast<int>(whole(j, "id", 0, 7)); e.down = flag(j, "down"); break;
    case Kind::Screen:
      e.x = static_cast<float>(whole(j, "w", 1, 1 << 16));
      e.y = static_cast<float>(whole(j, "h", 1, 1 << 16));
      e.z = fnum(j, "dpi");
      break;
    case Kind::Accel: e.x = fnum(j, "x"); e.y = fnum(j, "y"); e.z = fnum(j, "z"); break;
    case Kind::HasAccel: e.down = flag(j, "v"); break;
    case Kind::Controller: e.name = str(j, "name"); e.down = flag(j, "added"); break;
  }
  return e;
}

}  // namespace

// Hashes the compiler's version string and the bytes of the running executable, found through
// Linux's /proc, so any rebuild that changes the binary changes the id.
std::string BuildId() {
  Fnv f;
  f.text(__VERSION__);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !hash_file(exe, f)) return "unknown";
  return f.hex();
}

// Covers names as well as bytes, so renaming a file changes the result. Paths are taken relative
// to dir, which lets the same content match in another folder.
std::string ContentHash(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec).generic_string());
  // Directory iteration has no specified order; without the sort, equal folders could give
  // different hashes.
  std::sort(files.begin(), files.end());
  Fnv f;
  for (const std::string& rel : files) {
    f.text(rel);
    // The marker keeps an unreadable file apart from an empty one, which adds no bytes after its
    // name.
    if (!hash_file(fs::path(dir) / rel, f)) f.text("(unreadable)");
  }
  return f.hex();
}

// Compares exactly: one differing bit in a stored float or in the truck's or trailer's position or
// rotation gives another hash. The stored keys are hashed in the order all() returns them.
std::string StateHash(eng::World& world) {
  Fnv f;
  for (const eng::PrefEntry& e : world.prefs().all()) {
    f.text(e.key);
    f.value(static_cast<int>(e.type));
    f.value(e.int_value);
    f.value(e.float_value);
    f.text(e.string_value);
  }
  f.value(world.prefs().get_int("TotalEarning"));
  if (GamePlayInfo* hub = GamePlayInfo::instance.get())
    for (eng::GameObject* o : {hub->truck.get(), hub->trailer.get()}) {
      // A missing object still adds something, so a truck without a trailer cannot hash like a
      // trailer without a truck.
      if (!o) {
        f.text("(none)");
        continue;
      }
      eng::Vec3 p = o->position();
      eng::Quat q = o->rotation();
      for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) f.value(v);
    }
  return f.hex();
}

// Returns the reason a recording cannot be played, or an empty string if it can. The version comes
// first because ParseRecording fills in nothing else for a foreign format.
std::string Incompatible(const ReplayHeader& h, const std::string& build, const std::string& content) {
  if (h.version != kReplayVersion)
    return "it is of format " + std::to_string(h.version) + ", this build plays format " + std::to_string(kReplayVersion);
  if (h.build != build) return "it was recorded by another build of the game (" + h.build + ", this is " + build + ")";
  if (h.content != content)
    return "it was recorded with other content (" + h.content + ", the content here is " + content + ")";
  return {};
}

bool ParseRecording(const std::string& text, Recording& out, std::string& error) {
  out = Recording{};
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool header = false;
  std::uint64_t last_frame = 0;
  try {
    while (std::getline(in, line)) {
      ++n;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      json j = json::parse(line, nullptr, false);
      if (j.is_discarded() || !j.is_object()) throw std::runtime_error("not a JSON object");
      if (out.ended) throw std::runtime_error("a line after the end");
      if (!header) {
        ReplayHeader& h = out.header;
        h.version = static_cast<int>(whole(j, "longhaul_replay", 0, 1 << 20));
        if (h.version != kReplayVersion) {
          ++n;  // a later format: report it as such, not as bad fields
          header = true;
          break;
        }
        only_keys(j, {"longhaul_replay", "build", "content", "seed", "scene", "level", "autopilot", "autopilot_touch", "window", "offline",
                      "clock_offset_hours", "memory_mb", "processor", "clock_ms", "utc_offset_s", "script"});
        h.build = str(j, "build");
        h.content = str(j, "content");
        const json& seed = field(j, "seed");
        if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<std::int64_t>() >= 0))
          throw std::runtime_error("\"seed\" must be a whole number of at least 0");
        h.seed = seed.get<std::uint64_t>();
        h.scene = static_cast<int>(whole(j, "scene", -1, 8));
        h.level = static_cast<int>(whole(j, "level", -1, 18));
        h.autopilot = flag(j, "autopilot");
        h.autopilot_touch = flag(j, "autopilot_touch");
        h.window = flag(j, "window");
        h.offline = flag(j, "offline");
        h.clock_offset_hours = num(j, "clock_offset_hours");
        if (std::fabs(h.clock_offset_hours) > 24.0 * 365 * 100) throw std::runtime_error("\"clock_offset_hours\" is out of range");
        h.memory_mb = static_cast<int>(whole(j, "memory_mb", 0, 1 << 20));
        h.processor = str(j, "processor");
        h.clock_ms = whole(j, "clock_ms", 0, 253402300799999);  // up to the year 9999
        h.utc_offset_s = whole(j, "utc_offset_s", -24 * 3600, 24 * 3600);
        h.script = str(j, "script");
        header = true;
      } else if (j.contains("pref")) {
        if (!out.frames.empty()) throw std::runtime_error("a stored key after the first frame");
        only_keys(j, {"pref", "type", "value"});
        eng::PrefEntry e;
        e.key = str(j, "pref");
        std::string type = str(j, "type");
        if (type == "int") e.int_value = whole(j, "value", INT32_MIN, INT32_MAX), e.type = eng::PrefType::Int;
        else if (type == "float") e.float_value = fnum(j, "value"), e.type = eng::PrefType::Float;
        else if (type == "string") e.string_value = str(j, "value"), e.type = eng::PrefType::String;
        else throw std::runtime_error("\"type\" must be int, float or string");
        out.header.prefs.push_back(std::move(e));
      } else if (j.contains("frame")) {
        only_keys(j, {"frame", "dt", "events"});
        ReplayFrame f;
        f.frame = static_cast<std::uint64_t>(whole(j, "frame", 1, 1'000'000'000));
        if (f.frame <= last_frame) throw std::runtime_error("frames must come in order");
        last_frame = f.frame;
        double dt = num(j, "dt");
        if (dt < 0 || dt > 1.0) throw std::runtime_error("\"dt\" must be from 0 to 1 second");
        f.dt = static_cast<float>(dt);
        const json& ev = field(j, "events");
        if (!ev.is_array()) throw std::runtime_error("\"events\" must be an array");
        for (const json& e : ev) f.events.push_back(parse_event(e));
        out.frames.push_back(std::move(f));
      } else if (j.contains("end")) {
        only_keys(j, {"end", "frames", "state"});
        out.frame_count = static_cast<std::uint64_t>(whole(j, "frames", 0, 1'000'000'000));
        if (out.frame_count < last_frame) throw std::runtime_error("the end comes before its last frame");
        out.state = str(j, "state");
        out.ended = true;
      } else {
        throw std::runtime_error("neither a stored key, a frame nor the end");
      }
    }
  } catch (const std::exception& e) {
    error = "line " + std::to_string(n) + ": " + e.what();
    return false;
  }
  if (!header) {
    error = "empty: no header line";
    return false;
  }
  if (!out.ended && !out.frames.empty()) out.frame_count = out.frames.back().frame;
  return true;
}

bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) {
    error = "cannot read the replay " + path + ": not a regular file";
    return false;
  }
  std::string text, why;
  switch (eng::ReadRegularFile(path, kMaxReplayBytes, text, why)) {
    case eng::ReadStatus::Ok: break;
    case eng::ReadStatus::NotRegular: error = "cannot read the replay " + path + ": not a regular file"; return false;
    case eng::ReadStatus::TooLarge:
      error = "cannot read the replay " + path + ": larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
      return false;
    default: error = "cannot read the replay " + path; return false;
  }
  if (!ParseRecording(text, out, error)) {
    error = "replay " + path + ": " + error;
    return false;
  }
  return true;
}

// The recorder owns the file and closes it whether or not finish was called.
Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

// Flushes after each line, so a run that crashes leaves its earlier frames on disk. The first
// failure is remembered and stops further writing, so no later line follows a broken one.
void Recorder::line(const std::string& text) {
  if (!file_ || failed_) return;
  if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) failed_ = true;
}

bool Recorder::open(const std::string& path, const ReplayHeader& h, std::string& error) {
  std::string why;
  file_ = eng::OpenOutput(path, why);
  if (!file_) {
    error = "cannot write the recording: " + why;
    return false;
  }
  json j = {{"longhaul_replay", h.version},
            {"build", h.build},
            {"content", h.content},
            {"seed", h.seed},
            {"scene", h.scene},
            {"level", h.level},
            {"autopilot", h.autopilot},
            {"autopilot_touch", h.autopilot_touch},
            {"window", h.window},
            {"offline", h.offline},
            {"clock_offset_hours", h.clock_offset_hours},
            {"memory_mb", h.memory_mb},
            {"processor", h.processor},
            {"clock_ms", h.clock_ms},
            {"utc_offset_s", h.utc_offset_s},
            {"script", h.script}};
  line(j.dump(-1, ' ', false, json::error_handler_t::replace));
  for (const eng::PrefEntry& e : h.prefs) {
    json p = {{"pref", e.key}, {"type", type_name(e.type)}};
    switch (e.type) {
      case eng::PrefType::Int: p["value"] = std::clamp<std::int64_t>(e.int_value, INT32_MIN, INT32_MAX); break;
      case eng::PrefType::Float: p["value"] = std::isfinite(e.float_value) ? e.float_value : 0.0; break;
      case eng::PrefType::String: p["value"] = e.string_value; break;
    }
    line(p.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  if (failed_) {
    error = "cannot write the recording " + path;
    return false;
  }
  return true;
}

// Call it once the frame has run, so that frame_count matches the number Player works out
// beforehand.
void Recorder::end_frame(eng::World& world) {
  const float dt = world.delta_time();
  // A frame without input and with the default step is left out, since Player supplies the same
  // step for missing frames. The exact float comparison is intended: any other step has to be
  // written to be repeated.
  if (pending_.empty() && dt == 1.0f / 60.0f) return;
  json events = json::array();
  for (const eng::InputEvent& e : pending_) events.push_back(event_json(e));
  pending_.clear();
  json j = {{"frame", world.frame_count()}, {"dt", dt}, {"events", std::move(events)}};
  line(j.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The count includes the frames that were left out, which is how a replay knows how far to run
// past the last input.
void Recorder::finish(std::uint64_t frames, const std::string& state) {
  line(json({{"end", true}, {"frames", frames}, {"state", state}}).dump());
}

// Call it once before each world frame and pass on the step it returns. The count is still that of
// the previous frame, hence the + 1.
float Player::next_frame(eng::World& world) {
  eng::Input::instance().begin_frame();
  const std::uint64_t frame = world.frame_count() + 1;
  // With entries for frames 3 and 7, next_ waits at 7 while 4, 5 and 6 get the default step. The
  // test is for equality, so if a frame were passed without a call, its entry and those after it
  // would not be played.
  if (next_ < rec_.frames.size() && rec_.frames[next_].frame == frame) {
    const ReplayFrame& f = rec_.frames[next_++];
    for (const eng::InputEvent& e : f.events) feed_.apply(e);
    return f.dt;
  }
  // Must stay the same value that end_frame compares with.
  return 1.0f / 60.0f;
}

}  // namespace app
