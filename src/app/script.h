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
// Fingers, through the real input path (refused on a hidden, inactive, off-screen
// or covered widget, which stops the run with exit status 2):
//   {"at": 1.0, "touch": "PauseButton"}        press and release at the middle of its visible part
//   {"at": 1.0, "touch": "DayCard0/ClaimButton"}   the one whose parent is named DayCard0
//   {"at": 1.0, "touch": [640, 360]}           the same at a pixel, from the bottom-left corner
//   {"at": 1.0, "touch": "ThrottlePedal", "seconds": 3}   hold it 3 s, as a thumb holds GAS
//   {"at": 1.0, "drag": [[150, 150], [250, 180]], "seconds": 0.5}   a finger along the points
// Waiting for the game (a long drive, a loading scene): the script holds here until a finger
// could touch the widget named (a picture or text: until it shows), at most `seconds`, else the
// run stops with exit status 2; every later line moves back by the time waited:
//   {"at": 1.0, "wait": "NextButton", "seconds": 600}
//   {"at": 6.0, "device": {"clock_offset_hours": 24, "network": "offline", "memory_mb": 1000}}
//   {"at": 7.0, "ads": {"videos_ready": false, "close_early": true, "show_fails": true,
//                       "complete_in_show": true, "video_seconds": 5}}   the ads service's test knobs
//   {"at": 9.0, "quit": true}                  (false: the line does nothing)
#include <string>
#include <vector>

#include "platform/backend/sdl/input_feed.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

namespace app {

struct ScriptAction {
  double at = 0.0;
  enum Kind { Invoke, Tap, Press, Release, Hold, Touch, Drag, Wait, Device, Ads, Quit } kind = Invoke;
  std::string target;  // component type or object name (empty for a touch at a point)
  std::vector<eng::Vec2> points;  // a touch's pixel, a drag's path
  std::string op;
  std::string arg;
  bool has_offset = false;
  double clock_offset_hours = 0.0;
  std::string network;  // "offline" / "online" / ""
  int memory_mb = 0;
  double seconds = 0.0;  // how long a hold, a touch or a drag lasts (a touch: 0, one frame); a wait's limit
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
// The shown objects a touch or wait names: "Name", or "Parent/Name" (further up: "A/B/Name").
std::vector<eng::GameObject*> ShownNamed(const eng::World& world, const std::string& path);
bool ParseScript(const std::string& text, std::vector<ScriptAction>& out, std::string& error);

class ScriptPlayer : public eng::System {
 public:
  explicit ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
  void input(eng::World& world) override;
  bool finished() const { return next_ >= actions_.size() && holds_.empty() && fingers_.empty() && !waiting_; }
  // The script's clock: game time less the time spent waiting.
  double script_time(const eng::World& world) const { return world.time() - waited_; }
  // Touches and drags go in here, as the window's or the headless run's own input.
  void set_feed(eng::InputFeed* feed) { feed_ = feed; }
  // A replay's recording holds the fingers the script put down: they are not put down again.
  void set_replaying(bool replaying) { replaying_ = replaying; }
  // Why a touch was refused (the run stopped), or empty.
  const std::string& error() const { return error_; }

 private:
  void run(eng::World& world, const ScriptAction& a);
  void touch(eng::World& world, const ScriptAction& a);
  void pointer(eng::InputEvent::Kind kind, int id, eng::Vec2 p);
  // Whether a finger could touch `a.target` now (a widget that takes none: whether it shows); why not.
  bool ready(eng::World& world, const ScriptAction& a, std::string& why) const;
  void refuse(eng::World& world, const ScriptAction& a, const std::string& what, const std::string& why);
  std::vector<ScriptAction> actions_;
  std::size_t next_ = 0;
  // Held buttons and when to let them go: the very button pressed, even when
  // another one of the same name has come up meanwhile.
  struct Held {
    double until = 0.0;
    eng::Ref<eng::ui::Button> button;
  };
  std::vector<Held> holds_;
  // Script fingers on the screen: where they go and when they lift.
  struct Finger {
    int id = 0;
    double start = 0.0, until = 0.0;
    std::uint64_t down_frame = 0;  // a tap lifts in a later frame than it landed
    std::vector<eng::Vec2> path;
  };
  std::vector<Finger> fingers_;
  int next_finger_ = 0;
  eng::InputFeed* feed_ = nullptr;
  bool replaying_ = false;
  const ScriptAction* waiting_ = nullptr;
  double wait_from_ = 0.0, waited_ = 0.0;
  std::string error_;
};

}  // namespace app
