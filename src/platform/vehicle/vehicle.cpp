/*
 * Drives road vehicles through Bullet's raycast vehicle and couples a trailer to a tractor with a
 * point joint. In the physics step a hook keeps a parked vehicle from sliding, and the Bullet
 * action turns the driver's input into wheel forces, brakes and steering, then copies the results
 * back to the Wheel components. In the frame, the controller steps its TrailerHandler, reports the
 * brake lights and later places the wheel models. A coupled trailer shares the tractor's input
 * object, so one pedal brakes both.
 */
#include "platform/vehicle/vehicle.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_bullet.h"

namespace eng {

namespace {
// std::clamp would let NaN through, and one NaN force would spoil the whole body, so it becomes 0
// first.
float clampf(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi); }
constexpr float kGravity = 9.81f;
constexpr float kHoldSpeed = 0.4f;
constexpr float kLimiterBrakeForce = 30000.0f;  // N at most, easing a vehicle down to a lowered limit  // m/s: slower than this without drive, a vehicle is held
}  // namespace

// ---------------- VehicleInput ----------------

void VehicleInput::set_steering(float v) {
  // While input is not accepted, the setters leave the last values in place; reset() is what
  // brings them to zero.
  if (accepting_) steering_ = clampf(v, -1, 1);
}
void VehicleInput::set_throttle(float v) {
  if (accepting_) throttle_ = clampf(v, -1, 1);
}
void VehicleInput::set_clutch(float v) {
  if (accepting_) clutch_ = clampf(v, 0, 1);
}
void VehicleInput::set_brake(float v) {
  if (accepting_) brake_ = clampf(v, 0, 1);
}
void VehicleInput::set_handbrake(float v) {
  if (accepting_) handbrake_ = clampf(v, 0, 1);
}
// Works whether or not input is accepted, so a blocked input can still be brought to rest.
void VehicleInput::reset() {
  steering_ = throttle_ = clutch_ = brake_ = handbrake_ = 0;
  low_beam = full_beam = trailer_request = false;
}

// ---------------- simulation ----------------

namespace vehicle_detail {

// Wheel rays see solid colliders only: no triggers, not the own body, not
// the coupled partner.
struct Raycaster : btVehicleRaycaster {
  btDynamicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  const btCollisionObject* partner = nullptr;
  // Returns the nearest object that passes the filter, or null when the wheel hangs free; Bullet
  // takes a non-null result as ground contact. `self` has to be set first, since the filter reads
  // its collision mask.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
      const Raycaster* rc;
      Cb(const Raycaster* r, const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b), rc(r) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == rc->self || obj == rc->partner) return false;
        if (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (physics_bullet::is_trigger_object(obj)) return false;
        // This override replaces Bullet's own group and mask test, so the body's mask has to be
        // applied by hand; the ray then meets the layers the body itself collides with.
        if ((proxy->m_collisionFilterGroup & rc->self->getBroadphaseHandle()->m_collisionFilterMask) == 0) return false;
        return physics_bullet::ray_may_hit(obj, gl(m_rayFromWorld), gl(m_rayToWorld));
      }
    } cb(this, from, to);
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

// Owned by its controller, so `vc` outlives it. The chassis is borrowed from the Rigidbody and may
// be replaced there, which ensure() checks before it is used in a step.
struct Sim : btActionInterface {
  VehicleController* vc = nullptr;
  PhysicsSystem* physics = nullptr;
  btRigidBody* chassis = nullptr;
  Raycaster caster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRaycastVehicle::btVehicleTuning tuning;
  bool added = false;
  int hook = 0;
  bool holding = false;  // parked: cancel gravity along the road before each step
  float steer_state = 0.0f;
  float brake_state = 0.0f;  // the service brake as built up so far

