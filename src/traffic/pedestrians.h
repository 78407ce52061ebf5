#pragma once
// Walking pedestrians: each walks its waypoints at its speed and fixed height, turning toward the
// next one, forwards or backwards through the list, without end. At a kerb waypoint (one that
// starts a walk over a road) it waits a moment and until no vehicle is within `clear_distance` of
// the crossing or coming fast enough to be there before it is across; it waits on the kerb point
// itself, the pavement's middle. A rig that comes sweeping at it slowly (a trailer cutting a
// corner over the pavement) it steps back from, and it stands while one goes by close. A vehicle
// that knocks into it lays it down; it gets up and walks on a while later.
#include <vector>

#include "platform/packages/traffic_spawner.h"
#include "platform/scene/world.h"

class PedestrainsHandling : public eng::Component {
  ENG_COMPONENT(PedestrainsHandling)
 public:
  float speed = 1.3f;
  std::vector<eng::ObjectRef> targets;
  float y_position = 0.0f;
  int current_index = 0;
  bool add_index = true;
  float forward = 0.0f;  // the walking pose's blend ("Forward" of its animator)
  // Scene-set: waypoints that start a walk over a road, and what it looks at before stepping out.
  std::vector<int> kerbs;
  eng::Ref<eng::TrafficSpawner> traffic;
  float clear_distance = 28.0f;
  float kerb_pause = 1.5f;   // seconds at the kerb, however clear the road
  float knocked_seconds = 6.0f;

  void on_first_run() override { forward = 0.4f; }
  void on_physics_step() override;
  void on_hidden() override;
  void on_collision_enter(const eng::CollisionInfo& other) override;

  bool waiting() const { return waiting_; }
  bool knocked_down() const { return knocked_until_ > 0.0; }
  // No vehicle near the middle of the walk from waypoint `from` to the next, nor one coming that
  // would be there within `kLookAhead` seconds.
  bool RoadClear(int from) const;
  static constexpr float kLookAhead = 8.0f;
  static constexpr float kGiveWayGap = 2.0f;   // m from a moving rig's outline: it stands or steps back
  static constexpr float kDodgeSpeed = 2.5f;   // m/s stepping back
  static constexpr float kTooFast = 3.0f;      // m/s: a rig closing faster leaves it no time
  // Where it is going, per second (nothing while it waits or lies).
  eng::Vec3 velocity() const;

 private:
  int NextIndex(int i) const;
  // Out of the way of the player's rig: true while it gives way (this step's walk is over).
  bool GiveWay(float dt);
  // Off the road (at the far kerb, or shown no more): the traffic stops looking out for it.
  void LeaveRoad();
  bool waiting_ = false, on_road_ = false;
  double wait_until_ = 0.0, knocked_until_ = 0.0;
};
