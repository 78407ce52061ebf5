#pragma once
// The app's own traffic: groups of AI cars on stretches of road, shown only while the truck is
// near (a trigger volume around the stretch), thinned out to a share of the group, and the car
// stop that halts a car in front of the truck or at a "Traffic" stop volume.
#include <vector>

#include "platform/packages/traffic_spawner.h"
#include "platform/scene/world.h"

// One in the gameplay scene (the hub's traffic count): the share of a group's cars shown.
class TrafficCountHandling : public eng::Component {
  ENG_COMPONENT(TrafficCountHandling)
 public:
  float traffic_percent = 0.5f;
  // Hides every car of the group, then shows exactly traffic_percent x count of them, at random.
  void TrafficUpdate(eng::GameObject* traffic);
};

// On a trigger volume covering a stretch of road; `traffic`'s children are the cars.
class TrafficPathsHandling : public eng::Component {
  ENG_COMPONENT(TrafficPathsHandling)
  ENG_OPERATIONS(TrafficPathsHandling)
 public:
  eng::ObjectRef traffic;
  eng::Ref<TrafficCountHandling> counter;  // default: the scene's one

  void on_first_run() override;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  void on_trigger_exit(const eng::CollisionInfo& other) override;

  void TrafficDensityUpdate();
  void StopTraffic();
  void ResumeTraffic();
  void TrafficSound();
  // An AI car's hum: the effects volume, at most 0.3; cars take it when they are made.
  static float HumVolume();

 private:
  TrafficCountHandling* Counter();
  void SetSpeed(float v);
};

// On the trigger volume in front of an AI car (its parent is the car).
class TrafficStop : public eng::Component {
  ENG_COMPONENT(TrafficStop)
 public:
  std::vector<eng::ObjectRef> tyres;
  eng::Ref<eng::TrafficCar> agent;
  bool check = false;
  // What stands in the volume and holds the car: a car faded out or put away while in it sends no
  // exit, so those are let go each frame (or the car waits behind nothing for ever).
  // Cars that wait for each other (one across a junction, the other in its way) would wait for
  // ever: after `maxWaitTime` held by cars, it lets go and keeps only the lane's own gap.
  std::vector<eng::ObjectRef> holders;
  double held_since = -1.0;
  float startTime = 0.0f;
  float maxWaitTime = 10.0f;
  float timeToReset = 3.0f;

  void on_first_run() override;
  void on_frame() override;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  void on_trigger_exit(const eng::CollisionInfo& other) override;

  void StopTraffic();
  void ResumeTraffic();
  eng::Routine StartTimer();
};

// On an AI car: a car the truck or its trailer runs into is knocked out of the traffic (it then
// fades out as a ghost), so it never stays wedged against the rig.
class TrafficCollision : public eng::Component {
  ENG_COMPONENT(TrafficCollision)
 public:
  void on_collision_enter(const eng::CollisionInfo& other) override;
};
