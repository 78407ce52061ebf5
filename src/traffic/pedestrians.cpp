#include "traffic/pedestrians.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"

namespace {
eng::Vec2 Plan(eng::Vec3 v) { return {v.x, v.z}; }
}  // namespace

int PedestrainsHandling::NextIndex(int i) const {
  const int n = static_cast<int>(targets.size());
  if (add_index) return i + 1 >= n ? 0 : i + 1;
  return i - 1 < 0 ? n - 1 : i - 1;
}

bool PedestrainsHandling::RoadClear(int from) const {
  const int n = static_cast<int>(targets.size());
  if (from < 0 || from >= n) return true;
  const eng::GameObject* a = targets[static_cast<std::size_t>(from)].get();
  const eng::GameObject* b = targets[static_cast<std::size_t>(NextIndex(from))].get();
  if (!a || !b) return true;
  const eng::Vec3 mid = (a->position() + b->position()) * 0.5f;
  // Near, or coming this way fast enough to be here before the walk is over.
  auto in_the_way = [&](const eng::GameObject& v) {
    const eng::Vec2 to = Plan(mid - v.position());
    const float d = glm::length(to);
    if (d < clear_distance) return true;
    const auto* rb = v.get<eng::Rigidbody>();
    const eng::Vec2 vel = rb ? Plan(rb->velocity()) : eng::Vec2(0.0f);
    return glm::dot(vel, to) > 0.0f && d < glm::length(vel) * kLookAhead;
  };
  if (const eng::TrafficSpawner* s = traffic.get()) {
    std::vector<const eng::GameObject*> near;
    s->cars_near(mid, clear_distance + 40.0f * kLookAhead, near);
    for (const eng::GameObject* car : near)
      if (in_the_way(*car)) return false;
    for (const auto& o : s->obstacles)
      if (const eng::GameObject* v = o.get(); v && v->active_in_hierarchy() && in_the_way(*v)) return false;
  }
  return true;
}

void PedestrainsHandling::on_physics_step() {
  const int n = static_cast<int>(targets.size());
  if (n == 0) return;
  if (current_index < 0 || current_index >= n) current_index = 0;
  eng::GameObject& me = object();
  const double now = world().time();
  if (knocked_until_ > 0.0) {
    if (now < knocked_until_) return;
    // Up again, and on.
    knocked_until_ = 0.0;
    me.set_rotation(eng::euler_degrees({0.0f, me.euler().y, 0.0f}));
    if (auto* c = me.get<eng::BoxCollider>()) c->set_enabled(true);
  }
  const float dt = world().fixed_delta_time();
  if (GiveWay(dt)) return;
  if (waiting_) {
    const int from = add_index ? (current_index - 1 + n) % n : (current_index + 1) % n;
    if (now < wait_until_ || !RoadClear(from)) return;
    waiting_ = false;
    // Out on the road: the traffic sees it until it is across.
    if (eng::TrafficSpawner* s = traffic.get()) s->walkers.push_back(me.ref());
    on_road_ = true;
  }
  eng::GameObject* t = targets[static_cast<std::size_t>(current_index)].get();
  if (!t) return;
  eng::Vec3 p = me.position();
  eng::Vec3 goal = t->position();
  eng::Vec3 d = goal - p;
  d.y = 0.0f;
  float dist = glm::length(d);
  float step = speed * dt;
  eng::Vec3 next = dist <= step ? eng::Vec3(goal.x, p.y, goal.z) : p + d / dist * step;
  next.y = y_position;
  // Turn toward the waypoint by at most 5 rad/s.
  if (dist > 1e-4f) {
    eng::Vec3 fwd = me.forward();
    float have = std::atan2(fwd.x, fwd.z), want = std::atan2(d.x, d.z);
    float diff = std::remainder(want - have, 6.2831853f);
    float turn = std::fmax(-5.0f * dt, std::fmin(5.0f * dt, diff));
    me.set_rotation(eng::euler_degrees({0.0f, glm::degrees(have + turn), 0.0f}));
  }
  me.set_position(next);
  eng::Vec3 rest = goal - next;
  rest.y = 0.0f;
  // Round a corner it turns early; a kerb it walks right up to, so it waits on the pavement.
  const bool at_kerb = std::find(kerbs.begin(), kerbs.end(), current_index) != kerbs.end();
  if (glm::length(rest) < (at_kerb ? 0.05f : 1.0f)) {
    current_index = NextIndex(current_index);
    // At a kerb: off the road again, and a look both ways before stepping out.
    if (at_kerb) {
      LeaveRoad();
      waiting_ = true;
      wait_until_ = now + kerb_pause;
    }
  }
}

bool PedestrainsHandling::GiveWay(float dt) {
  const eng::TrafficSpawner* s = traffic.get();
  if (!s) return false;
  eng::GameObject& me = object();
  const eng::TrafficSpawner::RigNear near = s->rig_near(me.position());
  if (near.gap > kGiveWayGap) return false;
  const eng::Vec2 v = Plan(near.velocity);
  if (glm::length(v) < 0.3f) return false;  // a standing rig it walks on by
  eng::Vec2 away = Plan(me.position() - near.at);
  const float len = glm::length(away);
  if (len < 1e-3f) return false;  // already touching: the contact decides
  away /= len;
  const float closing = glm::dot(v, away);
  if (closing > kTooFast) return false;
  if (closing > 0.0f) {
    const eng::Vec2 step = away * kDodgeSpeed * dt;
    eng::Vec3 p = me.position();
    me.set_position({p.x + step.x, y_position, p.z + step.y});
  }
  return true;
}

eng::Vec3 PedestrainsHandling::velocity() const {
  if (waiting_ || knocked_until_ > 0.0) return eng::Vec3(0.0f);
  return object().forward() * speed;
}

void PedestrainsHandling::LeaveRoad() {
  if (!on_road_) return;
  on_road_ = false;
  if (eng::TrafficSpawner* s = traffic.get()) {
    auto& list = s->walkers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const eng::ObjectRef& r) { return !r || r.get() == &object(); }),
               list.end());
  }
}

void PedestrainsHandling::on_hidden() { LeaveRoad(); }

void PedestrainsHandling::on_collision_enter(const eng::CollisionInfo& other) {
  if (knocked_until_ > 0.0) return;
  if (other.tag != "PlayerBody" && other.tag != "Player" && other.tag != "Semi Trailer" && other.tag != "Traffic")
    return;
  // The event comes after the step that stopped the vehicle: its speed then, or the contact's.
  const auto* rb = dynamic_cast<const eng::Rigidbody*>(other.rigidbody.get());
  const float hit = std::max(glm::length(other.relative_velocity), rb ? glm::length(rb->velocity()) : 0.0f);
  if (hit < 0.3f) return;
  // Knocked down: lying where it was hit, out of the way, for a while.
  knocked_until_ = world().time() + knocked_seconds;
  eng::GameObject& me = object();
  me.set_rotation(eng::euler_degrees({-80.0f, me.euler().y, 0.0f}));
  if (auto* c = me.get<eng::BoxCollider>()) c->set_enabled(false);
}
