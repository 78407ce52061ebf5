#pragma once
// A free-roaming job spot: its pointer, the job options it offers and the
// trailer it creates for the chosen job. The job spots come with the
// free-roaming mode; until then each operation says so once.
#include "core/not_available.h"
#include "platform/scene/world.h"

class FreeModeTrailerSetting : public eng::Component {
  ENG_COMPONENT(FreeModeTrailerSetting)
  ENG_OPERATIONS(FreeModeTrailerSetting)
 public:
  void JobActive(int index) { (void)index, pending_.Say(*this, "JobActive"); }
  void PointerAnimation(bool value) { (void)value, pending_.Say(*this, "PointerAnimation"); }

 private:
  NotAvailableYet pending_;
};

// Starts a free-roaming run (random start marker and weather).
class FreeModeHandling : public eng::Component {
  ENG_COMPONENT(FreeModeHandling)
};
