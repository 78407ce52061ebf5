#pragma once
// A finger on a running scene, in the test's own process: it lands through the
// pointer router as the window's touches do, at the point of the widget that
// nothing covers, and is refused (a test failure) on a hidden or covered one.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/ui_layout.h"
#include "platform/scene/world.h"

class Finger {
 public:
  explicit Finger(eng::World& world) : world_(world) {}

  // The shown object of that name, or null.
  eng::GameObject* Shown(const std::string& name) const {
    for (eng::GameObject* root : world_.roots())
      if (eng::GameObject* o = Find(*root, name)) return o;
    return nullptr;
  }
  // Down on the widget (at `x` of its width for a slider, else where it can be touched),
  // held `seconds`, then lifted.
  void Touch(const std::string& name, float seconds = 0.0f, float x = -1.0f) {
    eng::GameObject* o = Shown(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    eng::ui::TouchPoint at = eng::ui::touch_point(world_, kScreen, *o);
    ASSERT_TRUE(at.ok) << name << ": " << at.why;
    if (x >= 0.0f) {
      eng::ui::Rect r = eng::ui::screen_rect(*o, kScreen);
      at.point.x = r.min.x + x * (r.max.x - r.min.x);
    }
    router_.down(world_, kScreen, 0, at.point);
    Frames(1);
    Frames(static_cast<int>(seconds * 60.0f + 0.5f));
    router_.up(world_, kScreen, 0, at.point);
    Frames(1);
  }

  static constexpr eng::Vec2 kScreen{1280, 720};

 private:
  static eng::GameObject* Find(eng::GameObject& o, const std::string& name) {
    if (o.name() == name && o.active_in_hierarchy()) return &o;
    for (eng::GameObject* child : o.children())
      if (eng::GameObject* found = Find(*child, name)) return found;
    return nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.frame();
  }
  eng::World& world_;
  eng::ui::PointerRouter router_;
};
