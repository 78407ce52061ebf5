#pragma once
// Navigation agents on DetourCrowd: cars of the AI traffic that steer along the mesh toward a
// destination and avoid each other. update(dt) moves every agent; call it once per frame (or
// physics step) with the elapsed game time. The mesh must outlive the crowd.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_types.h"

class dtCrowd;

namespace eng::nav {

class NavMesh;

// Index + generation; a removed agent's id stays invalid even when its slot is reused.
struct AgentId {
  int32_t index = -1;
  uint32_t generation = 0;
  bool operator==(const AgentId&) const = default;
};

struct AgentParams {
  float radius = 1.2f;
  float height = 2.0f;
  float max_speed = 5.0f;
  float max_acceleration = 8.0f;
  float separation_weight = 2.0f;
  bool avoid_others = true;
};

struct AgentState {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  bool has_destination = false;
  bool stopped = false;
  bool arrived = false;       // within arrive_distance of the destination
};

class NavCrowd {
 public:
  NavCrowd(const NavMesh& mesh, int max_agents = 128, float max_agent_radius = 2.5f);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  bool ready() const { return crowd_ != nullptr; }

  // Places an agent at the mesh point nearest to position. Invalid id (index -1) when the point is
  // off the mesh or the crowd is full.
  AgentId add_agent(glm::vec3 position, const AgentParams& params = {});
  void remove_agent(AgentId id);
  bool valid(AgentId id) const;

  // Ok, or NoPath when the destination is off the mesh, InvalidInput for a stale id.
  NavStatus set_destination(AgentId id, glm::vec3 destination);
  NavStatus set_speed(AgentId id, float max_speed);
  // stop() halts the agent and keeps its destination; resume() sets off toward it again.
  NavStatus stop(AgentId id);
  NavStatus resume(AgentId id);

  AgentState state(AgentId id) const;
  glm::vec3 position(AgentId id) const { return state(id).position; }
  int agent_count() const;

  void update(float dt);
  float arrive_distance = 1.5f;

 private:
  struct Slot {
    uint32_t generation = 1;
    bool used = false;
    bool stopped = false;
    bool has_destination = false;
    glm::vec3 destination{0.0f};
  };
  const Slot* slot(AgentId id) const;

  dtCrowd* crowd_ = nullptr;
  std::vector<Slot> slots_;
};

}  // namespace eng::nav
