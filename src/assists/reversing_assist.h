#pragma once
// The reversing assist: while it is engaged and the player holds the pedal
// in reverse, it steers: the tractor's hitch onto the trailer's kingpin, or,
// coupled, the trailer into the drop bay, and holds the rig to a walking
// pace. It picks, every frame, the steering whose predicted path (the
// guide's rig model) ends nearest the target line and straightest along it.
// A park it steered pays no parking bonus. Engaged by its button ("Toggle"), when the "ReversingAssist"
// setting is on (or always in the first levels), and while the route assist is engaged: one touch
// steers the whole way, backing onto the trailer included.
#include <vector>

#include "assists/rig_reading.h"
#include "assists/route_assist.h"
#include "platform/scene/operations.h"
#include "platform/ui/widgets.h"
#include "platform/scene/world.h"

class ReversingAssist : public eng::Component {
  ENG_COMPONENT(ReversingAssist)
  ENG_OPERATIONS(ReversingAssist)
 public:
  float horizon = 5.0f;          // metres of reversing each candidate is judged over
  int candidates = 21;           // steering values tried, full left to full right
  float lookahead = 6.0f;        // metres over which an offset from the target line is closed
  float bend_weight = 4.0f;      // metres squared one radian between tractor and trailer costs
  float jackknife_limit = 50.0f; // degrees between tractor and trailer never planned past
  float max_speed = 2.0f;        // m/s backing up
  float kingpin_range = 35.0f, bay_range = 45.0f;
  int first_levels = 3;
  std::vector<eng::Ref<eng::ui::Image>> buttons;  // on the HUD and the first level's drive layer, lit while engaged
  eng::Color off_color{0.10f, 0.12f, 0.16f, 0.8f}, on_color{0.15f, 0.55f, 0.95f, 0.95f};
  eng::ObjectRef note;           // "assisted park" on the result card, shown once a park is assisted
  eng::Ref<RouteAssist> route_assist;  // steers for it too while engaged

  void on_late_frame() override;

  void Toggle();
  void SetEngaged(bool on);
  bool engaged() const { return engaged_; }
  // Engaged itself or through the route assist.
  bool working() const;
  bool steering() const { return steering_; }  // steered this frame
  float chosen() const { return chosen_; }
  bool Allowed() const;

 private:
  struct Target {
    assists::P2 point{0.0f};  // where the backed point ends
    float heading = 0.0f;     // the heading it ends at
    bool bay = false;
  };
  bool FindTarget(const assists::LiveRig& rig, Target& t) const;
  float Cost(const assists::LiveRig& rig, const Target& t, float steer_deg) const;
  bool engaged_ = false, steering_ = false, capped_ = false;
  float chosen_ = 0.0f;
  float saved_reverse_speed_ = 8.0f;
};
