#pragma once
// The truck's tank: drains with the distance driven; when it runs dry the
// truck stops and the out-of-fuel dialogue offers a refill for cash or for a
// rewarded video. A refill animates the refill bar up to full, then hands the
// truck back with a full tank.
//
// The level has no store of its own: 1 - km driven x required_distance / 100,
// shown on the HUD's fuel gauge, which holds it clamped to 0..1.
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class FuelHandling : public eng::Component {
  ENG_COMPONENT(FuelHandling)
 public:
  eng::Ref<eng::ui::Image> fuel_bar;  // the bar of the refill prompt
  int fuel_cash = 0;                   // price of one refill
  float required_distance = 0.0f;      // per cent of a tank per kilometre
  bool refillbar = false;              // the refill animation runs
  bool stop = false;                   // the tank does not drain (empty or refilling)

  void on_first_run() override;
  void on_frame() override;
  ENG_OPERATIONS(FuelHandling)

  int CashFuelPrice() const { return fuel_cash; }
  // 1 full, 0 empty; not clamped (negative past empty).
  float CurrentFuelStatus() const;
  // The gauge's reading, clamped to 0..1 as the HUD shows it.
  float Level() const { return level_; }
  // `meter` / 2000 per cent per km from now on, counted from 0 km.
  void ResetFuel(float meter);
  // A refill paid with cash, or the not-enough-cash dialogue; charged once.
  void FuelRefill();
  // A refill at no cost (a rewarded video); one at a time.
  void BarFill();

 private:
  eng::Routine WaitFuelBar();
  void ShowLevel(float level);
  float level_ = 1.0f;
  bool wait_started_ = false;
};
