// Refuelling points in the world, driven into on the real Bullet world: the
// truck is stopped, the dialogue offers fuel once per run, and a refill for
// cash charges once and fills the tank from its present level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driving/distance_calculation.h"
#include "gameplay/fuel_handling.h"
#include "gameplay/fuel_station.h"
#include "support/drive_fixture.h"

namespace {

class Station : public DriveFixture {
 protected:
  // Every station of the world is built; the first is moved onto the test road,
  // its lane straight ahead of the truck.
  void LoadWithStationAhead(float ahead) {
    Load(3);
    OnOpenRoad();
    eng::GameObject* holder = world.find("FuelStations");
    ASSERT_NE(holder, nullptr);
    EXPECT_GE(holder->child_count(), 5);
    station = holder->child(0);
    eng::GameObject* truck = Truck();
    station->set_position(truck->position() + truck->forward() * ahead - eng::Vec3(0, truck->position().y, 0));
    station->set_rotation(truck->rotation());
    point = station->find_child("RefuelPoint");
    ASSERT_NE(point, nullptr);
    fuel = hub->fuel_handling.get();
    input->HandBrakeUp();
  }
  // Drives on until the offer opens (or `seconds` pass).
  bool DriveIn(float seconds) {
    Record().set_throttle(0.6f);
    for (int i = 0; i < static_cast<int>(seconds * 60) && !ui->IsDialogueShown(DialogueType::OutofFuel); ++i)
      world.frame();
    Record().set_throttle(0.0f);
    return ui->IsDialogueShown(DialogueType::OutofFuel);
  }
  eng::GameObject* station = nullptr;
  eng::GameObject* point = nullptr;
  FuelHandling* fuel = nullptr;
};

TEST_F(Station, DrivingInStopsTheTruckAndCashRefillsFromThePresentLevelOnce) {
  LoadWithStationAhead(30.0f);
  float half = 50.0f / fuel->required_distance;  // km that leave half a tank
  hub->distance_calculate->total_distance_km = half;
  store->world().prefs().set_int("TotalEarning", 1200);
  ASSERT_TRUE(DriveIn(20.0f));
  EXPECT_EQ(Record().handbrake(), 1.0f);
  EXPECT_FALSE(hub->out_of_fuel);  // offered, not run dry
  EXPECT_FALSE(point->active_self());
  float level = fuel->CurrentFuelStatus();
  EXPECT_NEAR(level, 0.5f, 0.01f);

  ui->RefillFuel(FuelRefillOption::FuelCash);
  EXPECT_EQ(store->Cash(), 1200 - fuel->fuel_cash);
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::OutofFuel));
  world.frame();
  EXPECT_NEAR(fuel->fuel_bar->fill_amount, level + (1.0f - level) * 0.1f, 0.01f);  // from the present level
  Seconds(3.0f);
  EXPECT_EQ(fuel->CurrentFuelStatus(), 1.0f);
  EXPECT_EQ(Record().handbrake(), 0.0f);
  EXPECT_EQ(store->Cash(), 1200 - fuel->fuel_cash);
}

TEST_F(Station, DecliningReleasesTheTruckAndThePointDoesNotOfferAgain) {
  LoadWithStationAhead(30.0f);
  store->world().prefs().set_int("TotalEarning", 1200);
  ASSERT_TRUE(DriveIn(20.0f));
  ui->RefillFuel(FuelRefillOption::FuelCross);
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::OutofFuel));
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::GameOver));
  EXPECT_EQ(Record().handbrake(), 0.0f);
  // Back out and drive through again: no second offer.
  Record().set_throttle(-1.0f);
  Seconds(4.0f);
  EXPECT_FALSE(DriveIn(8.0f));
  EXPECT_EQ(store->Cash(), 1200);
}

TEST_F(Station, OtherBodiesDoNotOpenTheOffer) {
  LoadWithStationAhead(200.0f);
  eng::GameObject* box = world.create("Crate");
  box->set_position(point->position() + eng::Vec3(0, 6.0f, 0));
  box->add<eng::BoxCollider>(eng::Vec3(1.0f));
  box->add<eng::Rigidbody>()->mass = 50.0f;
  Seconds(2.0f);
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::OutofFuel));
  EXPECT_TRUE(point->active_self());
}

TEST_F(Station, TheMarkerTurnsSixtyDegreesASecondAboutItsForwardAxis) {
  LoadWithStationAhead(200.0f);
  eng::GameObject* pointer = station->find_child("FuelPointer");
  ASSERT_NE(pointer, nullptr);
  eng::Vec3 fwd = pointer->forward();
  eng::Vec3 up = pointer->up();
  Seconds(1.0f);
  EXPECT_NEAR(glm::dot(pointer->forward(), fwd), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(pointer->up(), up), -1.0f, 1.0f))), 60.0f, 1.5f);
}

// The odometer counts what the truck drove (from the moment it drives off,
// not from where the scene built it), and the gauge falls by the tank's rate.
TEST_F(Station, TheTankDrainsWithTheDistanceDrivenAndNotStanding) {
  LoadWithStationAhead(2000.0f);
  eng::Vec3 start = Truck()->position();
  Record().set_throttle(1.0f);
  Seconds(12.0f);
  Record().set_throttle(0.0f);
  Record().set_handbrake(1.0f);
  Seconds(4.0f);
  float driven_km = glm::distance(Truck()->position(), start) / 1000.0f;
  ASSERT_GT(driven_km, 0.05f);
  float km = hub->distance_calculate->total_distance_km;
  EXPECT_NEAR(km, driven_km, driven_km * 0.03f);
  EXPECT_NEAR(ui->gp_fuel_bar->fill_amount, 1.0f - km * fuel->required_distance / 100.0f, 1e-4f);
  Seconds(3.0f);  // standing uses nothing
  EXPECT_EQ(hub->distance_calculate->total_distance_km, km);
}

}  // namespace
