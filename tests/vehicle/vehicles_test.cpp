// The truck catalogue's stored facts and how it shows trucks, rims and accessories.
#include <gtest/gtest.h>

#include "core/data_storage.h"
#include "vehicle/vehicles.h"

namespace {

// The preferences are reached through `w`, which lasts for the whole test, so calling Make() twice
// in one test acts as a second start over the data the first one saved.
class Catalogue : public ::testing::Test {
 protected:
  // Four trucks with three rim sets of four rims and three accessories each.
  Vehicles* Make() {
    eng::GameObject* root = w.create("Vehicles");
    // The root is switched on only after vehicleInfos is full, so whatever Vehicles does on
    // activation finds all four trucks.
    root->set_active(false);
    auto* v = root->add<Vehicles>();
    for (int i = 0; i < 4; ++i) {
      VehicleInfo info;
      eng::GameObject* truck = w.create("Truck" + std::to_string(i), root);
      info.vehicle = truck;
      for (int s = 0; s < 3; ++s) {
        WheelRim set;
        for (int r = 0; r < 4; ++r) {
          eng::GameObject* rim = w.create("Rim", truck);
          // Rims and accessories start hidden, so one that a test finds active was shown by a
          // Vehicles call.
          rim->set_active(false);
          set.rim.push_back(rim);
        }
        info.wheels.push_back(set);
      }
      for (int a = 0; a < 3; ++a) {
        eng::GameObject* acc = w.create("Accessory" + std::to_string(a), truck);
        acc->set_active(false);
        info.accessories.push_back({acc, {}, 100});
      }
      v->vehicleInfos.push_back(info);
    }
    root->set_active(true);
    return v;
  }
  eng::World w;
};

// Part -1 is the standard one and becomes part of the key: truck 2's standard engine is
// "Vehicle2Engine-1". All four trucks have it from the start, though only truck 0 is owned.
TEST_F(Catalogue, FreshInstallOwnsTruckZeroWithStandardParts) {
  Vehicles* v = Make();
  auto& p = w.prefs();
  EXPECT_EQ(p.get_int("Vehicle0"), 1);
  EXPECT_EQ(p.get_int("Vehicle1"), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.get_int("Vehicle" + std::to_string(i) + "Engine-1"), 1);
    EXPECT_EQ(p.get_int("Vehicle" + std::to_string(i) + "CurrentEngine"), -1);
    EXPECT_EQ(p.get_int("Vehicle" + std::to_string(i) + "CurrentWheel"), -1);
    EXPECT_EQ(p.get_int("Vehicle" + std::to_string(i) + "Texture0"), 1);
  }
  EXPECT_FLOAT_EQ(p.get_float("SteeringSensitivity"), 0.5f);
  EXPECT_EQ(v->CurrentVehicle(), 0);
  EXPECT_EQ(v->CurrentTexture(2), 0);
  // Values go in through the methods and are read back by raw key, so a changed key spelling fails
  // here; in the game it would lose what players had saved.
  v->AccessoryState(0, 1, 1);
  v->CurrentAccessory(0, 1, 1);
  v->VehicleRentState(1, 1);
  v->VehicleRentDate(1, "-123");
  v->VehicleCurrentRentHours(1, 4);
  v->TextureState(2, 3, 1);
  for (const char* k : {"Vehicle0Accessories1", "Vehicle0CurrentAccessories1", "VehicleRent1", "Vehicle1Hours",
                        "Vehicle2Texture3"})
    EXPECT_EQ(p.get_int(k), k == std::string("Vehicle1Hours") ? 4 : 1) << k;
  EXPECT_EQ(p.get_string("Vehicle1Date"), "-123");
}

// The count is taken after truck 3 is stored. The second start must add no write at all, so
// defaults may not be written over existing data.
TEST_F(Catalogue, SecondStartKeepsTheChosenTruck) {
  Make()->CurrentVehicle(3);
  auto writes = w.prefs().write_count();
  Make();
  EXPECT_EQ(w.prefs().write_count(), writes);
  EXPECT_EQ(Vehicles::instance->CurrentVehicle(), 3);
}

TEST_F(Catalogue, ShowsOneTruckAndOneRimSet) {
  Vehicles* v = Make();
  v->VehicleStatus(false, 3, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v->vehicleInfos[i].vehicle->active_self(), i == 3);
  v->WheelApply(3, 2);
  for (int s = 0; s < 3; ++s)
    for (auto& rim : v->vehicleInfos[3].wheels[s].rim) EXPECT_EQ(rim->active_self(), s == 2);
  // Index -1, the standard wheels, stands for none of the listed sets, so all three are hidden.
  v->WheelApply(3, -1);
  for (int s = 0; s < 3; ++s)
    for (auto& rim : v->vehicleInfos[3].wheels[s].rim) EXPECT_FALSE(rim->active_self());
}

// Only accessory 2 of truck 1 is fitted, so its accessory 0 stays hidden. In mode 2, truck 0 shows
// all three with none fitted.
TEST_F(Catalogue, AccessoriesShowWhenFittedOrAllInRentMode) {
  Vehicles* v = Make();
  w.create("DataStorage")->add<DataStorage>();
  v->CurrentAccessory(1, 2, 1);
  v->AccessoriesApply(1);
  EXPECT_FALSE(v->vehicleInfos[1].accessories[0].accessory->active_self());
  EXPECT_TRUE(v->vehicleInfos[1].accessories[2].accessory->active_self());
  DataStorage::instance->CurrentMode(2);
  v->AccessoriesApply(0);
  for (auto& a : v->vehicleInfos[0].accessories) EXPECT_TRUE(a.accessory->active_self());
}

// Engine numbers start at -1 while records start at 0, so engine 3 reads record 4, whose value is
// 100 * 4 = 400. Engine 4 would need a sixth record, and truck 9 does not exist; both give null.
TEST_F(Catalogue, EngineNumberingUsesTheRecordAfterTheKit) {
  Vehicles* v = Make();
  for (int k = 0; k < 5; ++k) v->vehicleInfos[0].engine.push_back({static_cast<EngineKit>(k), 0, {{Properties::Power, 20 * k, 100.0f * k}}});
  EXPECT_FLOAT_EQ(v->EngineRecord(0, -1)->property[0].physics_value, 0.0f);
  EXPECT_FLOAT_EQ(v->EngineRecord(0, 3)->property[0].physics_value, 400.0f);
  EXPECT_EQ(v->EngineRecord(0, 4), nullptr);
  EXPECT_EQ(v->EngineRecord(9, 0), nullptr);
}

}  // namespace
