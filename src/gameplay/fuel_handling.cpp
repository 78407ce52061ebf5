/*
 * Derives the fuel level from the distance driven, shows it each frame and stops the truck when it
 * runs out. A refill animates the gauge, waits briefly, then lets the truck go and restarts the
 * distance count. `stop` suspends the consumption and `refillbar` runs the filling, so the two do
 * not fight over the gauge.
 */
#include "gameplay/fuel_handling.h"

#include <algorithm>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "driving/distance_calculation.h"
#include "gameplay/vehicle_setting.h"
#include "vehicle/vehicles.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
GameplayView* view() { return hub() ? hub()->view.get() : nullptr; }
VehicleSetting* truck_setting() { return hub() ? hub()->vehicle_setting.get() : nullptr; }
}  // namespace

void FuelHandling::on_first_run() {
  // The first tank lasts 100000 / fuel_limit km; a refilled one 20 km.
  if (auto* v = Vehicles::instance.get()) {
    int current = v->CurrentVehicle();
    // An index outside the list leaves `required_distance` as it was.
    if (current >= 0 && current < static_cast<int>(v->vehicleInfos.size()))
      required_distance = v->vehicleInfos[static_cast<std::size_t>(current)].fuel_limit / 1000.0f;
  }
}

float FuelHandling::CurrentFuelStatus() const {
  float km = 0.0f;
  if (auto* h = hub())
    if (auto* d = h->distance_calculate.get()) km = d->total_distance_km;
  // `required_distance` is the percentage used per km: at 5, 10 km leaves 0.5 and 20 km leaves 0.
  // Further driving goes negative, so callers clamp.
  return 1.0f - km * required_distance / 100.0f;
}

void FuelHandling::ShowLevel(float level) {
  level_ = std::clamp(level, 0.0f, 1.0f);
  if (auto* v = view()) v->FuelBar(level_);
}

void FuelHandling::on_frame() {
  if (!stop) {
    ShowLevel(CurrentFuelStatus());
    if (level_ <= 0.0f) {
      // Latches the empty state, so the dialogue opens once and not every frame.
      stop = true;
      if (auto* h = hub()) h->out_of_fuel = true;
      if (auto* s = truck_setting()) s->StopVehicle();
      if (auto* v = view()) v->Dialogue(DialogueType::OutofFuel, true);
    }
  }
  if (refillbar) {
    auto* bar = fuel_bar.get();
    float fill = bar ? bar->fill_amount : level_;
    // Closes a tenth of the remaining gap each frame: from empty 0.1, then 0.19, and so on. It
    // only approaches 1, hence the 0.99 threshold below, reached after about 44 frames.
    fill += (1.0f - fill) * 0.1f;
    if (bar) bar->set_fill(fill);
    ShowLevel(fill);
    if (fill >= 0.99f && !wait_started_) {
      wait_started_ = true;
      start_routine(WaitFuelBar());
    }
  }
}

eng::Routine FuelHandling::WaitFuelBar() {
  co_await eng::wait_seconds(0.5f);
  if (auto* v = view()) v->Prompt(PromotType::FuelBarRefill, false);
  if (auto* s = truck_setting()) s->ResumeVehicle();
  refillbar = false;
  wait_started_ = false;
  if (auto* h = hub()) h->out_of_fuel = false;
  // Consumption resumes here, but the distance is zeroed before the next frame reads it; otherwise
  // the old distance would empty the tank again at once.
  stop = false;
  ResetFuel(10000.0f);
  world().log().info("Fuel: tank refilled");
}

void FuelHandling::ResetFuel(float meter) {
  required_distance = meter / 2000.0f;
  if (auto* h = hub())
    if (auto* d = h->distance_calculate.get()) d->total_distance_km = 0.0f;
}

void FuelHandling::FuelRefill() {
  if (refillbar) return;  // already filling: nothing more to pay for
  DataStorage* store = DataStorage::instance.get();
  // A missing store is treated like a failed payment. BarFill itself charges nothing.
  if (!store || !store->Pay(fuel_cash)) {
    if (auto* v = view()) v->Dialogue(DialogueType::NotEnoughCash, true);
    return;
  }
  BarFill();
}

void FuelHandling::BarFill() {
  if (refillbar) return;  // one refill at a time
  stop = true;
  if (auto* v = view()) {
    v->Dialogue(DialogueType::OutofFuel, false);
    v->Prompt(PromotType::FuelBarRefill, true);
  }
  float from = std::clamp(CurrentFuelStatus(), 0.0f, 1.0f);
  if (auto* bar = fuel_bar.get()) bar->set_fill(from);
  level_ = from;
  refillbar = true;
  wait_started_ = false;
}

eng::OperationTable FuelHandling::describe_operations() {
  return eng::OperationTable().add("FuelRefill", &FuelHandling::FuelRefill).add("BarFill", &FuelHandling::BarFill);
}
