#pragma once
// A free-roaming job spot. While it offers, its pointer turns above it and a
// truck driving into its trigger volume is stopped and offered the spot's
// cargo kinds (the JobSelection dialogue). The job picked creates a trailer
// with that cargo at `trailer_position`, which the truck couples and drives to
// `parking`, the spot's drop point (a FreeModeParking spot); that pays the
// fixed job reward.
//   offering (pointer, trigger on) -> waiting for coupling (trailer made,
//   trigger off) -> done; offers again once hidden and shown while no trailer
//   is coupled (FreeModeHandling does that in a mode run).
#include <vector>

#include "core/catalogue.h"
#include "gameplay/free_mode_handling.h"
#include "platform/scene/world.h"

// The pointer's motion: a slow turn and a bob, while enabled.
class PointerMotion : public eng::Component {
  ENG_COMPONENT(PointerMotion)
 public:
  float turn_speed = 90.0f;  // degrees per second
  float bob_height = 0.8f;   // metres either way
  float bob_period = 1.6f;   // seconds

  void on_first_run() override;
  void on_frame() override;

 private:
  eng::Vec3 rest_{0.0f};
  float clock_ = 0.0f;
};

class FreeModeTrailerSetting : public eng::Component {
  ENG_COMPONENT(FreeModeTrailerSetting)
  ENG_OPERATIONS(FreeModeTrailerSetting)
 public:
  // Scene-set.
  std::vector<ItemName> item_category;  // the cargo kinds offered, in job-option order
  eng::ObjectRef trailer_position;      // where the job's trailer is made
  eng::ObjectRef trailer_clone;         // code-set: the trailer of the last job chosen here
  eng::ObjectTemplate trailer_template;
  eng::ObjectRef pointer;
  eng::ObjectRef parking;               // the drop point, with a FreeModeParking spot
  eng::Ref<eng::Component> trigger;     // the spot's box trigger collider
  eng::Ref<PointerMotion> animator;     // the pointer's animation

  static constexpr float kCoupleDelay = 5.0f;  // seconds before the new trailer can couple

  void on_shown() override;
  void on_trigger_enter(const eng::CollisionInfo& other) override;

  // The player picked job option `index` (JobSelect hides the dialogue).
  void JobActive(int index);
  void PointerAnimation(bool value);
  bool offering() const { return offering_; }

 private:
  eng::Routine CoupleLater(eng::ObjectRef trailer);
  bool offering_ = false;
};
