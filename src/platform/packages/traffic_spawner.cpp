#include "platform/packages/traffic_spawner.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"

namespace eng {

namespace {

Vec2 plan(Vec3 v) { return {v.x, v.z}; }
Vec3 right_of(Vec3 d) { return {d.z, 0.0f, -d.x}; }
float yaw_of(Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
float wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// ---- lanes ----

void TrafficLanes::finish() {
  samples_.clear();
  Vec2 lo(1e30f), hi(-1e30f);
  for (std::size_t li = 0; li < lanes.size(); ++li) {
    TrafficLane& l = lanes[li];
    l.along.assign(l.points.size(), 0.0f);
    for (std::size_t i = 1; i < l.points.size(); ++i)
      l.along[i] = l.along[i - 1] + glm::length(plan(l.points[i] - l.points[i - 1]));
    for (float s = 0.0f; s < l.length(); s += kSampleStep) {
      Vec3 p = point_at(static_cast<int>(li), s);
      samples_.push_back({static_cast<int>(li), s, p});
      lo = glm::min(lo, plan(p));
      hi = glm::max(hi, plan(p));
    }
  }
  cell_start_.clear();
  cell_items_.clear();
  if (samples_.empty()) {
    grid_x_ = grid_z_ = 0;
    return;
  }
  grid_min_ = lo;
  grid_x_ = static_cast<int>((hi.x - lo.x) / cell_) + 1;
  grid_z_ = static_cast<int>((hi.y - lo.y) / cell_) + 1;
  const std::size_t cells = static_cast<std::size_t>(grid_x_) * static_cast<std::size_t>(grid_z_);
  std::vector<std::uint32_t> count(cells + 1, 0);
  auto cell_of = [&](Vec3 p) {
    int cx = std::clamp(static_cast<int>((p.x - grid_min_.x) / cell_), 0, grid_x_ - 1);
    int cz = std::clamp(static_cast<int>((p.z - grid_min_.y) / cell_), 0, grid_z_ - 1);
    return static_cast<std::size_t>(cz) * static_cast<std::size_t>(grid_x_) + static_cast<std::size_t>(cx);
  };
  for (const Sample& s : samples_) ++count[cell_of(s.position) + 1];
  for (std::size_t i = 1; i <= cells; ++i) count[i] += count[i - 1];
  cell_start_ = count;
  cell_items_.resize(samples_.size());
  std::vector<std::uint32_t> fill(count.begin(), count.end() - 1);
  for (std::size_t i = 0; i < samples_.size(); ++i) cell_items_[fill[cell_of(samples_[i].position)]++] = static_cast<std::uint32_t>(i);
}

Vec3 TrafficLanes::point_at(int lane, float s, Vec3* direction) const {
  if (lane < 0 || lane >= static_cast<int>(lanes.size())) return Vec3(0.0f);
  const TrafficLane& l = lanes[static_cast<std::size_t>(lane)];
  if (l.points.empty()) return Vec3(0.0f);
  if (l.points.size() == 1 || l.along.size() != l.points.size()) {
    if (direction) *direction = kForward;
    return l.points[0];
  }
  s = std::clamp(s, 0.0f, l.length());
  auto it = std::upper_bound(l.along.begin(), l.along.end(), s);
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - l.along.begin()));
  if (i >= l.points.size()) i = l.points.size() - 1;
  float seg = l.along[i] - l.along[i - 1];
  float t = seg > 1e-4f ? (s - l.along[i - 1]) / seg : 0.0f;
  Vec3 a = l.points[i - 1], b = l.points[i];
  if (direction) {
    Vec3 d = b - a;
    d.y = 0.0f;
    float n = glm::length(d);
    *direction = n > 1e-5f ? d / n : kForward;
  }
  return a + (b - a) * t;
}

void TrafficLanes::samples_near(Vec3 p, float radius, std::vector<Sample>& out) const {
  out.clear();
  if (grid_x_ == 0) return;
  int x0 = std::clamp(static_cast<int>((p.x - radius - grid_min_.x) / cell_), 0, grid_x_ - 1);
  int x1 = std::clamp(static_cast<int>((p.x + radius - grid_min_.x) / cell_), 0, grid_x_ - 1);
  int z0 = std::clamp(static_cast<int>((p.z - radius - grid_min_.y) / cell_), 0, grid_z_ - 1);
  int z1 = std::clamp(static_cast<int>((p.z + radius - grid_min_.y) / cell_), 0, grid_z_ - 1);
  const float r2 = radius * radius;
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(grid_x_) + static_cast<std::size_t>(x);
      for (std::uint32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
        const Sample& s = samples_[cell_items_[k]];
        Vec2 d = plan(s.position - p);
        if (glm::dot(d, d) <= r2) out.push_back(s);
      }
    }
}