  void attach(PhysicsSystem* p) {
    if (added) return;
    physics = p;
    physics_bullet::world_of(*physics)->addAction(this);
    hook = physics->add_step_hook([this](float) { pre_step(); });
    added = true;
  }
  void detach() {
    // Unregisters only if the world still has the same physics system; otherwise the stored
    // pointer may be stale and is compared but not followed.
    if (added && physics && PhysicsSystem::of(vc->world()) == physics) {
      physics_bullet::world_of(*physics)->removeAction(this);
      physics->remove_step_hook(hook);
    }
    added = false;
    vehicle.reset();
    chassis = nullptr;
  }

  // Makes sure a raycast vehicle exists for the current body and returns false when there is no
  // body. A new body means a complete rebuild. Spring, damper, friction and radius are read here
  // alone, so changing them on a Wheel has no effect until the next rebuild.
  bool ensure() {
    Rigidbody* rb = vc->body();
    btRigidBody* body = rb ? physics_bullet::body_of(*rb) : nullptr;
    if (!body) {
      vehicle.reset();
      chassis = nullptr;
      return false;
    }
    if (body == chassis && vehicle) return true;
    chassis = body;
    caster.world = physics_bullet::world_of(*physics);
    caster.self = body;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, body, &caster);
    // Right is x, up is y and forward is z, which matches the basis columns 1 and 2 read as up and
    // forward below.
    vehicle->setCoordinateSystem(0, 1, 2);
    // A sleeping body would not respond to the wheel impulses, so it is kept awake.
    body->setActivationState(DISABLE_DEACTIVATION);
    // A body that cannot move has an inverse mass of 0; using 1 avoids dividing by it.
    float mass = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 1.0f;
    const btTransform& t = body->getWorldTransform();
    for (Wheel* w : vc->wheels_) {
      // The suspension's top in the chassis's own space, taken from where the wheel object stands
      // at the moment of the rebuild.
      btVector3 conn = t.invXform(bt(w->object().position()));
      float rest = std::max(w->suspension_distance, 0.02f);
      btWheelInfo& wi = vehicle->addWheel(conn, btVector3(0, -1, 0), btVector3(-1, 0, 0), rest,
                                          std::max(w->radius, 0.05f), tuning, w->steer);
      // Bullet multiplies stiffness and damping by the chassis mass, so values in N/m and N s/m
      // are divided by it first: 600000 / 9000 is about 66.7.
      wi.m_suspensionStiffness = std::max(w->spring, 1.0f) / mass;
      wi.m_wheelsDampingCompression = std::max(w->damper, 0.0f) / mass;
      wi.m_wheelsDampingRelaxation = std::max(w->damper, 0.0f) * 1.2f / mass;
      wi.m_frictionSlip = std::max(w->friction, 0.0f);
      wi.m_rollInfluence = std::clamp(w->roll_influence, 0.0f, 1.0f);
      // A single wheel may push with up to six times the vehicle's weight, enough for a hard
      // landing yet bounded.
      wi.m_maxSuspensionForce = mass * kGravity * 6.0f;
      // Bullet wants centimetres here: 0.3 m becomes 30, so the whole rest length can be used up.
      wi.m_maxSuspensionTravelCm = rest * 100.0f;
    }
    vehicle->resetSuspension();
    return true;
  }

  void updateAction(btCollisionWorld*, btScalar dt) override {
    if (!ensure()) return;
    Rigidbody* partner = vc->wheel_ignore_.get();
    // Set before updateVehicle casts the wheel rays, or a tractor's wheels could find the
    // trailer's body as ground. drive() also comes first, because updateVehicle applies the forces
    // it sets.
    caster.partner = partner ? physics_bullet::body_of(*partner) : nullptr;
    drive(float(dt));
    vehicle->updateVehicle(dt);
    for (int i = 0; i < vehicle->getNumWheels() && i < int(vc->wheels_.size()); ++i) {
      const btWheelInfo& wi = vehicle->getWheelInfo(i);
      Wheel* w = vc->wheels_[std::size_t(i)];
      w->steer_angle_ = glm::degrees(float(wi.m_steering));
      w->grounded_ = wi.m_raycastInfo.m_isInContact;
      float rest = std::max(w->suspension_distance, 0.02f);
      // 0 is fully extended and 1 fully pressed in: a length of 0.268 on a rest length of 0.3
      // gives about 0.11. A wheel in the air reports 0.
      w->compression_ = w->grounded_ ? clampf(1.0f - float(wi.m_raycastInfo.m_suspensionLength) / rest, 0, 1) : 0.0f;
      w->contact_ = gl(wi.m_raycastInfo.m_contactPointWS);
      // Radians turned in this step, made into turns per minute: 0.5 rad in 1/60 s is 30 rad/s, or
      // about 286 rpm.
      w->rpm_ = float(wi.m_deltaRotation) / float(dt) * 60.0f / 6.2831853f;
    }
  }
  void debugDraw(btIDebugDraw*) override {}

  // A parked vehicle must not slide: gravity's pull along the road would
  // move it a little in every step before the brakes catch it.
  void pre_step() {
    if (!holding || !chassis || !vehicle) return;
    btVector3 up = chassis->getWorldTransform().getBasis().getColumn(1);
    btVector3 g = chassis->getGravity();
    btVector3 along = g - up * g.dot(up);
    // Cancels only the part of gravity across the vehicle's up axis; the part along it stays, so
    // the suspension remains loaded.
    chassis->applyCentralForce(-along / chassis->getInvMass());
    btVector3 l = chassis->getLinearVelocity();
    // Keeps the motion along the up axis, so the springs can still settle; the angular step below
    // likewise removes yaw and leaves pitch and roll.
    chassis->setLinearVelocity(up * l.dot(up));
    btVector3 a = chassis->getAngularVelocity();
    chassis->setAngularVelocity(a - up * a.dot(up));
  }

  // Works in a fixed order: what the driver wants, the brake as built up, the drive force, the
  // hold at standstill, the wheels, and last the resistance. Later parts may raise the brake that
  // earlier ones set.
  void drive(float dt) {
    VehicleInput& in = vc->input();
    btVector3 lin = chassis->getLinearVelocity();
    btVector3 fwd = chassis->getWorldTransform().getBasis().getColumn(2);
    float v = float(lin.dot(fwd));
    float speed = float(lin.length());
    bool active = vc->active_;
    float throttle = active ? in.throttle() : 0.0f;
    float clutch = in.clutch();
    // An inactive vehicle ignores its driver and has the hand brake fully on, which is how an
    // uncoupled trailer stays put.
    float hb = active ? in.handbrake() : 1.0f;
    float pedal = active ? in.brake() : 0.0f;
    float drive = 0.0f, brake_wish = pedal;
    bool powered = active && vc->has_engine && vc->engine_running_;
    if (throttle > 0.01f) {
      // Throttle against the motion brakes until the vehicle is nearly still, then drives. The 0.8
      // m/s margin lets it pull away while rolling back slightly. A coupled trailer reads the same
      // throttle and so brakes along, though it has no engine.
      if (v < -0.8f) brake_wish = std::max(brake_wish, throttle);
      else if (powered) {
        vc->gear_ = 1;
        drive = throttle;
      }
    } else if (throttle < -0.01f) {
      if (v > 0.8f) brake_wish = std::max(brake_wish, -throttle);
      else if (powered) {
        vc->gear_ = -1;
        drive = throttle;
      }
    }
    // The pedal brakes; it never drives backwards.
    if (pedal > 0.01f) drive = 0.0f;
    drive *= 1.0f - clutch;
    // Air brakes take a moment to build up; letting go releases them at once.
    float rise = dt / std::max(vc->brake_build_up, dt);
    brake_state = brake_wish > brake_state ? std::min(brake_wish, brake_state + rise) : brake_wish;
    float brake = brake_state;
    float mass = 1.0f / chassis->getInvMass();

    // A NaN or negative limit counts as 0, which forbids driving forwards.
    float forward_limit = std::isnan(vc->speed_limiter) ? 0.0f : std::max(vc->speed_limiter, 0.0f);
    bool held_by_limit = drive > 0.0f && forward_limit <= 0.0f;
    float force = 0.0f;
    if (drive != 0.0f) {
      float reduction = 0.0f;
      if (TrailerHandler* h = vc->trailer_handler()) reduction = std::clamp(h->no_trailer_power_reduction(), 0.0f, 1.0f);
      float power = std::max(vc->max_engine_power, 0.0f) * 1000.0f * (1.0f - reduction);
      // Force is power over speed, capped by the maximum pull. 400 kW gives 20000 N at 20 m/s, but
      // at 2 m/s it would be 200000 N, so 90000 applies. The floor of 1 m/s avoids dividing by
      // zero at rest.
      float pull = std::min(std::max(vc->max_drive_force, 0.0f), power / std::max(std::abs(v), 1.0f));
      float limit = drive > 0 ? std::min(forward_limit, 1e9f) : std::max(vc->max_reverse_speed, 0.0f);
      // Drive fades out just under the limit instead of switching off: at a limit of 20 m/s the
      // band is 0.7, so full force ends at 19.3 and none is left at 20.
      float band = 0.02f * std::min(limit, 100.0f) + 0.3f;
      float scale = clampf((limit - std::abs(v)) / band, 0.0f, 1.0f);
      force = pull * drive * scale;
      // Well above the limit (the limit was lowered): ease the speed down, with a
      // force of its own whatever the service brake's strength.
      float over = std::abs(v) - limit * 1.03f;
      // The easing starts 3% above the limit, which leaves normal overshoot alone. For 20 m/s it
      // begins at 20.6 and is at full strength by 21.35.
      if (over > 0.0f) {
        float ease = clampf(over / (0.1f * limit + 1.0f) * 4.0f, 0.0f, 1.0f) * kLimiterBrakeForce;
        // The force is turned into a pedal fraction: 30000 N of a 50000 N service brake is 0.6. A
        // harder press by the driver wins.
        brake = std::max(brake, std::min(ease / std::max(vc->max_brake_force, 1.0f), 1.0f));
      }
    } else if (powered && clutch < 0.5f && std::abs(throttle) <= 0.01f && brake <= 0.01f && hb < 0.5f && speed >= kHoldSpeed) {
      // Coasting in gear: the engine holds the truck back, less and less at a crawl
      // (standing, the hold below takes over).
      float fade = std::max(vc->engine_brake_fade, 0.1f);
      force = -std::copysign(std::max(vc->engine_brake_force, 0.0f) * clampf(std::abs(v) / fade, 0.0f, 1.0f), v);
    }
    // Standing still without drive: hold the vehicle (the raycast vehicle
    // creeps and shakes at rest otherwise).
    bool hold = std::abs(force) < 1.0f && speed < kHoldSpeed && (hb > 0.5f || !active || throttle == 0.0f || held_by_limit || pedal > 0.5f);
    // A firm hold comes from the hand brake, the pedal or a parked vehicle; it brakes fully and
    // lets pre_step cancel the slope. Merely letting go of the throttle holds with 0.3 and leaves
    // gravity alone.
    bool firm = hb > 0.5f || !active || pedal > 0.5f;
    if (hold && brake < 0.3f) brake = firm ? 1.0f : 0.3f;
    // The automatic hold at a standstill does not count as braking while the throttle is released,
    // so the brake lights stay dark unless the pedal is pressed.
    vc->braking_ = (brake > 0.05f && !(hold && throttle == 0.0f)) || pedal > 0.05f;

    int n = vehicle->getNumWheels();
    int n_drive = 0, n_hb = 0;
    for (Wheel* w : vc->wheels_) {
      n_drive += w->drive ? 1 : 0;
      n_hb += w->handbrake ? 1 : 0;
    }
    float steer_target = active ? in.steering() : 0.0f;
    float step = std::max(vc->steer_rate, 0.1f) * dt;
    // The steering input is followed at a limited rate, and the angle limit is applied afterwards,
    // so a limit that shrinks with speed takes effect at once.
    steer_state += std::clamp(steer_target - steer_state, -step, step);
    float angle = steer_state * vc->steer_angle_limit();
    for (int i = 0; i < n && i < int(vc->wheels_.size()); ++i) {
      Wheel* w = vc->wheels_[std::size_t(i)];
      // The service brake is spread over all wheels and the hand brake over the marked ones. With
      // the tractor's defaults, full braking gives 50000 / 6 = 8333 N per wheel, and the hand
      // brake adds 150000 / 4 = 37500 N on the rear ones.
      float wheel_brake = brake * std::max(vc->max_brake_force, 0.0f) / float(std::max(n, 1));
      if (w->handbrake && n_hb > 0) wheel_brake += hb * std::max(vc->handbrake_force, 0.0f) / float(n_hb);
      float wheel_force = (w->drive && n_drive > 0) ? force / float(n_drive) : 0.0f;
      // Bullet ignores a wheel's brake while it has engine force.
      if (wheel_brake > 0.0f) wheel_force = 0.0f;
      vehicle->applyEngineForce(wheel_force, i);
      // Bullet takes the brake as an impulse per step but the engine force as a force, so only the
      // brake is multiplied by dt.
      vehicle->setBrake(wheel_brake * dt, i);
      vehicle->setSteeringValue(w->steer ? glm::radians(angle) : 0.0f, i);
    }

    // Air drag and rolling resistance.
    btVector3 horiz(lin.x(), 0, lin.z());
    float hs = float(horiz.length());
    if (hs > 1e-3f) {
      // Drag grows with the square of the speed: a drag area of 6 at 20 m/s gives 1470 N. Rolling
      // resistance fades in up to 0.5 m/s, so it does not jerk a vehicle at rest.
      float resist = 0.5f * 1.225f * std::max(vc->drag_area, 0.0f) * hs * hs +
                     std::max(vc->rolling_resistance, 0.0f) * mass * kGravity * std::min(1.0f, hs / 0.5f);
      // Capped at half the horizontal momentum, so resistance can slow the vehicle but not push it
      // backwards.
      float impulse = std::min(resist * dt, hs * mass * 0.5f);
      chassis->applyCentralImpulse(-horiz / hs * impulse);
    }
    // Read by pre_step() in the following step.
    holding = hold && firm;
  }

  void place_visuals() {
    if (!vehicle) return;
    for (int i = 0; i < vehicle->getNumWheels() && i < int(vc->wheels_.size()); ++i) {
      Wheel* w = vc->wheels_[std::size_t(i)];
      GameObject* vis = w->visual.get();
      if (!vis) continue;
      // Uses the chassis transform interpolated for drawing, not the last physics step, so the
      // wheels do not jitter against the body.
      vehicle->updateWheelTransform(i, true);
      const btTransform& t = vehicle->getWheelInfo(i).m_worldTransform;
      vis->set_position(gl(t.getOrigin()));
      vis->set_rotation(gl(t.getRotation()));
    }
  }
};

}  // namespace vehicle_detail

