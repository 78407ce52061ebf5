#pragma once
// The garage (on the object "EventHandling") and the truck-rent screen. For
// now each shows the selected truck and leads on: "Select" drives it into the
// gameplay scene, "Back" returns by the screen's own offset. Browsing,
// buying, fitting and renting come with the shop; until then those
// operations say they are not available yet.
#include <string>
#include <vector>

#include "core/not_available.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class VehicleSelection : public eng::Component {
  ENG_COMPONENT(VehicleSelection)
  ENG_OPERATIONS(VehicleSelection)
 public:
  std::vector<std::string> vehicle_names;  // the catalogue's trucks, by vehicle index
  eng::Ref<eng::ui::Text> vehicle_name;
  eng::Ref<eng::ui::Text> total_earning;

  void on_first_run() override;
  void ControlsHandling(const std::string& name);
  void IndexChange(int value) { (void)value, pending_.Say(*this, "IndexChange"); }
  void BuyVehicle() { pending_.Say(*this, "BuyVehicle"); }

 private:
  NotAvailableYet pending_;
};

class TruckRentHandling : public eng::Component {
  ENG_COMPONENT(TruckRentHandling)
  ENG_OPERATIONS(TruckRentHandling)
 public:
  std::vector<std::string> vehicle_names;  // the catalogue's trucks, by vehicle index
  eng::Ref<eng::ui::Text> vehicle_name;

  void on_first_run() override;
  void ControlsHandling(const std::string& name);

 private:
  NotAvailableYet pending_;
};

// The truck the player drives: the name of the stored current vehicle among `names`.
std::string SelectedTruckName(eng::World& world, const std::vector<std::string>& names);
// Applies the player's graphics quality before the gameplay loads (the menus draw at 3).
void ApplyPlayerQuality(eng::World& world);
