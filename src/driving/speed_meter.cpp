/*
 * Writes the truck's speed to the digital read-out each frame.
 */
#include "driving/speed_meter.h"

#include <cmath>
#include <string>

#include "core/game_play_info.h"
#include "platform/vehicle/vehicle.h"

int SpeedMeter::Reading(float speed, float vertical) {
  // The exact comparison fits the -1.0 that the brake pedal writes. A speed of 20 reads 60, or 40
  // while that pedal is held.
  float factor = vertical == -1.0f ? 2.0f : 3.0f;
  return static_cast<int>(std::fabs(speed) * factor);
}

void SpeedMeter::on_frame() {
  auto* text = digital_speed.get();
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  auto* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!text || !vc) return;
  std::string shown = std::to_string(Reading(vc->speed(), vc->input().throttle()));
  // The text is replaced only when the figure changes.
  if (text->text != shown) text->text = std::move(shown);
}
