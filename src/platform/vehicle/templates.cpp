/*
 * Builds a tractor or a semi-trailer as a tree of objects from plain parameters. Each template
 * keeps a copy of its parameters in a build closure, which checks them, then creates the root with
 * its rigid body, the colliders, the wheels and the coupling point, and finally the controller and
 * trailer handler that work on them. Both vehicles go through the same helpers, so the
 * "WheelColliders" child that the controller looks up by name is present in each.
 */
#include "platform/vehicle/templates.h"

#include <cmath>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

namespace eng {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Wheels hang so that, carrying their share of `load` kg, they sit at the
// ride height the wheel asks for.
void add_wheels(GameObject& root, const std::vector<WheelSpec>& wheel_list, const SuspensionSpec& s, float load_per_wheel) {
  World& w = root.world();
  GameObject* holder = w.create("WheelColliders", &root);
  // Sag is how far the spring gives under its load. With the tractor's defaults, 1958 kg on 600000
  // N/m gives about 0.032 m. The cap at 80% of the travel leaves a weak spring some room to move.
  float sag = std::min(load_per_wheel * 9.81f / std::max(s.spring, 1.0f), s.travel * 0.8f);
  int i = 0;
  for (const WheelSpec& wheel_params : wheel_list) {
    GameObject* o = w.create("Wheel " + std::to_string(i++), holder);
    // The wheel object marks the top of the suspension, where the wheel's ray starts, so it is
    // raised by the travel left after sagging: 0.52 + 0.3 - 0.032 = 0.788 m with the tractor's
    // defaults.
    o->set_local_position(wheel_params.position + Vec3(0, s.travel - sag, 0));
    auto* wheel = o->add<Wheel>();
    wheel->radius = s.wheel_radius;
    wheel->suspension_distance = s.travel;
    wheel->spring = s.spring;
    wheel->damper = s.damper;
    wheel->friction = s.tyre_friction;
    wheel->roll_influence = s.roll_influence;
    wheel->steer = wheel_params.steer;
    wheel->drive = wheel_params.drive;
    wheel->handbrake = wheel_params.handbrake;
    GameObject* model = w.create("Model", o);
    // Takes the raise back, so the model starts at the position the wheel asked for.
    model->set_local_position({0, -(s.travel - sag), 0});
    wheel->visual = ObjectRef(model);
  }
}

GameObject* collider_child(GameObject& root, const std::string& name, const std::string& tag, int layer, Vec3 size,
                           Vec3 center, bool trigger) {
  GameObject* o = root.world().create(name, &root);
  o->set_tag(tag);
  o->set_layer(layer);
  // The child sits at the box's centre and the collider gets no offset of its own, so children of
  // this object are placed relative to that centre.
  o->set_local_position(center);
  o->add<BoxCollider>(size, Vec3(0.0f), trigger);
  return o;
}

// The vehicle's root: its name, tag and layer, and the rigid body that carries it.
Rigidbody* vehicle_root(GameObject& root, const std::string& name, const std::string& tag, int layer, float mass,
                        Vec3 center_of_mass) {
  root.set_name(name);
  root.set_tag(tag);
  root.set_layer(layer);
  auto* rb = root.add<Rigidbody>();
  rb->mass = mass;
  rb->center_of_mass = center_of_mass;
  rb->never_sleep = true;
  rb->angular_drag = 0.1f;
  return rb;
}

}  // namespace

