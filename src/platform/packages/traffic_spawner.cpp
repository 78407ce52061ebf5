/*
 * Runs traffic over a lane network, in three layers. The lanes measure themselves and file evenly
 * spaced samples in a ground grid, so points can be looked up by distance along a lane or by
 * place. Each car steers itself every physics step: it finds its progress, picks the next lane,
 * sets a speed from gates, cars and obstacles ahead, may pass a standing obstacle, then moves its
 * body towards the lane. The spawner, at intervals, retires cars far from the viewer and places
 * pooled ones, and it answers the cars' questions from positions gathered once per physics step.
 * The lanes' finish must run before anything is looked up on them.
 */
#include "platform/packages/traffic_spawner.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"

namespace eng {

namespace {

// Drops the height: world z becomes the y of the result, so ground code below reads depth from .y.
Vec2 plan(Vec3 v) { return {v.x, v.z}; }
// The right-hand side on the ground: heading +z (0,0,1) gives +x (1,0,0). Offsets along it are
// positive to the right, so passing uses negative ones.
Vec3 right_of(Vec3 d) { return {d.z, 0.0f, -d.x}; }
// Degrees from +z towards +x: heading +z gives 0, heading +x gives 90. A growing yaw is therefore
// a right turn.
float yaw_of(Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
// Brings an angle difference into -180..180 so that turns go the short way: 350 becomes -10.
float wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// ---- lanes ----

void TrafficLanes::finish() {
  // Rebuilds everything from the lanes' points, so it has to run again whenever they change.
  // Nothing of the earlier samples or grid is kept.
  samples_.clear();
  Vec2 lo(1e30f), hi(-1e30f);
  for (std::size_t li = 0; li < lanes.size(); ++li) {
    TrafficLane& l = lanes[li];
    // Distance from the lane's start to each point, measured on the ground: points at (0,0), (3,4)
    // and (3,10) give 0, 5 and 11. Slopes add nothing, so s is a ground distance everywhere.
    l.along.assign(l.points.size(), 0.0f);
    for (std::size_t i = 1; i < l.points.size(); ++i)
      l.along[i] = l.along[i - 1] + glm::length(plan(l.points[i] - l.points[i - 1]));
    // The end itself is not sampled, and a lane of zero length gets no samples at all, so it
    // cannot be found by place.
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
    // A zero grid width is what samples_near tests to know there is nothing to search.
    grid_x_ = grid_z_ = 0;
    return;
  }
  grid_min_ = lo;
  // The extra cell keeps the count at one or more even when all samples share a spot, and gives
  // the farthest sample a cell to fall in.
  grid_x_ = static_cast<int>((hi.x - lo.x) / cell_) + 1;
  grid_z_ = static_cast<int>((hi.y - lo.y) / cell_) + 1;
  const std::size_t cells = static_cast<std::size_t>(grid_x_) * static_cast<std::size_t>(grid_z_);
  std::vector<std::uint32_t> count(cells + 1, 0);
  auto cell_of = [&](Vec3 p) {
    int cx = std::clamp(static_cast<int>((p.x - grid_min_.x) / cell_), 0, grid_x_ - 1);
    int cz = std::clamp(static_cast<int>((p.z - grid_min_.y) / cell_), 0, grid_z_ - 1);
    return static_cast<std::size_t>(cz) * static_cast<std::size_t>(grid_x_) + static_cast<std::size_t>(cx);
  };
  // Counts go one slot late, so that the running sum below turns them into start indices. Cells
  // holding 2, 0 and 3 samples give 0, 2, 2, 5: cell c owns the items from entry c up to entry c +
  // 1, and an empty cell has two equal entries.
  for (const Sample& s : samples_) ++count[cell_of(s.position) + 1];
  for (std::size_t i = 1; i <= cells; ++i) count[i] += count[i - 1];
  cell_start_ = count;
  cell_items_.resize(samples_.size());
  // A second copy of the starts, advanced as items are written; cell_start_ itself must stay as it
  // is for the searches.
  std::vector<std::uint32_t> fill(count.begin(), count.end() - 1);
  for (std::size_t i = 0; i < samples_.size(); ++i) cell_items_[fill[cell_of(samples_[i].position)]++] = static_cast<std::uint32_t>(i);
}

Vec3 TrafficLanes::point_at(int lane, float s, Vec3* direction) const {
  // An unknown or empty lane gives the origin and leaves *direction unwritten, so callers need a
  // valid lane to rely on the direction.
  if (lane < 0 || lane >= static_cast<int>(lanes.size())) return Vec3(0.0f);
  const TrafficLane& l = lanes[static_cast<std::size_t>(lane)];
  if (l.points.empty()) return Vec3(0.0f);
  // A single point has no heading, and a lane whose distances were not yet worked out cannot be
  // measured: both give the first point and the default forward.
  if (l.points.size() == 1 || l.along.size() != l.points.size()) {
    if (direction) *direction = kForward;
    return l.points[0];
  }
  s = std::clamp(s, 0.0f, l.length());
  // Finds the first point strictly beyond s, the end of the segment s lies in. With distances 0,
  // 10, 25 and s = 12 that is index 2, and t becomes 2/15. At s = 25 nothing lies beyond, so the
  // index is pulled back to the last segment and t is 1.
  auto it = std::upper_bound(l.along.begin(), l.along.end(), s);
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - l.along.begin()));
  if (i >= l.points.size()) i = l.points.size() - 1;
  float seg = l.along[i] - l.along[i - 1];
  // Two points on the same spot make a segment without length; its start is used rather than
  // dividing by zero.
  float t = seg > 1e-4f ? (s - l.along[i - 1]) / seg : 0.0f;
  Vec3 a = l.points[i - 1], b = l.points[i];
  if (direction) {
    Vec3 d = b - a;
    // The heading is kept level, while the returned point still follows the lane's height.
    d.y = 0.0f;
    float n = glm::length(d);
    *direction = n > 1e-5f ? d / n : kForward;
  }
  return a + (b - a) * t;
}

float TrafficLanes::turn(int lane) const {
  if (lane < 0 || lane >= static_cast<int>(lanes.size())) return 0.0f;
  const TrafficLane& l = lanes[static_cast<std::size_t>(lane)];
  if (l.points.size() < 2) return 0.0f;
  const std::size_t n = l.points.size();
  // Compares the last segment's heading with the first's: entering along +z (0) and leaving along
  // +x (90) gives 90, a right turn; left turns are negative. Only the two ends count, so an S-bend
  // that comes back to its heading gives 0.
  return wrap180(yaw_of(l.points[n - 1] - l.points[n - 2]) - yaw_of(l.points[1] - l.points[0]));
}

void TrafficLanes::samples_near(Vec3 p, float radius, std::vector<Sample>& out) const {
  out.clear();
  if (grid_x_ == 0) return;
  // Covers the cells under the square around the circle. Clamping means a search wholly outside
  // the grid still visits edge cells; the distance test below rejects what is too far.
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
        // Height is ignored, so lanes above one another are both found.
        Vec2 d = plan(s.position - p);
        if (glm::dot(d, d) <= r2) out.push_back(s);
      }
    }
}

