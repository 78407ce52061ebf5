#pragma once
// The service station's mechanics. When the truck stands in the workshop bay
// (the parking check has stopped it, hidden the HUD and started the workshop
// camera), they wait, walk to their spots at the truck, work for their set
// times and walk back; when the last one is back, play resumes and the task
// moves on to its next spot. Every way a service ends (finished, its object
// switched off or removed, or stuck past its time limit) hands the truck back
// with the HUD and the normal camera. The service costs nothing.
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

ENG_ENUM(MechanicType, EngineOilDrop, TyreOpening, EngineCheck)

struct MechanicInfo {
  MechanicType mechanic_type = MechanicType::EngineOilDrop;
  eng::ObjectRef mechanic;
  eng::Ref<eng::ui::Animator> animator;
  std::string task_name;
  float task_anim_time = 3.0f;
  eng::ObjectRef task_target;  // set when the component first runs
  bool reach_at_target = false;
  eng::ObjectRef return_back_target;
};

class ServiceStationHandling : public eng::Component {
  ENG_COMPONENT(ServiceStationHandling)
  ENG_OPERATIONS(ServiceStationHandling)
 public:
  static constexpr float kStartDelay = 5.0f;
  static constexpr float kWalkSpeed = 2.0f;      // units a second
  static constexpr float kArriveDistance = 0.5f;
  static constexpr float kBackDistance = 2.0f;
  static constexpr float kTimeLimit = 120.0f;    // a service never holds the truck longer

  std::vector<MechanicInfo> mechanic;
  int count = 0;

  void on_first_run() override;
  void on_hidden() override;
  void on_destroyed() override;

  void StartService();
  bool serving() const { return serving_; }
  // The skip button: the mechanics are back at their places at once and the
  // service is over, as if they had walked it.
  void Skip();

 private:
  void WaitForMoveToTarget();
  eng::Routine Service();
  eng::Routine MoveTotarget();
  eng::Routine waitForBack(std::size_t m);
  eng::Routine ReturnBack(std::size_t m);
  eng::Routine Watchdog();
  void TakeTargets();
  // Hands the truck back; `next` moves the task on to its next spot.
  void Finish(bool next);
  static void Flag(MechanicInfo& m, const std::string& name, bool v);
  bool Step(eng::GameObject* figure, eng::GameObject* target, float reach);
  bool serving_ = false;
};