TrafficLanes::Sample TrafficLanes::nearest(Vec3 p, float radius) const {
  std::vector<Sample> near;
  samples_near(p, radius + kSampleStep, near);
  Sample best{-1, 0.0f, p};
  float best_d = radius;
  for (const Sample& s : near) {
    // Refine along the piece around the sample.
    for (float ds = -kSampleStep * 0.5f; ds <= kSampleStep * 0.5f; ds += 1.0f) {
      Vec3 q = point_at(s.lane, s.s + ds);
      float d = glm::length(plan(q - p));
      if (d < best_d) {
        best_d = d;
        best = {s.lane, std::clamp(s.s + ds, 0.0f, lanes[static_cast<std::size_t>(s.lane)].length()), q};
      }
    }
  }
  return best;
}

// ---- one car ----

void TrafficCar::GoRound(float metres) { round_left_ = metres; }

void TrafficCar::Place(int lane_index, float along) {
  lane = lane_index;
  s = along;
  speed_ = 0.0f;
  round_left_ = offset_ = 0.0f;
  stopped = false;
  lost_ = false;
  if (!spawner_ || !spawner_->lanes) return;
  Vec3 dir;
  Vec3 p = spawner_->lanes->point_at(lane, s, &dir);
  if (auto* rb = object().get<Rigidbody>())
    rb->teleport(p, euler_degrees({0.0f, yaw_of(dir), 0.0f}), false);
  else
    object().set_position(p), object().set_rotation(euler_degrees({0.0f, yaw_of(dir), 0.0f}));
}

void TrafficCar::Attach(TrafficSpawner* spawner) {
  spawner_ = spawner;
  if (spawner) spawner->others.push_back(object().ref());
}

void TrafficCar::on_shown() {
  if (home_lane >= 0 && spawner_) Place(home_lane, home_s);
}

void TrafficCar::on_physics_step() {
  if (!spawner_ || !spawner_->lanes || lane < 0) return;
  const TrafficLanes& net = *spawner_->lanes;
  const float dt = world().fixed_delta_time();
  auto* rb = object().get<Rigidbody>();
  const TrafficLane* l = &net.lanes[static_cast<std::size_t>(lane)];

  Vec3 dir;
  Vec3 on_lane = net.point_at(lane, s, &dir);
  Vec3 pos = object().position();
  if (rb && !lost_) {
    // Far from anything it could hit, the car need not be simulated; near, it must give way.
    const float away = spawner_->obstacle_distance(pos);
    const bool far = away > (far_ ? dynamic_within : kinematic_beyond);
    if (far != far_) {
      far_ = far;
      rb->set_kinematic(far);
      if (!far) rb->set_velocity(dir * speed_);  // once dynamic again, at the speed it had
    }
  }
  const bool kinematic = rb && far_ && rb->is_kinematic;
  Vec3 vel = rb && !kinematic ? rb->velocity() : dir * speed_;
  // Progress follows the body, so a car pushed back does not run ahead of itself.
  s += std::max(0.0f, glm::dot(Vec3(vel.x, 0.0f, vel.z), dir)) * dt;
  while (s > l->length()) {
    if (l->next.empty()) {
      object().set_active(false);  // a dead end: gone, the spawner brings another
      return;
    }
    s -= l->length();
    lane = l->next[spawner_->pick(l->next.size())];
    l = &net.lanes[static_cast<std::size_t>(lane)];
  }
  on_lane = net.point_at(lane, s, &dir);

  // The speed wanted: the lane's, held for a closed gate, the car ahead and what blocks the way.
  float want = stopped ? 0.0f : std::min(max_speed, l->speed);
  auto stop_within = [&](float metres) { return std::sqrt(2.0f * braking * 0.7f * std::max(metres, 0.0f)); };
  float to_end = l->length() - s - length * 0.5f;
  if (!net.gate_is_open(l->gate) && to_end > -1.0f) want = std::min(want, stop_within(to_end - 1.0f));
  else if (to_end < 25.0f)
    // The next lane's gate, seen from before this lane's end (short lanes through junctions).
    for (int nx : l->next)
      if (!net.gate_is_open(net.lanes[static_cast<std::size_t>(nx)].gate) &&
          net.lanes[static_cast<std::size_t>(nx)].length() < 30.0f)
        want = std::min(want, stop_within(to_end + net.lanes[static_cast<std::size_t>(nx)].length() - 1.0f));
  float clear = spawner_->clearance_ahead(*this, 45.0f);
  want = std::min(want, stop_within(clear - gap));
  if (speed_ < want) speed_ = std::min(want, speed_ + acceleration * dt);
  else speed_ = std::max(want, speed_ - braking * 1.5f * dt);

  // Going round: a lane width to the left, back once past.
  float offset_goal = 0.0f;
  if (round_left_ > 0.0f) {
    offset_goal = -3.6f;
    round_left_ -= std::max(speed_, 0.5f) * dt;
  }
  offset_ += std::clamp(offset_goal - offset_, -1.5f * dt, 1.5f * dt);
  Vec3 goal = on_lane + right_of(dir) * offset_;

  if (!rb || kinematic) {
    object().set_position(goal + dir * (speed_ * dt));
    object().set_rotation(euler_degrees({0.0f, yaw_of(dir), 0.0f}));
    return;
  }
  Vec3 err = goal - pos;
  if (glm::length(plan(err)) > 10.0f) {
    lost_ = true;  // knocked off its lane: it waits to be despawned out of sight
  }
  if (lost_) {
    rb->set_velocity(vel * 0.97f);
    return;
  }
  Vec3 wanted = dir * speed_ + Vec3(err.x, 0.0f, err.z) * 1.5f;
  wanted.y = err.y * 4.0f;
  Vec3 dv = wanted - vel;
  float max_dv = max_force / std::max(rb->mass, 1.0f) * dt;
  float n = glm::length(dv);
  if (n > max_dv) dv *= max_dv / n;
  rb->set_velocity(vel + dv);
  float yaw_err = wrap180(yaw_of(dir) - object().euler().y);
  Vec3 w = rb->angular_velocity();
  rb->set_angular_velocity({w.x * 0.5f, glm::radians(yaw_err) * 4.0f, w.z * 0.5f});
  if (object().up().y < 0.9f) rb->teleport(pos, euler_degrees({0.0f, object().euler().y, 0.0f}), true);
}