// ---------------- VehicleController ----------------

VehicleController::VehicleController()
    : input_(std::make_shared<VehicleInput>()), sim_(std::make_unique<vehicle_detail::Sim>()) {
  sim_->vc = this;
}

VehicleController::~VehicleController() {
  if (sim_) sim_->detach();
}

// The order of the children becomes the wheel index shared with Bullet's wheel list. Only direct
// children that carry a Wheel count.
void VehicleController::collect_wheels() {
  wheels_.clear();
  if (GameObject* holder = object().find_child("WheelColliders"))
    for (GameObject* ch : holder->children())
      if (Wheel* w = ch->get<Wheel>()) wheels_.push_back(w);
}

void VehicleController::on_created() {
  engine_running_ = has_engine && engine_running_at_start;
  // A vehicle without a handler gets one here, so its coupling code has something to run on.
  if (!object().get<TrailerHandler>()) object().add<TrailerHandler>();
}

void VehicleController::on_shown() {
  // Comes before attach(), because the first physics step builds the raycast vehicle from this
  // list.
  collect_wheels();
  if (PhysicsSystem* p = PhysicsSystem::of(world())) sim_->attach(p);
  else world().log().error("VehicleController on " + object().name() + " but the world has no PhysicsSystem");
}

void VehicleController::on_hidden() { sim_->detach(); }
void VehicleController::on_destroyed() { sim_->detach(); }

