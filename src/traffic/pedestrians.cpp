/*
 * Each physics step moves the pedestrian toward its current waypoint, turns it at a limited rate
 * and selects the next waypoint once it is less than 1 unit away on the ground plane.
 */
#include "traffic/pedestrians.h"

#include <cmath>

void PedestrainsHandling::on_physics_step() {
  const int n = static_cast<int>(targets.size());
  if (n == 0) return;
  if (current_index < 0 || current_index >= n) current_index = 0;
  eng::GameObject* t = targets[static_cast<std::size_t>(current_index)].get();
  if (!t) return;
  const float dt = world().fixed_delta_time();
  eng::GameObject& me = object();
  eng::Vec3 p = me.position();
  eng::Vec3 goal = t->position();
  eng::Vec3 d = goal - p;
  d.y = 0.0f;
  float dist = glm::length(d);
  float step = speed * dt;
  // Landing on the goal when it is within one step prevents overshoot, and also a division by zero
  // when dist is 0.
  eng::Vec3 next = dist <= step ? eng::Vec3(goal.x, p.y, goal.z) : p + d / dist * step;
  next.y = y_position;
  // Turn toward the waypoint by at most 5 rad/s.
  if (dist > 1e-4f) {
    eng::Vec3 fwd = me.forward();
    float have = std::atan2(fwd.x, fwd.z), want = std::atan2(d.x, d.z);
    // The remainder picks the shorter way round: from 3.0 to -3.0 radians the raw difference is
    // -6.0, but the turn is about +0.28.
    float diff = std::remainder(want - have, 6.2831853f);
    float turn = std::fmax(-5.0f * dt, std::fmin(5.0f * dt, diff));
    me.set_rotation(eng::euler_degrees({0.0f, glm::degrees(have + turn), 0.0f}));
  }
  me.set_position(next);
  eng::Vec3 rest = goal - next;
  rest.y = 0.0f;
  if (glm::length(rest) < 1.0f) {
    if (add_index) current_index = current_index + 1 >= n ? 0 : current_index + 1;
    else current_index = current_index - 1 < 0 ? n - 1 : current_index - 1;
  }
}