TrafficLanes::Sample TrafficLanes::nearest(Vec3 p, float radius) const {
  std::vector<Sample> near;
  // Widened by one step because a lane can pass within the radius while its closest sample lies
  // just outside it.
  samples_near(p, radius + kSampleStep, near);
  // Lane -1 is the answer when no lane point is strictly closer than the radius; callers must
  // check for it.
  Sample best{-1, 0.0f, p};
  float best_d = radius;
  for (const Sample& s : near) {
    // Refine along the piece around the sample.
    for (float ds = -kSampleStep * 0.5f; ds <= kSampleStep * 0.5f; ds += 1.0f) {
      // Stepping past either end of the lane is harmless: point_at clamps the distance, and the
      // stored s is clamped the same way, so the two agree.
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

void TrafficCar::Place(int lane_index, float along) {
  // Clears the driving state, so a car reused from the pool does not carry on an old pass, turn
  // signal or lost flag. This also happens without a spawner; only the move is then skipped.
  lane = lane_index;
  s = along;
  speed_ = 0.0f;
  round_left_ = offset_ = pass_width_ = held_ = 0.0f;
  pass_wanted_ = false;
  braking_ = false;
  indicator_ = 0;
  next_lane_ = -1;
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
  // Puts the car among those the others look out for without adding it to the pool, so it is
  // neither counted towards the target nor retired by the spawner. Each call adds an entry, so
  // call it once per car.
  if (spawner) spawner->others.push_back(object().ref());
}

void TrafficCar::on_shown() {
  // A car with a home lane starts over there each time it is shown; a negative home_lane leaves it
  // where it is.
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
    // The limit depends on the present mode. With dynamic_within below kinematic_beyond, distances
    // between the two keep the mode, so the car does not flip back and forth at one boundary.
    // Without any obstacle the distance is 1e9 and the car counts as far.
    const bool far = away > (far_ ? dynamic_within : kinematic_beyond);
    if (far != far_) {
      far_ = far;
      rb->set_kinematic(far);
      if (!far) rb->set_velocity(dir * speed_);  // once dynamic again, at the speed it had
    }
  }
  // Both the car's own flag and the body's must agree; otherwise the body's real velocity and
  // position are used.
  const bool kinematic = rb && far_ && rb->is_kinematic;
  Vec3 vel = rb && !kinematic ? rb->velocity() : dir * speed_;
  // Progress is where the body is along the lane: a car bumped or held back is not drawn on
  // after a point ahead of it, into what holds it. A kinematic one is where its lane put it.
  if (rb && !kinematic) s = std::max(0.0f, s + glm::dot(Vec3(pos.x - on_lane.x, 0.0f, pos.z - on_lane.z), dir));
  else s += speed_ * dt;
  // A loop, since one step may cross more than one short lane. The surplus carries over: s = 12 on
  // a 10 m lane becomes 2 m into the next.
  while (s > l->length()) {
    if (l->next.empty()) {
      object().set_active(false);  // a dead end: gone, the spawner brings another
      return;
    }
    s -= l->length();
    // Takes the lane chosen and signalled earlier, and chooses now only if none was, for instance
    // when a short lane is crossed within the step.
    lane = next_lane_ >= 0 ? next_lane_ : NextLane(*l);
    next_lane_ = -1;
    l = &net.lanes[static_cast<std::size_t>(lane)];
    round_left_ = 0.0f;  // no passing through a junction
  }
  on_lane = net.point_at(lane, s, &dir);
  // Chosen once and kept until the lane is entered, because the indicator and the give-way check
  // below both depend on it.
  if (next_lane_ < 0 && !l->next.empty() && l->length() - s < kSignalAhead) next_lane_ = NextLane(*l);

  // The speed wanted: the lane's, held for a closed gate, the car ahead and what blocks the way.
  float want = stopped ? 0.0f : std::min(max_speed, l->speed);
  // The speed from which the car can still stop in the given distance, v = sqrt(2ad), at 70% of
  // its braking. With braking 5 and 14 m left that is sqrt(98), about 9.9. The actual slowing
  // below may reach 150%, which leaves a reserve to follow this curve. Negative distances give 0.
  auto stop_within = [&](float metres) { return std::sqrt(2.0f * braking * 0.7f * std::max(metres, 0.0f)); };
  // Measured from the front bumper, as s is the middle of the car. Once the front is more than a
  // metre past the end, gate and give-way no longer hold the car, so it does not stop halfway over
  // the line.
  float to_end = l->length() - s - length * 0.5f;
  if (!net.gate_is_open(l->gate) && to_end > -1.0f) want = std::min(want, stop_within(to_end - 1.0f));
  // Into a junction without lights: give way to the rig coming through it.
  else if (l->gate < 0 && to_end > -1.0f && to_end < 30.0f && next_lane_ >= 0 &&
           spawner_->rig_coming(*this, net.point_at(next_lane_, net.lanes[static_cast<std::size_t>(next_lane_)].length() * 0.5f), 4.0f))
    want = std::min(want, stop_within(to_end - 1.0f));
  else if (to_end < 25.0f)
    // The next lane's gate, seen from before this lane's end (short lanes through junctions).
    for (int nx : l->next)
      if (!net.gate_is_open(net.lanes[static_cast<std::size_t>(nx)].gate) &&
          net.lanes[static_cast<std::size_t>(nx)].length() < 30.0f)
        want = std::min(want, stop_within(to_end + net.lanes[static_cast<std::size_t>(nx)].length() - 1.0f));
  bool by_obstacle = false;
  float clear = spawner_->clearance_ahead(*this, 45.0f, &by_obstacle);
  // Aims to stop `gap` metres short. With nothing ahead the clearance is huge and this changes
  // nothing.
  want = std::min(want, stop_within(clear - gap));
  const float was = speed_;
  if (speed_ < want) speed_ = std::min(want, speed_ + acceleration * dt);
  else speed_ = std::max(want, speed_ - braking * 1.5f * dt);
  // Set while slowing by more than 0.5 per second, and also while standing with no wish to move;
  // the small margin keeps slight speed corrections from setting it.
  braking_ = speed_ < was - 0.5f * dt || (speed_ < 0.3f && want < 0.3f);

  // Held up by something standing in the lane: wait, then pass it in the lane beside once that
  // is clear, for as far as it reaches and room to pull back in; back in the lane once past.
  if (round_left_ <= 0.0f) {
    // Passing is considered only when the nearest thing ahead is an obstacle, not a car or walker,
    // and the car has come up close behind it. Zero means there is nothing to pass.
    const float past = by_obstacle && clear < gap + 3.0f ? spawner_->standing_obstacle_ahead(*this, 45.0f) : 0.0f;
    // The wait starts again from zero as soon as the car rolls or the obstacle is no longer
    // standing there.
    held_ = past > 0.0f && speed_ < 0.5f ? held_ + dt : 0.0f;
    // pass_wanted_ skips the wait but none of the other conditions. A lane with no pass_offset
    // does not allow passing, and the pass has to finish at least 10 m before the lane ends.
    if (past > 0.0f && (held_ >= pass_after || pass_wanted_) && l->pass_offset > 0.0f &&
        s + past + 10.0f < l->length() && spawner_->passing_is_clear(*this, l->pass_offset, past)) {
      round_left_ = past;
      pass_width_ = l->pass_offset;
      pass_wanted_ = false;
      held_ = 0.0f;
    }
    if (past <= 0.0f) pass_wanted_ = false;
  }
  float offset_goal = 0.0f;
  if (round_left_ > 0.0f) {
    // Negative is to the left of the lane.
    offset_goal = -pass_width_;
    // The distance counts once out in the other lane; it pulls back in only clear of the rig
    // (one that drove off meanwhile is not cut up).
    if (offset_ < -pass_width_ + 0.5f) round_left_ = std::max(round_left_ - std::max(speed_, 0.5f) * dt, 0.0f);
    if (round_left_ <= 0.0f && spawner_->rig_beside(*this)) round_left_ = 1.0f;
  }
  // Moves sideways by at most 2 m per second, so a 3.5 m offset takes 1.75 s to reach.
  offset_ += std::clamp(offset_goal - offset_, -2.0f * dt, 2.0f * dt);

  // The indicator: out to pass and back in, else the turn it is in or the one coming.
  auto side = [](float degrees) { return degrees > 30.0f ? 1 : degrees < -30.0f ? -1 : 0; };
  // Passing is signalled only during the sideways move; once the car is within 0.3 m of where it
  // is going, the turn signals take over again.
  if (round_left_ > 0.0f && offset_ > -pass_width_ + 0.3f) indicator_ = -1;
  else if (round_left_ <= 0.0f && offset_ < -0.3f) indicator_ = 1;
  else if (int now = side(net.turn(lane)); now != 0 && l->length() < 60.0f) indicator_ = now;
  else indicator_ = next_lane_ >= 0 ? side(net.turn(next_lane_)) : 0;
  Vec3 goal = on_lane + right_of(dir) * offset_;

  if (!rb || kinematic) {
    // Placed one step further along than on_lane; s itself is advanced at the start of the next
    // step, not here.
    object().set_position(goal + dir * (speed_ * dt));
    object().set_rotation(euler_degrees({0.0f, yaw_of(dir), 0.0f}));
    // Moved by hand, it still says how fast it goes: walkers at the kerb judge it by that.
    if (rb) rb->set_velocity(dir * speed_);
    return;
  }
  Vec3 err = goal - pos;
  if (glm::length(plan(err)) > 10.0f) {
    lost_ = true;  // knocked off its lane: it waits to be despawned out of sight
  }
  if (lost_) {
    // A lost car no longer steers and loses 3% of its speed per step. Only Place clears the flag.
    rb->set_velocity(vel * 0.97f);
    return;
  }
  // Lane speed plus a pull towards the lane in proportion to the error: 2 m off adds 3 m/s
  // sideways. The stronger vertical pull keeps the car at road height, since the spawner turns its
  // gravity off.
  Vec3 wanted = dir * speed_ + Vec3(err.x, 0.0f, err.z) * 1.5f;
  wanted.y = err.y * 4.0f;
  Vec3 dv = wanted - vel;
  // Limits the change in speed to what max_force can do in one step: 12000 on a mass of 1200 over
  // 0.02 s allows 0.2 m/s. Without it the car would push through whatever it hits as if nothing
  // were there.
  float max_dv = max_force / std::max(rb->mass, 1.0f) * dt;
  float n = glm::length(dv);
  if (n > max_dv) dv *= max_dv / n;
  rb->set_velocity(vel + dv);
  // Turns at four times the error per second, so 10 degrees off gives 40 degrees per second. Pitch
  // and roll are halved each step rather than steered.
  float yaw_err = wrap180(yaw_of(dir) - object().euler().y);
  Vec3 w = rb->angular_velocity();
  rb->set_angular_velocity({w.x * 0.5f, glm::radians(yaw_err) * 4.0f, w.z * 0.5f});
  // An up.y below 0.9 is a tilt of about 26 degrees; the car is set upright on the spot, keeping
  // its heading.
  if (object().up().y < 0.9f) rb->teleport(pos, euler_degrees({0.0f, object().euler().y, 0.0f}), true);
}

// ---- spawner ----

int TrafficSpawner::target_cars() const { return std::clamp(amount * cars_per_amount, 0, max_cars); }

// Counts pooled cars only; those added through Attach are left out.
int TrafficSpawner::active_cars() const {
  int n = 0;
  for (const auto& c : pool_)
    if (c && c->active_self()) ++n;
  return n;
}

void TrafficSpawner::on_first_run() { next_check_ = world().time() + check_period; }

void TrafficSpawner::on_physics_step() {
  if (world().time() < next_check_) return;
  // Counted from now rather than from the time that was due, so a long delay leads to one update
  // and not a burst of them.
  next_check_ = world().time() + check_period;
  update_now();
}

void TrafficSpawner::on_destroyed() { pool_.clear(); }

// Reuses a hidden car first and builds a new one only while the pool is below max_cars. The car
// comes back inactive and unplaced; null means no more can be had.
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
    // Height is held by the car's own steering, which gravity would work against.
    rb->use_gravity = false;
    rb->never_sleep = true;
  }
  if (!car->get<TrafficCar>()) car->add<TrafficCar>();
  // Set directly instead of through Attach, which would also list the car in `others` and make it
  // appear twice in the grid.
  car->get<TrafficCar>()->spawner_ = this;
  pool_.push_back(car->ref());
  return car;
}