// Inactive is not hidden: the body is still simulated, with its brakes on. Waking it lets the
// change act on a resting body.
void VehicleController::set_active(bool on) {
  active_ = on;
  if (Rigidbody* rb = body()) rb->wake_up();
}

Rigidbody* VehicleController::body() const { return object().get<Rigidbody>(); }
TrailerHandler* VehicleController::trailer_handler() const { return object().get<TrailerHandler>(); }

// Along the road: the suspension's own up-and-down is no speed.
float VehicleController::speed() const {
  Rigidbody* rb = body();
  if (!rb) return 0.0f;
  Vec3 v = rb->velocity();
  Vec3 up = object().up();
  return glm::length(v - up * glm::dot(v, up));
}

float VehicleController::forward_velocity() const {
  Rigidbody* rb = body();
  return rb ? glm::dot(rb->velocity(), object().forward()) : 0.0f;
}

// Distance between the mean positions of steered and fixed wheels along the forward axis. The
// default tractor has 2.3 and -2.05, so 4.35 m. With either kind absent it returns 0, which
// switches off the lateral cap in steer_angle_limit().
float VehicleController::wheelbase() const {
  float steer_z = 0, fixed_z = 0;
  int ns = 0, nf = 0;
  for (Wheel* w : wheels_) {
    float z = glm::dot(w->object().position() - object().position(), object().forward());
    if (w->steer) {
      steer_z += z;
      ++ns;
    } else {
      fixed_z += z;
      ++nf;
    }
  }
  if (!ns || !nf) return 0.0f;
  return std::abs(steer_z / float(ns) - fixed_z / float(nf));
}

