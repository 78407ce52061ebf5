#pragma once
// Delivery: parking spots that end a level or job, their colour feedback,
// the auto-parking offer, multi-stop tasks, the distance read-out and the
// truck's odometer.
#include <memory>
#include <vector>

#include "platform/scene/world.h"

namespace eng {
struct Material;
class MeshRenderer;
namespace ui {
class Animator;
}
}  // namespace eng

ENG_ENUM(ParkingType, TaskParking, WorkShopParking, FreeModeParking)

// A trigger volume inside a parking spot; its parent object is the spot.
class GamePlayInfo;

class ParkingHandling : public eng::Component {
  ENG_COMPONENT(ParkingHandling)
 public:
  float angle = 10.0f;  // allowed heading difference, degrees
  float speed = 2.0f;   // highest speed while parking
  ParkingType parking_type = ParkingType::TaskParking;
  eng::ObjectRef map_icon;

  void on_shown() override;
  void on_trigger_stay(const eng::CollisionInfo& other) override;

  // The acceptance test on headings (degrees, compared across 0/360) and speed.
  static bool Accepts(float spot_heading, float truck_heading, float trailer_heading, float angle, float truck_speed,
                      float max_speed);

  // How long the workshop camera shows the bay before the truck is handed back.
  static constexpr float kWorkshopViewSeconds = 3.0f;

  // What the spot does once it has taken the truck (also for the offer to park
  // automatically, at a service bay): ends the level or the job, or starts the service.
  void Park();

 private:
  void DeliveryFlightOrComplete(GamePlayInfo& h);
  static eng::Routine HandBackFromWorkshop();
  // Set the moment the spot accepts: a long frame runs several physics steps,
  // and the spot's removal waits for the end of the frame.
  bool accepted_ = false;
};

// The spot's marking: one look while free, another while the truck is inside.
class ParkingColor : public eng::Component {
  ENG_COMPONENT(ParkingColor)
 public:
  std::vector<std::shared_ptr<eng::Material>> mat;  // [0] free, [1] truck inside
  eng::Ref<eng::MeshRenderer> rend;
  eng::Ref<eng::ui::Animator> anim;
  bool level_complete = false;

  void on_first_run() override;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  void on_trigger_exit(const eng::CollisionInfo& other) override;

 private:
  void Show(std::size_t i);
};

// Offers automatic parking once, when the truck's body drives in.
class AutoParkVehicleTrigger : public eng::Component {
  ENG_COMPONENT(AutoParkVehicleTrigger)
 public:
  void on_trigger_enter(const eng::CollisionInfo& other) override;
};

// The spots of a multi-stop task, shown one after another.
class TaskHandling : public eng::Component {
  ENG_COMPONENT(TaskHandling)
 public:
  std::vector<eng::ObjectRef> parking;
  int index = 0;
  void on_first_run() override;
  void ActiveNextParking();
};

// Makes its object the distance read-out's target, 2 s into a career level.
class TargetSet : public eng::Component {
  ENG_COMPONENT(TargetSet)
 public:
  void on_first_run() override;

 private:
  eng::Routine SetLater();
};

// Straight-line distance from the truck to the target, shown on the HUD.
class TargetDistance : public eng::Component {
  ENG_COMPONENT(TargetDistance)
 public:
  eng::ObjectRef target;
  float distance = 0.0f;
  void on_frame() override;
};