// ---- spawner ----

int TrafficSpawner::target_cars() const { return std::clamp(amount * cars_per_amount, 0, max_cars); }

int TrafficSpawner::active_cars() const {
  int n = 0;
  for (const auto& c : pool_)
    if (c && c->active_self()) ++n;
  return n;
}

void TrafficSpawner::on_first_run() { next_check_ = world().time() + check_period; }

void TrafficSpawner::on_physics_step() {
  if (world().time() < next_check_) return;
  next_check_ = world().time() + check_period;
  update_now();
}

void TrafficSpawner::on_destroyed() { pool_.clear(); }

GameObject* TrafficSpawner::make_car() {
  for (auto& c : pool_)
    if (c && !c->active_self()) return c.get();
  if (static_cast<int>(pool_.size()) >= max_cars || !car_template) return nullptr;
  GameObject* car = world().instantiate(car_template);
  car->set_active(false);
  if (!car->get<Rigidbody>()) {
    auto* rb = car->add<Rigidbody>();
    rb->mass = 1200.0f;
  }
  if (auto* rb = car->get<Rigidbody>()) {
    rb->use_gravity = false;
    rb->never_sleep = true;
  }
  if (!car->get<TrafficCar>()) car->add<TrafficCar>();
  car->get<TrafficCar>()->spawner_ = this;
  pool_.push_back(car->ref());
  return car;
}

bool TrafficSpawner::spot_is_free(Vec3 p) {
  for (const auto& c : pool_)
    if (c && c->active_self() && glm::length(plan(c->position() - p)) < spacing) return false;
  for (const auto& o : obstacles)
    if (o && glm::length(plan(o->position() - p)) < spacing * 2.0f) return false;
  // Nothing else that moves either (the truck before it is named an obstacle, a trailer, cargo).
  if (auto* physics = PhysicsSystem::of(world())) {
    physics->body_positions(scratch_);
    for (const Vec3& b : scratch_)
      if (glm::length(plan(b - p)) < spacing) return false;
  }
  return true;
}