// Distances are straight across the ground, whatever the lane, so a car on the opposite side also
// keeps a spot from being used. Obstacles need twice the spacing.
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
  // Looking straight up or down leaves no ground direction, so the default forward stands in.
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : kForward;
  auto in_view = [&](Vec3 p) {
    Vec3 d = p - cam;
    d.y = 0.0f;
    float n = glm::length(d);
    // A cosine of 0.64 is about 50 degrees to either side. Only the angle counts: a car behind a
    // building is still in view.
    return n < 1e-3f || glm::dot(d / n, fwd) > 0.64f;
  };

  int active = 0;
  for (auto& c : pool_) {
    GameObject* car = c.get();
    if (!car || !car->active_self()) continue;
    float d = glm::length(plan(car->position() - cam));
    auto* tc = car->get<TrafficCar>();
    bool lost = tc && tc->lost();
    // Past despawn_radius a car goes even if seen. Past despawn_hidden, or when lost, it goes only
    // while out of view, so it does not vanish before the viewer's eyes.
    if (d > despawn_radius || (d > despawn_hidden && !in_view(car->position())) || (lost && !in_view(car->position())))
      car->set_active(false);
    else
      ++active;
  }
  int need = target_cars() - active;
  // When the target drops, surplus cars are not removed here; they leave by distance like the
  // rest.
  if (need <= 0) return;

  std::vector<TrafficLanes::Sample> near;
  lanes->samples_near(cam, spawn_max, near);
  std::vector<TrafficLanes::Sample> hidden, seen;
  for (const auto& s : near) {
    float d = glm::length(plan(s.position - cam));
    // Together with the search radius this leaves a ring from spawn_min to spawn_max around the
    // viewer.
    if (d < spawn_min) continue;
    (in_view(s.position) ? seen : hidden).push_back(s);
  }
  // At most four new cars per check, which spreads the filling over several checks. Visible spots
  // are used only once no hidden ones are left.
  for (int made = 0; made < std::min(need, 4); ++made) {
    std::vector<TrafficLanes::Sample>& from = !hidden.empty() ? hidden : seen;
    bool placed = false;
    for (int tries = 0; tries < 12 && !from.empty() && !placed; ++tries) {
      std::size_t k = pick(from.size());
      const TrafficLanes::Sample s = from[k];
      // A tried spot is taken out whether it is used or not, so neither later tries nor the next
      // car draw it again.
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
      if (!spot_is_free(s.position)) continue;
      GameObject* car = make_car();
      if (!car) return;
      auto* tc = car->get<TrafficCar>();
      // Shown before it is placed, so that Place has the last word over a home position set on
      // being shown.
      car->set_active(true);
      tc->Place(s.lane, s.s);
      placed = true;
    }
    if (!placed) return;
  }
}