float VehicleController::steer_angle_limit() const {
  float v = speed();
  float f = crossover_speed > 0.0f ? clampf(v / crossover_speed, 0, 1) : 1.0f;
  // Blends from the low-speed to the high-speed angle: with 20 and 5 degrees and a crossover at 20
  // m/s, 10 m/s gives 12.5. A crossover of 0 or less selects the high-speed angle throughout.
  float angle = low_speed_steer_angle + (high_speed_steer_angle - low_speed_steer_angle) * f;
  float base = wheelbase();
  if (max_lateral_acceleration > 0.0f && base > 0.0f && v > 1.0f) {
    // The angle at which the turn would reach the allowed sideways acceleration. For a 4.35 m
    // wheelbase, 3 m/s^2 and 10 m/s, that is atan(0.1305), about 7.4 degrees.
    float cap = glm::degrees(std::atan(base * max_lateral_acceleration / (v * v)));
    angle = std::min(angle, cap);
  }
  return angle;
}

void VehicleController::start_engine() {
  if (!has_engine || engine_running_) return;
  engine_running_ = true;
  on_engine_changed.emit(true);
}

void VehicleController::stop_engine() {
  if (!engine_running_) return;
  engine_running_ = false;
  on_engine_changed.emit(false);
}

void VehicleController::on_frame() {
  ++frames_;
  // The handler looks for trailers in the first frame, not at creation, so those placed in the
  // meantime are found.
  if (frames_ == 1)
    if (TrailerHandler* h = trailer_handler()) h->initialize(*this);
  if (TrailerHandler* h = trailer_handler()) h->step(frames_);
  // Sent in every frame while lights are enabled, not only on a change. The hand brake lights them
  // only when fully on.
  if (lights_enabled) on_brake_lights.emit(braking_ || input_->handbrake() >= 1.0f);
}

