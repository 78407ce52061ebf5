#pragma once
// A banner that tells the player when progress is not reaching the device
// (a full disk, a read-only or busy store): shown while the store says so.
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class SaveWarning : public eng::Component {
  ENG_COMPONENT(SaveWarning)
 public:
  eng::Ref<eng::ui::Text> text;  // on a child shown only with the warning
  void on_frame() override {
    const eng::PrefStatus& s = world().prefs().status();
    eng::ui::Text* t = text.get();
    if (!t) return;
    bool show = !s.saving();
    if (t->object().active_self() != show) t->object().set_active(show);
    if (show) t->text = "Progress is not being saved: " + s.reason;
  }
};
