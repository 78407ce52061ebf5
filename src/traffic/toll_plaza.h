#pragma once
// Toll plazas: the approach notice that stops the truck briefly, the barrier that opens for it
// (charging the toll as a penalty of the run) and closes behind it, and the plain rod barrier.
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

// A barrier arm turning about its object's local z axis: up while "IsOpen" is set.
class BarrierArm : public eng::Component {
  ENG_COMPONENT(BarrierArm)
 public:
  bool IsOpen = false;
  float open_angle = 84.0f;  // degrees
  float speed = 70.0f;       // degrees per second
  float angle() const { return angle_; }
  void SetBool(const std::string& flag, bool value) {
    if (flag == "IsOpen") IsOpen = value;
  }
  void on_frame() override;

 private:
  float angle_ = 0.0f;
};

class TollPlazaNotification : public eng::Component {
  ENG_COMPONENT(TollPlazaNotification)
 public:
  bool recheck = false;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  eng::Routine waitForRepeation();
};

struct TollPlazaSignal {
  eng::MaterialPtr signal_on;
  eng::MaterialPtr signal_off;
  std::vector<eng::Ref<eng::MeshRenderer>> signal_mesh;
};

enum class EnteranceState { Open = 0, Close = 1, Both = 2 };

class EnteranceHandling : public eng::Component {
  ENG_COMPONENT(EnteranceHandling)
 public:
  std::vector<eng::Ref<BarrierArm>> anim;
  EnteranceState enterance_state = EnteranceState::Both;
  TollPlazaSignal red_signal;
  TollPlazaSignal green_signal;
  std::vector<eng::ObjectRef> stop_text;
  std::vector<eng::ObjectRef> go_text;
  std::vector<eng::Ref<eng::BoxCollider>> colliders;
  eng::Ref<eng::BoxCollider> close_collider;
  bool is_open = true;
  int toll = 50;

  void on_first_run() override;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  eng::Routine waitForOpenClose();
  static void SignalUpdate(const std::vector<eng::Ref<eng::MeshRenderer>>& signal_mesh, const eng::MaterialPtr& mat);
  static void TollSignalTextUpdate(const std::vector<eng::ObjectRef>& text, bool value);
};

class EnteranceRodTrigger : public eng::Component {
  ENG_COMPONENT(EnteranceRodTrigger)
 public:
  eng::Ref<BarrierArm> animator;
  std::string anim_name = "IsOpen";
  eng::ObjectRef other_trigger;
  bool trigger_state = false;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
};