namespace {
constexpr float kGridCell = 50.0f;
// Packs both coordinates into one key, x in the upper half and z in the lower. Going through 32
// unsigned bits keeps a negative z from spreading into x's half.
std::int64_t grid_cell(int x, int z) { return (std::int64_t(x) << 32) ^ std::int64_t(std::uint32_t(z)); }
// Rounds down rather than towards zero: -10 belongs to cell -1, where a plain cast would merge it
// with cell 0.
int grid_coord(float v) { return static_cast<int>(std::floor(v / kGridCell)); }
}  // namespace

// Gathers cars and obstacle points at most once per physics step, so every car in that step shares
// one snapshot. The queries call it themselves.
void TrafficSpawner::take_places() const {
  // Outside a step (a test, a menu) nothing says the places still hold: taken afresh.
  const bool in_step = world().in_physics_step();
  if (in_step && places_step_ == world().physics_steps()) return;
  // The all-ones value marks a snapshot taken outside a step, so the next step does not take it
  // for its own.
  places_step_ = in_step ? world().physics_steps() : ~std::uint64_t{0};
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
  // cars_near finds a cell by binary search and reads its run of entries, which needs this order.
  std::sort(grid_.begin(), grid_.end(), [](const Place& a, const Place& b) { return a.cell < b.cell; });
  // A rig is long and turns across lanes: its whole length counts, not just its middle.
  obstacle_points_.clear();
  for (const auto& ob : obstacles)
    if (const GameObject* o = ob.get(); o && o->active_in_hierarchy()) {
      const auto* rb = o->get<Rigidbody>();
      // An obstacle without a body counts as standing.
      const bool standing = !rb || glm::length(plan(rb->velocity())) < kStandingSpeed;
      const ObstacleShape& shape = shape_of(*o);
      // Spaces points at most 2 m apart, starting 1 m in from each end. A shape from -6 to 4 has 8
      // m between the end points, so n = 4 and they lie at -5, -3, -1, 1 and 3. As clearance_ahead
      // gives each a half length of 1 m, they cover the whole length without gaps.
      const int n = std::max(1, static_cast<int>(std::ceil((shape.front - shape.back - 2.0f) / 2.0f)));
      for (int i = 0; i <= n; ++i) {
        const float k = shape.back + 1.0f + (shape.front - shape.back - 2.0f) * static_cast<float>(i) / static_cast<float>(n);
        obstacle_points_.push_back({o->position() + o->forward() * k, shape.half_width, standing});
      }
    }
}