ObjectTemplate truck_template(const TruckParams& in) {
  ObjectTemplate t;
  t.name = in.name;
  // Captured by value: the template can be built after the caller's parameters are gone, and
  // repairs to `p` in one build do not carry over to the next.
  t.build = [in](GameObject& root) {
    TruckParams p = in;
    TruckParams def;
    // Written as !(mass > 0) so that NaN fails too; infinity passes that test and needs isfinite.
    // Mass, wheels and centre of mass are replaced together, because they have to balance each
    // other. The other parameters are kept.
    if (!(p.mass > 0) || !std::isfinite(p.mass) || p.wheels.size() < 3 || !finite(p.center_of_mass)) {
      root.world().log().error("Truck template " + p.name + ": bad mass or wheels, using the defaults");
      p.mass = def.mass;
      p.wheels = def.wheels;
      p.center_of_mass = def.center_of_mass;
    }
    vehicle_root(root, p.name, p.tag_root, p.layer, p.mass, p.center_of_mass);

    GameObject* body = collider_child(root, "Body", p.body_tag, p.layer, p.chassis_size, p.chassis_center, false);
    body->get<BoxCollider>()->contact_group = p.coupling_contact_group;
    GameObject* cab = root.world().create("Cab", body);
    cab->set_tag(p.body_tag);
    cab->set_layer(p.layer);
    // The cab hangs under Body, so its place is relative to the chassis: by default 1.4 m up and
    // 2.1 m forward. It is given no contact group here, unlike the chassis.
    cab->set_local_position(p.cab_center - p.chassis_center);
    cab->add<BoxCollider>(p.cab_size);
    collider_child(root, "Trigger", p.trigger_tag, p.layer, p.trigger_size, p.trigger_center, true);

    // Half the extra load is counted, so the ride height is met midway between driving alone and
    // coupled: (9000 + 2750) / 6 is about 1958 kg per wheel.
    add_wheels(root, p.wheels, p.suspension, (p.mass + std::max(p.extra_load, 0.0f) * 0.5f) / float(p.wheels.size()));
    GameObject* point = root.world().create("CouplingPoint", &root);
    point->set_local_position(p.coupling_point);

    auto* vc = root.add<VehicleController>();
    vc->max_engine_power = p.max_engine_power;
    vc->max_drive_force = p.max_drive_force;
    vc->max_brake_force = p.max_brake_force;
    vc->handbrake_force = p.handbrake_force;
    vc->engine_brake_force = p.engine_brake_force;
    vc->max_reverse_speed = p.max_reverse_speed;
    vc->drag_area = p.drag_area;
    vc->low_speed_steer_angle = p.low_speed_steer_angle;
    vc->high_speed_steer_angle = p.high_speed_steer_angle;
    vc->crossover_speed = p.crossover_speed;
    auto* th = root.add<TrailerHandler>();
    th->is_trailer = false;
    th->attachment_point = ObjectRef(point);
    th->trailers_tag = p.trailers_tag;
    th->max_no_trailer_power_reduction = p.no_trailer_power_reduction;
  };
  return t;
}

ObjectTemplate trailer_template(const TrailerParams& in) {
  ObjectTemplate t;
  t.name = in.name;
  t.build = [in](GameObject& root) {
    TrailerParams p = in;
    TrailerParams def;
    // One wheel is enough here, but none would divide by zero in the averages below.
    if (!(p.mass > 0) || !std::isfinite(p.mass) || p.wheels.empty() || !finite(p.center_of_mass)) {
      root.world().log().error("Trailer template " + p.name + ": bad mass or wheels, using the defaults");
      p.mass = def.mass;
      p.wheels = def.wheels;
      p.center_of_mass = def.center_of_mass;
    }
    World& w = root.world();
    vehicle_root(root, p.name, p.tag, p.layer, p.mass, p.center_of_mass);
    collider_child(root, "Body", p.tag, p.layer, p.deck_size, p.deck_center, false)->get<BoxCollider>()->contact_group =
        p.coupling_contact_group;

    // The wheels carry the share of the weight behind the kingpin.
    float wheel_z = 0.0f;
    for (auto& ws : p.wheels) wheel_z += ws.position.z;
    wheel_z /= float(p.wheels.size());
    float span = std::max(p.coupling_point.z - wheel_z, 0.1f);
    // Lever rule between kingpin and mean axle. By default the axles average z = -4.45, the span
    // is 9.45 and the share 5 / 9.45 = 0.53, so each of the four wheels carries about 1587 kg and
    // the rest presses on the tractor. The clamp covers a centre of mass outside the span.
    float share = std::clamp((p.coupling_point.z - p.center_of_mass.z) / span, 0.1f, 1.0f);
    add_wheels(root, p.wheels, p.suspension, p.mass * share / float(p.wheels.size()));

    GameObject* point = w.create("CouplingPoint", &root);
    point->set_local_position(p.coupling_point);
    GameObject* legs = collider_child(root, "LandingLegs", p.tag, p.layer, p.legs_size, p.legs_center, false);
    legs->get<BoxCollider>()->contact_group = p.coupling_contact_group;

    GameObject* lights = w.create("Lights", &root);
    for (const char* n : {"BrakeLights", "ReverseLights", "LeftIndicator", "RightIndicator"}) {
      GameObject* l = w.create(n, lights);
      l->set_local_position({0, 1.5f, wheel_z - 2.0f});
      l->set_active(false);
    }
    GameObject* pointers = w.create("AttachmentPointers", &root);
    for (const char* n : {"Arrow", "Ring", "MapIcon"}) {
      GameObject* o = w.create(n, pointers);
      o->set_local_position({0, 5.0f, p.coupling_point.z});
    }

    auto* vc = root.add<VehicleController>();
    vc->has_engine = false;
    vc->max_brake_force = p.max_brake_force;
    vc->handbrake_force = p.handbrake_force;
    vc->drag_area = p.drag_area;
    vc->low_speed_steer_angle = vc->high_speed_steer_angle = 0.0f;
    vc->set_active(false);  // parked until coupled
    auto* th = root.add<TrailerHandler>();
    th->is_trailer = true;
    th->attachment_point = ObjectRef(point);
    // The handler hides the legs when the trailer is coupled and shows them again when it is
    // uncoupled.
    th->trailer_stand = ObjectRef(legs);
  };
  return t;
}

}  // namespace eng
