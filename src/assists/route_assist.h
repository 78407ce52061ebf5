#pragma once
// The one-touch route assist: while engaged it steers the truck along the
// route the route finder shows (pure pursuit around the rear axle, the
// autopilot's steering law); the player keeps the pedals. It lets go while
// reversing (the reversing assist's part) and once the route ends. A park it
// steered into pays no parking bonus. Engaged by its button ("Toggle"),
// offered when the "RouteAssist" setting is on (or always in the first levels).
#include <vector>

#include "assists/rig_reading.h"
#include "platform/scene/operations.h"
#include "platform/ui/widgets.h"
#include "platform/scene/world.h"

class RouteAssist : public eng::Component {
  ENG_COMPONENT(RouteAssist)
  ENG_OPERATIONS(RouteAssist)
 public:
  float min_lookahead = 6.0f, max_lookahead = 18.0f;  // m, growing with speed
  float lookahead_per_speed = 0.6f;                   // s
  float bay_range = 45.0f;  // steering the rig this near the drop bay makes the park assisted
  int first_levels = 3;
  std::vector<eng::Ref<eng::ui::Image>> buttons;  // on the HUD and the first level's drive layer, lit while engaged
  eng::Color off_color{0.10f, 0.12f, 0.16f, 0.8f}, on_color{0.15f, 0.55f, 0.95f, 0.95f};
  eng::ObjectRef note;      // "assisted park" on the result card

  void on_late_frame() override;

  void Toggle();
  void SetEngaged(bool on);
  bool engaged() const { return engaged_; }
  bool steering() const { return steering_; }
  bool Allowed() const;

  // Steering input (-1..1) that carries the rear axle along `path` by pure pursuit.
  static float PursuitSteer(const std::vector<assists::P2>& path, assists::P2 rear_axle, float heading, float wheelbase,
                            float steer_limit_deg, float lookahead);

 private:
  bool engaged_ = false, steering_ = false;
};