void TrafficSpawner::cars_near(Vec3 p, float radius, std::vector<const GameObject*>& out) const {
  out.clear();
  take_places();
  for (int x = grid_coord(p.x - radius); x <= grid_coord(p.x + radius); ++x)
    for (int z = grid_coord(p.z - radius); z <= grid_coord(p.z + radius); ++z) {
      const std::int64_t cell = grid_cell(x, z);
      auto it = std::lower_bound(grid_.begin(), grid_.end(), cell, [](const Place& g, std::int64_t c) { return g.cell < c; });
      for (; it != grid_.end() && it->cell == cell; ++it)
        if (it->car->active_in_hierarchy() && glm::length(plan(it->position - p)) <= radius) out.push_back(it->car);
    }
}

// Measured once per object and remembered, so later changes to its colliders are not seen. Use the
// returned reference before calling again, as adding a shape may move the stored ones.
const TrafficSpawner::ObstacleShape& TrafficSpawner::shape_of(const GameObject& o) const {
  for (const ObstacleShape& s : shapes_)
    if (s.object.get() == &o) return s;
  ObstacleShape shape;
  shape.object = const_cast<GameObject&>(o).ref();
  std::vector<BoxCollider*> boxes;
  o.get_all_in_children<BoxCollider>(boxes);
  const Mat4 to_local = glm::inverse(o.local_to_world());
  bool any = false;
  for (const BoxCollider* b : boxes) {
    if (b->is_trigger) continue;
    // Brings child boxes into the object's own axes, where z is forward and x sideways, so the
    // shape holds however the object is turned.
    const Mat4 m = to_local * b->object().local_to_world();
    for (int c = 0; c < 8; ++c) {
      const Vec3 corner = b->center + b->size * 0.5f * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
      const Vec3 q = Vec3(m * Vec4(corner, 1.0f));
      // The first corner replaces the default extents; from then on they only grow. An object with
      // no solid boxes keeps the defaults.
      if (!any) shape.back = shape.front = q.z, shape.half_width = 0.0f, any = true;
      shape.back = std::min(shape.back, q.z);
      shape.front = std::max(shape.front, q.z);
      shape.half_width = std::max(shape.half_width, std::abs(q.x));
    }
  }
  shapes_.push_back(shape);
  return shapes_.back();
}

