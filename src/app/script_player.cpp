/*
 * Plays a sorted list of actions against the running game. An input() call first ends holds that
 * are due, then moves and lifts fingers, then settles a pending wait, and last runs the actions
 * whose time has come. Buttons, components and services are called directly, while touches and
 * drags become pointer events in the feed. Actions and holds go by script time, which leaves
 * finished waits out; fingers and waits go by world time.
 */
#include "app/script.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/render/ui_layout.h"
#include "platform/services/ads.h"
#include "platform/ui/widgets.h"

namespace app {

std::vector<eng::GameObject*> ShownNamed(const eng::World& world, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::vector<eng::GameObject*> found = world.find_all(slash == std::string::npos ? path : path.substr(slash + 1));
  if (slash == std::string::npos) return found;
  // "Card/Claim": a Claim whose parent is named Card (and so on up, for longer paths).
  std::erase_if(found, [&](eng::GameObject* o) {
    std::string_view rest(path.data(), slash);
    // Climbs one parent for each part, from the right, with no gaps allowed. For "A/B/Name" the
    // parent must be B and its parent A; running out of parents drops the object.
    for (const eng::GameObject* up = o->parent(); !rest.empty(); up = up->parent()) {
      const std::size_t cut = rest.rfind('/');
      const std::string_view name = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
      if (!up || up->name() != name) return true;
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
    }
    return false;
  });
  return found;
}

void ScriptPlayer::input(eng::World& world) {
  if (!error_.empty()) return;
  // Holds and fingers end before the actions of the same moment: a hold then a press of the same button both happen.
  for (std::size_t i = 0; i < holds_.size();) {
    if (holds_[i].until > script_time(world) + 1e-6) {
      ++i;
      continue;
    }
    if (eng::ui::Button* b = holds_[i].button.get()) b->release(true);
    holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < fingers_.size();) {
    Finger& f = fingers_[i];
    const bool lifts = f.until <= world.time() + 1e-6 && world.frame_count() > f.down_frame;
    if (f.path.size() > 1) {
      // Along the path at an even speed over the drag's time.
      float total = 0.0f;
      for (std::size_t k = 1; k < f.path.size(); ++k) total += glm::length(f.path[k] - f.path[k - 1]);
      const double span = f.until - f.start;
      // Distance covered so far; the clamp keeps a late frame from going past the end. For (0,0),
      // (30,0), (30,10) the total is 40; at 90% of the time `along` is 36, the first segment takes
      // 30 and the remaining 6 puts the finger at (30,6).
      float along = total * static_cast<float>(span > 0 ? std::clamp((world.time() - f.start) / span, 0.0, 1.0) : 1.0);
      // Stands when no segment matches, as when all points are the same or rounding leaves a
      // little over.
      eng::Vec2 p = f.path.back();
      for (std::size_t k = 1; k < f.path.size(); ++k) {
        const float seg = glm::length(f.path[k] - f.path[k - 1]);
        // A repeated point makes a segment of length 0, which is passed over because it would
        // divide by zero.
        if (along <= seg && seg > 0.0f) {
          p = f.path[k - 1] + (f.path[k] - f.path[k - 1]) * (along / seg);
          break;
        }
        along -= seg;
      }
      pointer(eng::InputEvent::Kind::PointerMove, f.id, p);
    }
    if (!lifts) {
      ++i;
      continue;
    }
    pointer(eng::InputEvent::Kind::PointerUp, f.id, f.path.back());
    fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (waiting_) {
    std::string why;
    // Asked before the limit is tested, so a widget that is ready in the very frame the limit
    // passes still counts. A wait from 1 s to 11 s adds 10 to `waited_`, and a line at 2 s then
    // runs at world time 12.
    if (ready(world, *waiting_, why)) {
      waited_ += world.time() - wait_from_;
      waiting_ = nullptr;
    } else if (world.time() - wait_from_ > waiting_->seconds) {
      return refuse(world, *waiting_, "wait",
                    "\"" + waiting_->target + "\" could not be touched within " +
                        std::to_string(static_cast<long long>(std::llround(waiting_->seconds))) + " s: " + why);
    } else {
      return;
    }
  }
  // The conditions are tested afresh for each action, since the one just run may have been refused
  // or have begun a wait.
  while (error_.empty() && !waiting_ && next_ < actions_.size() && actions_[next_].at <= script_time(world) + 1e-6)
    run(world, actions_[next_++]);
}

bool ScriptPlayer::ready(eng::World& world, const ScriptAction& a, std::string& why) const {
  const eng::Vec2 screen = feed_ ? feed_->screen() : eng::Vec2{1280.0f, 720.0f};
  why = "no shown widget is named \"" + a.target + "\"";
  for (eng::GameObject* o : ShownNamed(world, a.target)) {
    const auto* b = o->get<eng::ui::Button>();
    const auto* s = o->get<eng::ui::Slider>();
    const auto* d = o->get<eng::ui::Draggable>();
    if (!(b && b->enabled()) && !(s && s->enabled()) && !(d && d->enabled())) return true;  // shown is enough
    eng::ui::TouchPoint tp = eng::ui::touch_point(world, screen, *o);
    if (tp.ok) return true;
    why = tp.why;
  }
  return false;
}

// `error_` is both the message and the stop flag: input() does nothing once it is set, so the
// first refusal is the one kept.
void ScriptPlayer::refuse(eng::World& world, const ScriptAction& a, const std::string& what, const std::string& why) {
  error_ = "script line " + std::to_string(a.line) + ": " + what + " refused: " + why;
  world.log().error(error_);
  world.device().request_quit();
}

// Needs a feed. touch() checks for one before it puts a finger down, and input() calls this only
// for such fingers, so the feed must stay set while a finger is down.
void ScriptPlayer::pointer(eng::InputEvent::Kind kind, int id, eng::Vec2 p) {
  eng::InputEvent e;
  e.kind = kind;
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  feed_->post(e);
}

void ScriptPlayer::touch(eng::World& world, const ScriptAction& a) {
  if (replaying_) return;  // the recording holds this finger's events
  const std::string what = a.kind == ScriptAction::Drag ? "drag" : "touch";
  auto refuse = [&](const std::string& why) { this->refuse(world, a, what, why); };
  if (!feed_) return refuse("this run has no input path");
  const eng::Vec2 screen = feed_->screen();
  Finger f;
  if (!a.target.empty()) {
    const std::vector<eng::GameObject*> shown = ShownNamed(world, a.target);
    if (shown.empty()) return refuse("no shown widget is named \"" + a.target + "\" (hidden, or there is none)");
    // Of several shown objects of that name, the one a finger can reach.
    eng::ui::TouchPoint tp = eng::ui::touch_point(world, screen, *shown.front());
    // Stops at the first object that can be reached. If none can, `tp` still holds the first
    // object's reason, which is the one reported.
    for (std::size_t i = 1; !tp.ok && i < shown.size(); ++i)
      if (eng::ui::TouchPoint t2 = eng::ui::touch_point(world, screen, *shown[i]); t2.ok) tp = t2;
    if (!tp.ok) return refuse(tp.why);
    f.path = {tp.point};
  } else {
    f.path = a.points;
  }
  // The whole path is checked before the finger lands, so a bad drag is refused whole. The edges
  // count as on the screen: at 1280 x 720, [1280, 720] passes.
  for (eng::Vec2 p : f.path)
    if (p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
      return refuse("the point (" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) +
                    ") is off the " + std::to_string(static_cast<int>(screen.x)) + " x " +
                    std::to_string(static_cast<int>(screen.y)) + " screen");
  // Script fingers take ids of their own, clear of the window's fingers (below 1000) and the mouse's.
  f.id = 2000 + next_finger_;
  next_finger_ = (next_finger_ + 1) % 100000;
  f.start = world.time();
  // World time, so a wait begun while the finger is down does not lengthen the touch.
  f.until = world.time() + a.seconds;
  f.down_frame = world.frame_count();
  pointer(eng::InputEvent::Kind::PointerDown, f.id, f.path.front());
  fingers_.push_back(std::move(f));
}

// A button or component that is not found only logs a warning and the script goes on, unlike a
// touch, whose refusal ends the run.
void ScriptPlayer::run(eng::World& world, const ScriptAction& a) {
  auto& log = world.log();
  std::string where = "script line " + std::to_string(a.line) + ": ";
  auto button = [&]() -> eng::ui::Button* {
    eng::GameObject* o = world.find(a.target);
    eng::ui::Button* b = o ? o->get<eng::ui::Button>() : nullptr;
    if (!b) log.warning(where + "no active button named " + a.target);
    return b;
  };
  switch (a.kind) {
    case ScriptAction::Invoke: {
      eng::Component* c = world.find_component_by_type(a.target);
      if (!c) {
        log.warning(where + "no active " + a.target);
      } else {
        c->invoke(a.op, a.arg);
      }
      break;
    }
    case ScriptAction::Tap:
      if (auto* b = button()) {
        b->press();
        b->release(true);
      }
      break;
    case ScriptAction::Press:
      if (auto* b = button()) b->press();
      break;
    case ScriptAction::Release:
      if (auto* b = button()) b->release(true);
      break;
    case ScriptAction::Hold:
      if (auto* b = button()) {
        b->press();
        // Counted from the time written, not from the frame that ran it: 6.0 with 2.5 seconds ends
        // at script time 8.5 even if the frame came late.
        holds_.push_back({a.at + a.seconds, eng::Ref<eng::ui::Button>(b)});
      }
      break;
    case ScriptAction::Touch:
    case ScriptAction::Drag:
      touch(world, a);
      break;
    case ScriptAction::Wait: {
      std::string why;
      if (!ready(world, a, why)) {
        // Points into `actions_`, which must not change while the wait lasts.
        waiting_ = &a;
        wait_from_ = world.time();
      }
      break;
    }
    case ScriptAction::Device: {
      auto& dev = world.device();
      if (a.has_offset)
        dev.set_clock_offset(std::chrono::seconds(static_cast<long long>(std::llround(a.clock_offset_hours * 3600.0))));
      if (a.network == "offline") dev.set_network(eng::NetworkReachability::NotReachable);
      if (a.network == "online") dev.set_network(eng::NetworkReachability::ViaLocalArea);
      if (a.memory_mb > 0) dev.set_memory_mb(a.memory_mb);
      break;
    }
    case ScriptAction::Ads: {
      auto& ads = world.service<eng::AdsService>();
      // A knob left at -1 is not touched, so it keeps what an earlier line set.
      if (a.videos_ready >= 0) ads.set_videos_ready(a.videos_ready == 1);
      if (a.close_early >= 0) ads.set_close_early(a.close_early == 1);
      if (a.show_fails >= 0) ads.set_show_fails(a.show_fails == 1);
      if (a.complete_in_show >= 0) ads.set_complete_in_show(a.complete_in_show == 1);
      if (a.video_seconds >= 0) ads.set_video_seconds(static_cast<float>(a.video_seconds));
      break;
    }
    case ScriptAction::Quit:
      // Only asks: other actions due in this same input() call still run.
      world.device().request_quit();
      break;
  }
}

}  // namespace app
