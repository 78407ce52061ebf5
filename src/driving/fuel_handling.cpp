/*
 * Derives the fuel level from the odometer on each call; without a hub or odometer it reads full.
 */
#include "driving/fuel_handling.h"

#include "driving/distance_calculation.h"
#include "core/game_play_info.h"

float FuelHandling::CurrentFuelStatus() const {
  float km = 0.0f;
  if (auto* hub = GamePlayInfo::instance.get())
    if (auto* d = hub->distance_calculate.get()) km = d->total_distance_km;
  return 1.0f - km * required_distance / 100.0f;
}