const std::vector<TrafficSpawner::ObstaclePoint>& TrafficSpawner::obstacle_points() const {
  take_places();
  return obstacle_points_;
}

float TrafficSpawner::obstacle_distance(Vec3 p) const {
  float best = 1e9f;
  for (const ObstaclePoint& q : obstacle_points()) best = std::min(best, glm::length(plan(q.p - p)));
  return best;
}

// Metres from the car's front to the nearest thing in its path, or 1e9 when there is none.
// `by_obstacle` describes that nearest thing only, so a car standing closer than the rig turns it
// false.
float TrafficSpawner::clearance_ahead(const TrafficCar& car, float range, bool* by_obstacle) const {
  const GameObject& me = car.object();
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const Vec3 p = me.position();
  const Vec3 r = right_of(dir);
  float best = 1e9f;
  if (by_obstacle) *by_obstacle = false;
  auto consider = [&](Vec3 q, float half_length, float half_width, bool obstacle) {
    Vec3 d = q - p;
    float along = glm::dot(d, dir);
    // Ahead of its front, not what it is already level with (a rig beside it, one it is passing).
    if (along + half_length <= car.length * 0.5f || along > range + half_length) return;
    if (std::abs(glm::dot(d, r) - car.offset_) > half_width + 1.0f) return;
    // From front to near edge: a point 20 m ahead with a half length of 1, seen from a car 4 m
    // long, leaves 20 - 1 - 2 = 17.
    const float gap_to = along - half_length - car.length * 0.5f;
    if (gap_to < best) {
      best = gap_to;
      if (by_obstacle) *by_obstacle = obstacle;
    }
  };
  // Cars going its way (crossing traffic has its own gate), and one coming head on in this lane:
  // that one is passing something and must be let through.
  std::vector<const GameObject*>& near = near_scratch_;
  // near_scratch_ is shared with passing_is_clear to save allocations, so neither may be called
  // while the other is still reading it.
  cars_near(p, range + car.length, near);
  for (const GameObject* o : near) {
    if (o == &me) continue;
    // 1 is the same heading and -1 head on. Between -0.3 and 0.3 the other car is roughly crossing
    // and is ignored.
    const float facing = glm::dot(o->forward(), dir);
    const auto* other = facing <= -0.3f ? o->get<TrafficCar>() : nullptr;
    if (facing >= 0.3f || (other && other->going_round())) consider(o->position(), car.length * 0.5f, 0.9f, false);
  }
  // Passing, the car's own offset clears it of what it passes.
  const std::vector<ObstaclePoint>& rig = obstacle_points();
  for (const ObstaclePoint& q : rig) consider(q.p, 1.0f, q.half_width + 0.35f, true);
  for (const auto& w : walkers)
    if (const GameObject* o = w.get(); o && o->active_in_hierarchy()) consider(o->position(), 0.5f, 1.0f, false);
  return best;
}

