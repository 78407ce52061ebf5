#pragma once
// The one-touch route assist: while engaged it steers the truck along the
// route the route finder shows, in the right-hand lane (pure pursuit around the
// rear axle, the autopilot's steering law); the player keeps the pedals. While the route
// leads to a trailer still to couple, it steers onto a staging path that ends
// lined up ahead of the kingpin, for backing straight onto it. It lets go while
// reversing (the reversing assist's part) and once the route ends. A park it
// steered into pays no parking bonus. Engaged by its button ("Toggle"),
// offered when the "RouteAssist" setting is on (or always in the first levels).
#include <vector>

#include "assists/approach_path.h"
#include "assists/rig_reading.h"
#include "platform/scene/operations.h"
#include "platform/ui/widgets.h"
#include "platform/scene/world.h"

class RouteAssist : public eng::Component {
  ENG_COMPONENT(RouteAssist)
  ENG_OPERATIONS(RouteAssist)
 public:
  float keep_right = 2.0f;  // m right of the road's middle the route is steered, where the road allows
  float as_drawn_before_end = 60.0f;  // m before the route's end (a bay), steered along its own corners
  float min_lookahead = 6.0f, max_lookahead = 18.0f;  // m, growing with speed
  float lookahead_per_speed = 0.6f;                   // s
  float bay_range = 45.0f;  // steering the rig this near the drop bay makes the park assisted
  assists::StagingShape staging{36.0f, 18.0f};  // within the reversing assist's reach of the kingpin
  float staging_replan_period = 0.5f;   // s, while no staging path fits yet
  float staging_off_path = 6.0f;        // m off the staging path: plan afresh
  float staging_reached = 3.0f;         // m from its end: lined up
  int max_staging_plans = 20;           // fresh plans after straying, before keeping to the route
  int first_levels = 3;
  std::vector<eng::Ref<eng::ui::Image>> buttons;  // on the HUD and the first level's drive layer, lit while engaged
  eng::Color off_color{0.10f, 0.12f, 0.16f, 0.8f}, on_color{0.15f, 0.55f, 0.95f, 0.95f};
  eng::ObjectRef note;      // "assisted park" on the result card

  void on_late_frame() override;

  void Toggle();
  void SetEngaged(bool on);
  bool engaged() const { return engaged_; }
  bool steering() const { return steering_; }
  // The path it steers the rear axle along now: the staging path or the route.
  const std::vector<assists::P2>& path() const { return path_; }
  bool lining_up() const { return !staging_path_.empty(); }
  bool Allowed() const;

  // Steering input (-1..1) that carries the rear axle along `path` by pure pursuit.
  static float PursuitSteer(const std::vector<assists::P2>& path, assists::P2 rear_axle, float heading, float wheelbase,
                            float steer_limit_deg, float lookahead);

 private:
  // The staging path towards the trailer the route leads to (empty: none, or it is coupled).
  void UpdateStaging(eng::VehicleController& vc, eng::GameObject* route_target);
  bool engaged_ = false, steering_ = false;
  std::vector<assists::P2> path_, staging_path_;
  std::vector<assists::P2> route_key_, route_path_;  // the route's corners past the rig, and them in the lane
  eng::ObjectRef staging_for_;
  double next_staging_plan_ = 0.0;
  int staging_plans_ = 0;
  bool staged_ = false;
};
