#include "gameplay/cab_dials.h"

#include <algorithm>
#include <cmath>

#include "core/game_play_info.h"
#include "driving/speed_meter.h"
#include "gameplay/fuel_handling.h"
#include "platform/vehicle/vehicle.h"

float CabDials::NeedleAngle(float value, float full, float sweep) {
  float f = full > 0.0f && std::isfinite(value) ? std::clamp(value / full, 0.0f, 1.0f) : 0.0f;
  return sweep * (f - 0.5f);
}

namespace {
void Turn(eng::GameObject* needle, float degrees) {
  // The face looks back at the driver along -z: a clockwise turn seen from the seat is negative about +z.
  if (needle) needle->set_local_rotation(glm::angleAxis(glm::radians(-degrees), eng::Vec3(0, 0, 1)));
}
}  // namespace

void CabDials::on_late_frame() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (!hub) return;
  if (auto* vc = hub->truck_vehicle_controller.get()) {
    const auto shown = static_cast<float>(SpeedMeter::Reading(vc->speed(), vc->input().throttle()));
    Turn(speed_needle.get(), NeedleAngle(shown, full_scale_speed, speed_sweep));
  }
  if (auto* fuel = hub->fuel_handling.get()) Turn(fuel_pointer.get(), NeedleAngle(fuel->Level(), 1.0f, fuel_sweep));
}