void TrafficSpawner::update_now() {
  GameObject* eye = view ? view.get() : &object();
  if (!lanes || !eye) return;
  const Vec3 cam = eye->position();
  Vec3 fwd = eye->forward();
  fwd.y = 0.0f;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : kForward;
  auto in_view = [&](Vec3 p) {
    Vec3 d = p - cam;
    d.y = 0.0f;
    float n = glm::length(d);
    return n < 1e-3f || glm::dot(d / n, fwd) > 0.64f;
  };

  int active = 0;
  for (auto& c : pool_) {
    GameObject* car = c.get();
    if (!car || !car->active_self()) continue;
    float d = glm::length(plan(car->position() - cam));
    auto* tc = car->get<TrafficCar>();
    bool lost = tc && tc->lost();
    if (d > despawn_radius || (d > despawn_hidden && !in_view(car->position())) || (lost && !in_view(car->position())))
      car->set_active(false);
    else
      ++active;
  }
  int need = target_cars() - active;
  if (need <= 0) return;

  std::vector<TrafficLanes::Sample> near;
  lanes->samples_near(cam, spawn_max, near);
  std::vector<TrafficLanes::Sample> hidden, seen;
  for (const auto& s : near) {
    float d = glm::length(plan(s.position - cam));
    if (d < spawn_min) continue;
    (in_view(s.position) ? seen : hidden).push_back(s);
  }
  for (int made = 0; made < std::min(need, 4); ++made) {
    std::vector<TrafficLanes::Sample>& from = !hidden.empty() ? hidden : seen;
    bool placed = false;
    for (int tries = 0; tries < 12 && !from.empty() && !placed; ++tries) {
      std::size_t k = pick(from.size());
      const TrafficLanes::Sample s = from[k];
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
      if (!spot_is_free(s.position)) continue;
      GameObject* car = make_car();
      if (!car) return;
      auto* tc = car->get<TrafficCar>();
      car->set_active(true);
      tc->Place(s.lane, s.s);
      placed = true;
    }
    if (!placed) return;
  }
}

namespace {
constexpr float kGridCell = 50.0f;
std::int64_t grid_cell(int x, int z) { return (std::int64_t(x) << 32) ^ std::int64_t(std::uint32_t(z)); }
int grid_coord(float v) { return static_cast<int>(std::floor(v / kGridCell)); }
}  // namespace

void TrafficSpawner::take_places() const {
  if (places_time_ == world().time()) return;
  places_time_ = world().time();
  grid_.clear();
  auto add = [&](const std::vector<ObjectRef>& list) {
    for (const auto& c : list)
      if (const GameObject* o = c.get(); o && o->active_in_hierarchy()) {
        const Vec3 at = o->position();
        grid_.push_back({grid_cell(grid_coord(at.x), grid_coord(at.z)), o, at, o->forward()});
      }
  };
  add(pool_);
  add(others);
  std::sort(grid_.begin(), grid_.end(), [](const Place& a, const Place& b) { return a.cell < b.cell; });
  // A rig is long and turns across lanes: its whole length counts, not just its middle.
  obstacle_points_.clear();
  for (const auto& ob : obstacles)
    if (const GameObject* o = ob.get(); o && o->active_in_hierarchy()) {
      const Vec3 at = o->position(), fwd = o->forward();
      for (float k = -8.0f; k <= 8.0f; k += 2.0f) obstacle_points_.push_back(at + fwd * k);
    }
}

float TrafficSpawner::obstacle_distance(Vec3 p) const {
  take_places();
  float best = 1e9f;
  for (const Vec3& q : obstacle_points_) best = std::min(best, glm::length(plan(q - p)));
  return best;
}

float TrafficSpawner::clearance_ahead(const TrafficCar& car, float range) const {
  const GameObject& me = car.object();
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const Vec3 p = me.position();
  const Vec3 r = right_of(dir);
  float best = 1e9f;
  auto consider = [&](Vec3 q, float half_length, float half_width) {
    Vec3 d = q - p;
    float along = glm::dot(d, dir);
    if (along <= 0.0f || along > range + half_length) return;
    if (std::abs(glm::dot(d, r) - car.offset_) > half_width + 1.0f) return;
    best = std::min(best, along - half_length - car.length * 0.5f);
  };
  // Only cars near enough to be ahead within the range are looked at.
  take_places();
  const float radius = range + car.length + std::abs(car.offset_) + 2.0f;
  for (int x = grid_coord(p.x - radius); x <= grid_coord(p.x + radius); ++x)
    for (int z = grid_coord(p.z - radius); z <= grid_coord(p.z + radius); ++z) {
      const std::int64_t cell = grid_cell(x, z);
      auto it = std::lower_bound(grid_.begin(), grid_.end(), cell, [](const Place& g, std::int64_t c) { return g.cell < c; });
      for (; it != grid_.end() && it->cell == cell; ++it) {
        if (it->car == &me || !it->car->active_in_hierarchy()) continue;
        // Cars going the same way (crossing traffic has its own gate).
        if (glm::dot(it->forward, dir) < 0.3f) continue;
        consider(it->position, car.length * 0.5f, 0.9f);
      }
    }
  // Going round, the car's own offset clears it of what it goes round.
  for (const Vec3& q : obstacle_points_) consider(q, 1.2f, 1.6f);
  return best;
}

}  // namespace eng