void VehicleController::on_late_frame() { sim_->place_visuals(); }

// ---------------- TrailerHandler ----------------

void TrailerHandler::initialize(VehicleController& vc) {
  vc_ = &vc;
  find_trailers();
  world().log().info("TrailerHandler " + object().name() + " initialised with " +
                     std::to_string(trailer_objects_.size()) + " trailers");
}

void TrailerHandler::find_trailers() {
  // The list is a snapshot: a trailer tagged later is missing until this runs again. Entries are
  // references checked for null at use, and save_index_ counts into this list.
  trailer_objects_.clear();
  for (GameObject* o : world().find_all_with_tag(trailers_tag)) trailer_objects_.emplace_back(o);
  world().log().info(std::to_string(trailer_objects_.size()) + " length");
}

void TrailerHandler::show_prompt(bool on) {
  if (prompt_shown_ == on) return;
  prompt_shown_ = on;
  on_prompt.emit(on);
}

void TrailerHandler::step(std::uint64_t frame_number) {
  if (is_trailer) {
    if (!attached_) on_lights_off.emit();
  } else {
    update_tractor();
  }
  if (frame_number == 15 && attach_on_play && !is_trailer) {
    // Refreshes the candidate first, since attach_trailer() needs nearest_vc_; if the refresh has
    // already coupled, the second call returns without effect.
    update_tractor();
    attach_trailer();
  }
}