// How far the car must travel to get past the standing obstacle in its lane, or 0 when there is
// none or any part in range is moving.
float TrafficSpawner::standing_obstacle_ahead(const TrafficCar& car, float range) const {
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const Vec3 p = car.object().position();
  const Vec3 r = right_of(dir);
  const std::vector<ObstaclePoint>& rig = obstacle_points();
  float far_end = 0.0f;
  bool moving = false;
  for (const ObstaclePoint& q : rig) {
    Vec3 d = q.p - p;
    float along = glm::dot(d, dir);
    // Looks 20 m beyond the range, so a long rig whose tail is in range is measured to its far
    // end.
    if (along <= 0.0f || along > range + 20.0f || std::abs(glm::dot(d, r)) > q.half_width + 2.0f) continue;
    moving = moving || !q.standing;
    // With the last point 15 m ahead this gives 16, and the room added below makes the pass 24 m.
    far_end = std::max(far_end, along + 1.0f);
  }
  // Room to pull back in ahead of it.
  return moving || far_end <= 0.0f ? 0.0f : far_end + 8.0f;
}

bool TrafficSpawner::passing_is_clear(const TrafficCar& car, float width, float metres) const {
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const GameObject& me = car.object();
  const Vec3 p = me.position();
  const Vec3 r = right_of(dir);
  // Oncoming cars close in while the pass lasts (a start from standing, then the lane's pace).
  const float ahead = metres * 2.5f + 30.0f;
  std::vector<const GameObject*>& near = near_scratch_;
  // A pass of 24 m looks 24 * 2.5 + 30 = 90 m ahead, and the search radius is a little larger
  // still.
  cars_near(p, ahead + 10.0f, near);
  for (const GameObject* o : near) {
    if (o == &me) continue;
    Vec3 d = o->position() - p;
    float along = glm::dot(d, dir), lateral = glm::dot(d, r);
    if (along < -12.0f || along > ahead) continue;
    // The passing line lies at -width, so the sum is the distance from it. With a width of 3.5, a
    // car at -3.2 is 0.3 off and blocks the pass, while one in the car's own lane at 0 is 3.5 off
    // and does not.
    if (std::abs(lateral + width) < 2.2f) return false;
  }
  // Nor the rig there: one standing across both lanes, overtaking too or coming the other way.
  const std::vector<ObstaclePoint>& rig = obstacle_points();
  for (const ObstaclePoint& q : rig) {
    Vec3 d = q.p - p;
    float along = glm::dot(d, dir), lateral = glm::dot(d, r);
    if (along > -12.0f && along < ahead && std::abs(lateral + width) < q.half_width + 1.15f) return false;
  }
  return true;
}

bool TrafficSpawner::rig_beside(const TrafficCar& car) const {
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const Vec3 p = car.object().position();
  const Vec3 r = right_of(dir);
  const std::vector<ObstaclePoint>& rig = obstacle_points();
  for (const ObstaclePoint& q : rig) {
    Vec3 d = q.p - p;
    // The car's body is already out by its offset: at -3.5, a rig in the middle of the lane lies
    // 3.5 to its right, and the sum is 0. With a length of 4 and a gap of 3, the stretch checked
    // runs from 10 m behind to 7 m ahead.
    float along = glm::dot(d, dir), lateral = glm::dot(d, r);
    // Measured from the middle of its own lane, which it is out of by its offset.
    if (along > -(car.length + 6.0f) && along < car.gap + car.length && std::abs(lateral + car.offset_) < q.half_width + 1.6f)
      return true;
  }
  return false;
}

