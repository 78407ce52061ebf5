// The rent screen: packages paid in cash and the real-time rent period.
#include <climits>
#include <string>

#include "garage/truck_rent_handling.h"
#include "support/garage_fixture.h"

namespace {

using std::chrono::hours;
using std::chrono::seconds;

class Rent : public GarageScenes {
 protected:
  TruckRentHandling* Open(int cash) {
    store->world().prefs().set_int("TotalEarning", cash);
    r = GarageScenes::Open<TruckRentHandling>(scenes::kTruckRent);
    return r;
  }
  std::string Left() { return r->rent_time->text; }
  TruckRentHandling* r = nullptr;
};

TEST_F(Rent, APackageIsSelectableOnlyWhenTheCashCoversIt) {
  ASSERT_NE(Open(900), nullptr);
  ASSERT_EQ(r->current_vehicle, 1);
  Cat()->vehicleInfos[1].rent_packages[0].price = 900;
  Cat()->vehicleInfos[1].rent_packages[1].price = 1000;
  r->RentDialogue(true);
  EXPECT_TRUE(r->rent_package_ui[0].select->interactable);
  EXPECT_FALSE(r->rent_package_ui[1].select->interactable);
  r->Select(1);
  EXPECT_EQ(store->Cash(), 900);
  EXPECT_EQ(Cat()->VehicleRentState(1), 0);
  r->Select(0);
  EXPECT_EQ(store->Cash(), 0);
  EXPECT_EQ(Cat()->VehicleRentState(1), 1);
}

// The trucks the player owns are not offered: the screen opens on the first one they do not own,
// browsing passes the owned ones by, and once they own every truck a note says so in place of
// the rent button.
TEST_F(Rent, TheTrucksThePlayerOwnsAreNotOfferedForRent) {
  Prefs().set_int("Vehicle2", 1);  // bought in the garage
  ASSERT_NE(Open(100000), nullptr);
  ASSERT_EQ(Cat()->VehicleState(0), 1) << "the first truck is the player's from the start";
  EXPECT_EQ(r->current_vehicle, 1) << "not the player's own truck 0";
  EXPECT_TRUE(Shown(r->rent_btn));
  EXPECT_FALSE(Shown(r->owned_note));
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    r->IndexChange(1);
    shown.push_back(r->current_vehicle);
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 1, 3})) << "trucks 0 and 2 passed by";
  r->IndexChange(-1);
  EXPECT_EQ(r->current_vehicle, 1);
  r->IndexChange(-1);
  EXPECT_EQ(r->current_vehicle, 4) << "back from the first it wraps past truck 0";
  for (int v = 0; v < 5; ++v) Cat()->VehicleState(v, 1);
  r->IndexChange(1);
  r->UpdateAllInfo();
  EXPECT_FALSE(Shown(r->rent_btn)) << "nothing to rent";
  EXPECT_TRUE(Shown(r->owned_note));
  EXPECT_FALSE(Shown(r->selectionUI.next_btn));
}

struct PeriodCase {
  int hours;
  std::chrono::seconds after;
  const char* left;  // empty: the rent is over
};

TEST_F(Rent, TheCountdownRunsInRealTimeAndTheRentEndsWithinAFrameOfItsMoment) {
  for (const PeriodCase& c : {PeriodCase{2, seconds(1), "01:59:59"}, PeriodCase{2, hours(2) - seconds(1), "00:00:01"},
                              PeriodCase{2, hours(2), ""}, PeriodCase{48, hours(1), "47:00:00"},
                              PeriodCase{48, hours(25), "23:00:00"}, PeriodCase{48, hours(24 * 365 * 3), ""}}) {
    SCOPED_TRACE(std::to_string(c.hours) + " hours");
    Prefs().set_int("VehicleRent3", 0);
    Prefs().set_int("CurrentVehicle", 0);
    ASSERT_NE(Open(100000), nullptr);
    Cat()->vehicleInfos[3].rent_packages[0].time_in_hours = c.hours;
    r->IndexChange(1);  // from truck 1, the first that is not the player's
    r->IndexChange(1);
    r->Select(0);
    ASSERT_EQ(Cat()->VehicleRentState(3), 1);
    EXPECT_EQ(Cat()->CurrentVehicle(), 3);
    Advance(c.after);
    w.frame();
    w.frame();
    if (*c.left) {
      EXPECT_EQ(Left(), c.left);
      EXPECT_TRUE(Shown(r->selectionUI.next_btn));
    } else {
      EXPECT_EQ(Cat()->VehicleRentState(3), 0);
      EXPECT_FALSE(Shown(r->timer));
      EXPECT_TRUE(Shown(r->rent_btn));
      EXPECT_EQ(Cat()->CurrentVehicle(), 3) << "the selection stays";
    }
    Advance(-c.after);
  }
}

TEST_F(Rent, TwoTrucksKeepTheirOwnPeriodsAndAClockSetBackEndsTheRent) {
  ASSERT_NE(Open(100000), nullptr);
  r->Select(0);  // truck 1: 1 hour
  Advance(hours(2));
  r->IndexChange(1);
  r->Select(2);  // truck 2: 6 hours, from two hours later
  EXPECT_EQ(Cat()->VehicleCurrentRentHours(1), 1);
  EXPECT_EQ(Cat()->VehicleCurrentRentHours(2), 6);
  EXPECT_NE(Cat()->VehicleRentDate(1), Cat()->VehicleRentDate(2));
  w.frame();
  EXPECT_EQ(Left(), "06:00:00");
  r->IndexChange(-1);  // only the truck on display is compared with the clock
  w.frame();
  EXPECT_EQ(Cat()->VehicleRentState(1), 0);
  EXPECT_EQ(Cat()->VehicleRentState(2), 1);
  r->IndexChange(1);
  Advance(-hours(24 * 400));
  w.frame();
  w.frame();
  EXPECT_EQ(Cat()->VehicleRentState(2), 0) << "no clock change makes a rent endless";
}

// Rents another tool left in the store: hours no package sells, or a start
// that is no date the game writes. Each is read safely and ends at once.
struct StoredRentCase {
  const char* name;
  int hours;
  const char* date;  // "" none; "now" the current moment
};

TEST_F(Rent, AnAbsurdStoredRentEndsAtOnce) {
  for (const StoredRentCase& c : {StoredRentCase{"hours beyond the clock, no date", 2562048, ""},
                                  StoredRentCase{"the largest hours", INT_MAX, "now"},
                                  StoredRentCase{"negative hours", -5, "now"},
                                  StoredRentCase{"a start in year 1", 24, "-9223372036854775808"},
                                  StoredRentCase{"a start in the year 14000", 24, "-4611686018427387905"}}) {
    SCOPED_TRACE(c.name);
    // Truck 1: the rent screen offers only trucks the player does not own.
    Prefs().set_int("CurrentVehicle", 1);
    Prefs().set_int("VehicleRent1", 1);
    Prefs().set_int("Vehicle1Hours", c.hours);
    Prefs().set_string("Vehicle1Date", std::string(c.date) == "now" ? garage::DateText(now_) : c.date);
    ASSERT_NE(Open(0), nullptr);
    w.frame();
    w.frame();
    EXPECT_EQ(Cat()->VehicleRentState(1), 0);
    EXPECT_FALSE(Shown(r->timer));
    EXPECT_TRUE(Shown(r->rent_btn));
  }
}

}  // namespace
