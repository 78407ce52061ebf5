/*
 * Wraps a dtCrowd and keeps one slot per Detour agent index, holding a generation that exposes
 * stale ids, the wanted destination and whether the agent is stopped. Calls that take an id check
 * it through slot() first. Positions are snapped to the mesh before Detour gets them; agents move
 * in update(), and state() reads the result. Without a ready mesh crowd_ stays null and slots_
 * empty, so no agent can be added.
 */
#include "platform/nav/nav_crowd.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/nav/nav_mesh.h"

namespace eng::nav {

namespace {
bool finite(glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Negative radius, speed and acceleration become 0. The ranges scale with the radius: 1.2 gives a
// collision range of 14.4 and a path optimization range of 36. The separation weight counts only
// when avoid_others sets DT_CROWD_SEPARATION.
dtCrowdAgentParams to_detour(const AgentParams& p) {
  dtCrowdAgentParams d{};
  d.radius = std::max(0.0f, p.radius);
  d.height = std::max(0.1f, p.height);
  d.maxAcceleration = std::max(0.0f, p.max_acceleration);
  d.maxSpeed = std::max(0.0f, p.max_speed);
  d.collisionQueryRange = d.radius * 12.0f;
  d.pathOptimizationRange = d.radius * 30.0f;
  d.separationWeight = p.separation_weight;
  d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (p.avoid_others) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  d.obstacleAvoidanceType = 0;
  d.queryFilterType = 0;
  return d;
}
}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, int max_agents, float max_agent_radius) {
  if (!mesh.ready()) return;
  max_agents = std::clamp(max_agents, 1, 4096);
  crowd_ = dtAllocCrowd();
  if (!crowd_ || !crowd_->init(max_agents, std::max(0.1f, max_agent_radius), mesh.detour())) {
    if (crowd_) dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    return;
  }
  // Filter 0 is the one to_detour assigns to agents. It passes polygons with at least one flag bit
  // set; a polygon without flags still fails.
  if (dtQueryFilter* f = crowd_->getEditableFilter(0)) {
    f->setIncludeFlags(0xffff);
    f->setExcludeFlags(0);
  }
  // As many slots as Detour agents, so an index from addAgent is also a slot index.
  slots_.resize(static_cast<std::size_t>(max_agents));
}

NavCrowd::~NavCrowd() {
  if (crowd_) dtFreeCrowd(crowd_);
}

const NavCrowd::Slot* NavCrowd::slot(AgentId id) const {
  if (!crowd_ || id.index < 0 || id.index >= static_cast<int>(slots_.size())) return nullptr;
  const Slot& s = slots_[static_cast<std::size_t>(id.index)];
  return s.used && s.generation == id.generation ? &s : nullptr;
}

bool NavCrowd::valid(AgentId id) const { return slot(id) != nullptr; }

int NavCrowd::agent_count() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

AgentId NavCrowd::add_agent(glm::vec3 position, const AgentParams& params) {
  if (!crowd_ || !finite(position)) return {};
  const float* ext = crowd_->getQueryHalfExtents();
  dtPolyRef ref = 0;
  float pt[3];
  crowd_->getNavMeshQuery()->findNearestPoly(&position.x, ext, crowd_->getFilter(0), &ref, pt);
  if (!ref) return {};
  const dtCrowdAgentParams dp = to_detour(params);
  const int idx = crowd_->addAgent(pt, &dp);
  if (idx < 0 || idx >= static_cast<int>(slots_.size())) return {};
  Slot& s = slots_[static_cast<std::size_t>(idx)];
  s.used = true;
  s.stopped = false;
  s.has_destination = false;
  return {idx, s.generation};
}

void NavCrowd::remove_agent(AgentId id) {
  if (!slot(id)) return;
  crowd_->removeAgent(id.index);
  Slot& s = slots_[static_cast<std::size_t>(id.index)];
  s.used = false;
  // Makes ids already handed out stale: after {3, 1} is removed, the next agent in slot 3 gets {3,
  // 2}.
  ++s.generation;
}

// A destination off the mesh leaves the earlier one in place. Ok means that Detour took the
// request or, for a stopped agent, that the point was stored; the route itself is worked out in
// later update() calls.
NavStatus NavCrowd::set_destination(AgentId id, glm::vec3 destination) {
  if (!slot(id)) return crowd_ ? NavStatus::InvalidInput : NavStatus::NoMesh;
  if (!finite(destination)) return NavStatus::InvalidInput;
  dtPolyRef ref = 0;
  float pt[3];
  crowd_->getNavMeshQuery()->findNearestPoly(&destination.x, crowd_->getQueryHalfExtents(), crowd_->getFilter(0),
                                             &ref, pt);
  if (!ref) return NavStatus::NoPath;
  Slot& s = slots_[static_cast<std::size_t>(id.index)];
  s.destination = {pt[0], pt[1], pt[2]};
  s.has_destination = true;
  if (s.stopped) return NavStatus::Ok;  // kept for resume()
  return crowd_->requestMoveTarget(id.index, ref, pt) ? NavStatus::Ok : NavStatus::NoPath;
}

NavStatus NavCrowd::set_speed(AgentId id, float max_speed) {
  if (!slot(id)) return crowd_ ? NavStatus::InvalidInput : NavStatus::NoMesh;
  if (!std::isfinite(max_speed) || max_speed < 0.0f) return NavStatus::InvalidInput;
  dtCrowdAgentParams p = crowd_->getAgent(id.index)->params;
  p.maxSpeed = max_speed;
  crowd_->updateAgentParameters(id.index, &p);
  return NavStatus::Ok;
}

NavStatus NavCrowd::stop(AgentId id) {
  if (!slot(id)) return crowd_ ? NavStatus::InvalidInput : NavStatus::NoMesh;
  Slot& s = slots_[static_cast<std::size_t>(id.index)];
  s.stopped = true;
  // A zero velocity request halts the agent at once and leaves its corridor alone.
  const float zero[3] = {0, 0, 0};
  crowd_->requestMoveVelocity(id.index, zero);
  return NavStatus::Ok;
}

NavStatus NavCrowd::resume(AgentId id) {
  if (!slot(id)) return crowd_ ? NavStatus::InvalidInput : NavStatus::NoMesh;
  Slot& s = slots_[static_cast<std::size_t>(id.index)];
  // Must be cleared before set_destination, which only stores the point while the agent is
  // stopped. stop() replaced Detour's move target with a velocity, so the target has to be
  // requested again.
  s.stopped = false;
  if (!s.has_destination) {
    crowd_->resetMoveTarget(id.index);
    return NavStatus::Ok;
  }
  return set_destination(id, s.destination);
}

AgentState NavCrowd::state(AgentId id) const {
  AgentState st;
  const Slot* s = slot(id);
  // A stale id gives the default state, at the origin; valid() tells it from an agent standing
  // there.
  if (!s) return st;
  const dtCrowdAgent* a = crowd_->getAgent(id.index);
  st.position = {a->npos[0], a->npos[1], a->npos[2]};
  st.velocity = {a->vel[0], a->vel[1], a->vel[2]};
  st.has_destination = s->has_destination;
  st.stopped = s->stopped;
  if (s->has_destination) {
    // Height is ignored: 1 off in both x and z is about 1.41, within the default 1.5. Arriving
    // does not clear the destination.
    const glm::vec2 d{st.position.x - s->destination.x, st.position.z - s->destination.z};
    st.arrived = glm::length(d) <= arrive_distance;
  }
  return st;
}

void NavCrowd::update(float dt) {
  if (!crowd_ || !std::isfinite(dt) || dt <= 0.0f) return;
  // A long frame is cut short: a dt of 1 advances the crowd by 0.25, and the rest is dropped.
  crowd_->update(std::min(dt, 0.25f), nullptr);
}

}  // namespace eng::nav
