/*
 * Appends the truck's state to the world's trace as JSON members, at most once per 0.1 s of world
 * time, with last_ shared by the periodic and closing writes to drop repeats.
 */
#include "app/truck_trace.h"

#include <cmath>
#include <cstdio>

#include "core/game_play_info.h"
#include "platform/vehicle/vehicle.h"

namespace app {

void TruckTrace::late(eng::World& world) {
  // The 1e-9 slack lets a time that rounding left a hair under next_ still count as due.
  if (world.time() + 1e-9 < next_) return;
  next_ = world.time() + 0.1;
  write(world, false);
}

void TruckTrace::write(eng::World& world, bool always) {
  if (!world.trace().active()) return;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!vc) return;
  const eng::GameObject& truck = vc->object();
  const eng::Vec3 p = truck.position(), f = truck.forward();
  // Adding 360 before fmod keeps the result non-negative: facing -x gives -90, written as 270.
  const float heading = std::fmod(glm::degrees(std::atan2(f.x, f.z)) + 360.0f, 360.0f);
  const eng::VehicleInput& in = vc->input();
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "\"speed\":%.2f,\"forward\":%.2f,\"x\":%.2f,\"y\":%.2f,\"z\":%.2f,\"heading\":%.1f,"
                "\"steering\":%.2f,\"throttle\":%.2f,\"braking\":%s,\"coupled\":%s",
                vc->speed(), vc->forward_velocity(), p.x, p.y, p.z, heading, in.steering(), in.throttle(),
                vc->braking() ? "true" : "false", hub->is_trailer_attach ? "true" : "false");
  std::string fields(buf);
  if (fields == last_ && !always) return;
  last_ = fields;
  world.trace().write("truck", fields);
}

}  // namespace app