TrafficSpawner::RigNear TrafficSpawner::rig_near(Vec3 p) const {
  RigNear best;
  for (const auto& ob : obstacles) {
    const GameObject* o = ob.get();
    if (!o || !o->active_in_hierarchy()) continue;
    const ObstacleShape& shape = shape_of(*o);
    // The tiny addition keeps normalize from dividing by zero when the object points straight up
    // or down.
    const Vec2 f = glm::normalize(plan(o->forward()) + Vec2(0.0f, 1e-6f)), r(f.y, -f.x);
    const Vec2 d = plan(p - o->position());
    // The closest point of the obstacle's rectangle: for a shape from -6 to 4 and half width 1.2,
    // a place 10 ahead and 3 to the right is clamped to (4, 1.2), leaving a gap of about 6.3. A
    // place inside the rectangle gives 0.
    const Vec2 q = plan(o->position()) + f * std::clamp(glm::dot(d, f), shape.back, shape.front) +
                   r * std::clamp(glm::dot(d, r), -shape.half_width, shape.half_width);
    const float gap = glm::length(plan(p) - q);
    if (gap >= best.gap) continue;
    // That point's own velocity: a trailer swinging round a corner sweeps sideways at its ends.
    const auto* rb = o->get<Rigidbody>();
    const Vec3 at(q.x, p.y, q.y);
    best = {gap, at, rb ? rb->point_velocity(at) : Vec3(0.0f)};
  }
  return best;
}

bool TrafficSpawner::rig_coming(const TrafficCar& car, Vec3 p, float seconds) const {
  Vec3 dir;
  lanes->point_at(car.lane, car.s, &dir);
  const Vec3 me = car.object().position();
  for (const auto& ob : obstacles) {
    const GameObject* o = ob.get();
    const auto* rb = o && o->active_in_hierarchy() ? o->get<Rigidbody>() : nullptr;
    if (!rb) continue;
    const Vec2 v = plan(rb->velocity());
    const float speed = glm::length(v);
    // A standing rig is not coming, however near it is.
    if (speed < kStandingSpeed) continue;
    const Vec2 to = plan(p - o->position());
    // Following the car along its own lane: not in its way.
    const Vec3 d = o->position() - me;
    if (glm::dot(d, dir) < 0.0f && std::abs(glm::dot(d, right_of(dir))) < 3.0f) continue;
    // Heading towards the point at all, and near enough to reach it in time plus 12 m: at 10 m/s
    // and 4 seconds that is within 52 m.
    if (glm::dot(v, to) > 0.0f && glm::length(to) < speed * seconds + 12.0f) return true;
  }
  return false;
}

bool TrafficSpawner::lane_blocked(int lane, float s0, float s1) const {
  if (!lanes || lane < 0 || lane >= static_cast<int>(lanes->lanes.size())) return false;
  std::vector<ObstaclePoint>& rig = rig_scratch_;
  // A copy, since the closures added below must not end up in the snapshot the other queries
  // share.
  rig = obstacle_points();
  for (const auto& c : closures)
    if (const GameObject* o = c.get(); o && o->active_in_hierarchy()) rig.push_back({o->position(), 1.0f, true});
  bool any = false;
  for (const ObstaclePoint& q : rig) any = any || q.standing;
  // Leaves before walking the lane when nothing stands still; moving obstacles do not close a
  // lane.
  if (!any) return false;
  // Callers may pass a huge s1 to mean the whole lane.
  const float end = std::min(s1, lanes->lanes[static_cast<std::size_t>(lane)].length());
  for (float s = std::max(0.0f, s0); s <= end; s += 2.0f) {
    Vec3 at = lanes->point_at(lane, s);
    for (const ObstaclePoint& q : rig)
      if (q.standing && glm::length(plan(q.p - at)) < q.half_width + 1.35f) return true;
  }
  return false;
}

// Starts from the lane pick gives and takes the first one not blocked, going round: with three
// lanes and a start of 2 it tries 2, 0, 1. If all are blocked it keeps the first pick, so the car
// still has a way to go and queues there. `from` must have at least one next lane.
int TrafficCar::NextLane(const TrafficLane& from) {
  const std::size_t n = from.next.size();
  const std::size_t first = spawner_->pick(n);
  // A connector through the junction, then the first stretch of the road it leads to.
  auto blocked = [&](int next) {
    if (spawner_->lane_blocked(next, 0.0f, 1e9f)) return true;
    // One blocked continuation rules the candidate out, even if it has others that are free.
    for (int after : spawner_->lanes->lanes[static_cast<std::size_t>(next)].next)
      if (spawner_->lane_blocked(after, 0.0f, 30.0f)) return true;
    return false;
  };
  for (std::size_t k = 0; k < n; ++k) {
    const int candidate = from.next[(first + k) % n];
    if (!blocked(candidate)) return candidate;
  }
  return from.next[first];
}

}  // namespace eng
