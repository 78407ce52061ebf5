#pragma once
// Scripted runs: JSON lines of timed actions, played through the game's own
// buttons and operations. Untrusted input: every line is checked before the
// run starts and a bad one stops the run with a clear message.
//
//   {"at": 1.0, "invoke": "UIManager", "op": "ControlsHandling", "arg": "Pause"}
//   {"at": 2.0, "tap": "PauseButton"}          press and release a button by object name
//   {"at": 2.0, "press": "ThrottlePedal"}       hold a button ...
//   {"at": 5.0, "release": "ThrottlePedal"}     ... and let it go
//   {"at": 6.0, "hold": "BrakePedal", "seconds": 2.5}   press, and let the same button go 2.5 s later
//   {"at": 6.0, "device": {"clock_offset_hours": 24, "network": "offline", "memory_mb": 1000}}
//   {"at": 7.0, "ads": {"videos_ready": false, "close_early": true, "show_fails": true,
//                       "complete_in_show": true, "video_seconds": 5}}   the ads service's test knobs
//   {"at": 9.0, "quit": true}                  (false: the line does nothing)
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

namespace app {

struct ScriptAction {
  double at = 0.0;
  enum Kind { Invoke, Tap, Press, Release, Hold, Device, Ads, Quit } kind = Invoke;
  std::string target;  // component type or object name
  std::string op;
  std::string arg;
  bool has_offset = false;
  double clock_offset_hours = 0.0;
  std::string network;  // "offline" / "online" / ""
  int memory_mb = 0;
  double seconds = 0.0;  // how long a hold lasts
  // Ads knobs: -1 unset, 0 off, 1 on; video_seconds < 0 unset.
  int videos_ready = -1, close_early = -1, show_fails = -1, complete_in_show = -1;
  double video_seconds = -1.0;
  int line = 0;
};

// Scripts larger than this are refused unread.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// Parses the file (a regular file of at most kMaxScriptBytes); on error returns
// false with `error` saying which file or line and why.
bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error);
bool ParseScript(const std::string& text, std::vector<ScriptAction>& out, std::string& error);

class ScriptPlayer : public eng::System {
 public:
  explicit ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
  void input(eng::World& world) override;
  bool finished() const { return next_ >= actions_.size() && holds_.empty(); }

 private:
  void run(eng::World& world, const ScriptAction& a);
  std::vector<ScriptAction> actions_;
  std::size_t next_ = 0;
  // Held buttons and when to let them go: the very button pressed, even when
  // another one of the same name has come up meanwhile.
  struct Held {
    double until = 0.0;
    eng::Ref<eng::ui::Button> button;
  };
  std::vector<Held> holds_;
};

}  // namespace app