void TrailerHandler::update_tractor() {
  VehicleController* vc = vc_.get();
  if (!vc) return;
  GameObject* point = attachment_point.get();
  // wait_for_attach_ is set by an automatic coupling and left set by detach_trailer(), so a
  // tractor still standing at the kingpin does not couple again at once.
  if (!trailer_vc_ && !is_trailer && point && !wait_for_attach_) {
    trailer_in_range_ = false;
    nearest_vc_.reset();
    bool any_in_range = false;
    last_distance_ = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < trailer_objects_.size(); ++i) {
      GameObject* t = trailer_objects_[i].get();
      if (!t) continue;
      VehicleController* other = t->get<VehicleController>();
      if (!other || !other->is_shown()) continue;
      TrailerHandler* th = other->trailer_handler();
      if (!th || !th->is_trailer || !th->attachment_point) continue;
      float d = glm::distance(th->attachment_point->position(), point->position());
      last_distance_ = std::min(last_distance_, d);
      if (d < prompt_distance) {
        any_in_range = true;
        save_index_ = int(i);
        show_prompt(true);
        on_gauge.emit(d);
      }
      // The first trailer in list order within this distance is taken and the search ends there.
      if (d < attach_distance_threshold) {
        trailer_in_range_ = true;
        nearest_vc_ = other;
        attach_trailer();
        wait_for_attach_ = true;
        show_prompt(false);
        on_auto_coupled.emit();
        any_in_range = true;
        break;
      }
    }
    if (!any_in_range) show_prompt(false);
  }
  bool& request = vc->input().trailer_request;
  // The same request couples or uncouples, depending on the state; the else keeps one request from
  // doing both.
  if (nearest_vc_ && !trailer_vc_ && request) {
    attach_trailer();
  } else if (trailer_vc_ && request) {
    detach_trailer();
  }
  // The joint can go without detach_trailer() having run; the rest of the coupling is then undone
  // here.
  if (trailer_vc_ && !joint_) detach_trailer();
  // A trailer has no engine, so drive() does not choose a gear for it and it copies the tractor's.
  if (VehicleController* t = trailer_vc_.get(); t && attached_) t->set_gear(vc->gear());
  vc->input().trailer_request = false;
}

