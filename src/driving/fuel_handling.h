#pragma once
// The truck's tank: drains with the distance driven.
#include "core/not_available.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class FuelHandling : public eng::Component {
  ENG_COMPONENT(FuelHandling)
 public:
  eng::Ref<eng::ui::Image> fuel_bar;
  int fuel_cash = 0;
  float required_distance = 0.0f;  // per cent of a tank per kilometre
  bool refillbar = false;
  bool stop = false;

  int CashFuelPrice() const { return fuel_cash; }
  // 1 full, 0 empty; not clamped (negative past empty).
  float CurrentFuelStatus() const;
  // Refills the tank for cash; fills the gauge at no cost (a rewarded video).
  void FuelRefill() { pending_.Say(*this, "FuelRefill"); }
  void BarFill() { pending_.Say(*this, "BarFill"); }

 private:
  NotAvailableYet pending_;
};