void TrailerHandler::attach_trailer() {
  VehicleController* trailer = nearest_vc_.get();
  VehicleController* vc = vc_.get();
  // Needs a candidate from update_tractor() and no trailer on the hook; otherwise nothing changes.
  if (!trailer || !vc || trailer_vc_) return;
  TrailerHandler* th = trailer->trailer_handler();
  GameObject* point = attachment_point.get();
  if (!th || !point || !th->attachment_point) return;
  world().log().info(" Attach Trailer  " + trailer->object().name() + " " + std::to_string(save_index_) + " " +
                     std::to_string(trailer_objects_.size()));
  GameObject* chosen = nullptr;
  if (save_index_ >= 0 && save_index_ < int(trailer_objects_.size())) chosen = trailer_objects_[std::size_t(save_index_)].get();
  if (!chosen) chosen = &trailer->object();
  save_index_ = -1;
  on_trailer_changed.emit(chosen);
  trailer_vc_ = trailer;

  // Bring the two coupling points together.
  GameObject& tobj = trailer->object();
  Vec3 offset = point->position() - th->attachment_point->position();
  // The trailer is shifted without being turned, and before the joint is made, so the joint starts
  // with no gap to pull shut.
  tobj.set_position(tobj.position() + offset);

  PointJoint* j = tobj.get<PointJoint>();
  if (!j) j = tobj.add<PointJoint>();
  j->connected_body = vc->body();
  // The anchor is in the trailer's local space, so it has to be worked out after the move.
  j->anchor = tobj.inverse_transform_point(point->position());
  // The rest of the two touch (a jackknifed trailer stops at the cab); the parts
  // around the coupling share a contact group and do not.
  j->enable_collision = true;
  j->break_force = break_force;
  j->set_enabled(true);
  j->refresh();
  joint_ = j;

  attached_ = true;
  th->attached_ = true;
  trailer->set_active(true);
  trailer->share_input(vc->shared_input());
  // Each side's wheel rays ignore the other's body, as the nose and the chassis overlap around the
  // coupling.
  trailer->set_wheel_ignore(vc->body());
  vc->set_wheel_ignore(trailer->body());
  // After an automatic coupling update_tractor() still goes on to read the request; left set, it
  // would uncouple the trailer in the same call.
  vc->input().trailer_request = false;
  if (GameObject* stand = th->trailer_stand.get()) stand->set_active(false);
}

// Also copes with a trailer that no longer exists: the tractor's side is cleared and the signals
// are sent all the same.
void TrailerHandler::detach_trailer() {
  VehicleController* trailer = trailer_vc_.get();
  VehicleController* vc = vc_.get();
  world().log().info(std::string(" Detach Trailer  ") + (trailer ? trailer->object().name() : std::string("none")) +
                     "   trailer   " + object().name());
  if (trailer) {
    if (TrailerHandler* th = trailer->trailer_handler()) {
      if (GameObject* stand = th->trailer_stand.get()) stand->set_active(true);
      th->attached_ = false;
      th->on_lights_off.emit();
    }
    // Gives the trailer its own input again, so the tractor's pedals no longer reach it.
    trailer->own_input();
    trailer->set_wheel_ignore(nullptr);
  }
  attached_ = false;
  if (vc) vc->set_wheel_ignore(nullptr);
  if (PointJoint* j = joint_.get()) {
    j->set_enabled(false);
    world().destroy(j);
  }
  joint_.reset();
  if (trailer) trailer->set_active(false);
  trailer_vc_.reset();
  if (vc) vc->input().trailer_request = false;
  // Sent once the coupling state is cleared, so a listener that asks this handler finds it
  // uncoupled.
  on_uncoupled.emit(*this);
  on_trailer_changed.emit(nullptr);
}

// Removes the joints on this handler's own object. Coupling puts its joint on the trailer, so it
// matters there; the tractor's next update notices the missing joint and uncouples.
void TrailerHandler::remove_all_joints() {
  for (PointJoint* j : object().get_all<PointJoint>()) {
    j->set_enabled(false);
    world().destroy(j);
  }
}

}  // namespace eng
