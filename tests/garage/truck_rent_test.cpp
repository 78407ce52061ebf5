// The rent screen: packages paid in cash and the real-time rent period.
#include <string>

#include "garage/truck_rent_handling.h"
#include "garage_fixture.h"

namespace {

using std::chrono::hours;
using std::chrono::seconds;

// Opens the rent screen with a chosen amount of cash, buys packages through it and moves the clock
// to see rents run down and end. Buying takes the price from the store's cash and records the
// truck's state, hours and start date in the catalogue. The screen compares that record with the
// clock as frames run, so a test has to advance the clock and then run frames before it looks at
// the result.
class Rent : public GarageScenes {
 protected:
  TruckRentHandling* Open(int cash) {
    // The cash is written before the screen opens, so the screen starts out with the right amount.
    store->world().prefs().set_int("TotalEarning", cash);
    r = GarageScenes::Open<TruckRentHandling>(scenes::kTruckRent);
    return r;
  }
  std::string Left() { return r->rent_time->text; }
  TruckRentHandling* r = nullptr;
};

TEST_F(Rent, APackageIsSelectableOnlyWhenTheCashCoversIt) {
  ASSERT_NE(Open(900), nullptr);
  Cat()->vehicleInfos[0].rent_packages[0].price = 900;
  Cat()->vehicleInfos[0].rent_packages[1].price = 1000;
  // Opening the dialogue sets the buttons from the prices and the cash, so the prices are changed
  // first.
  r->RentDialogue(true);
  EXPECT_TRUE(r->rent_package_ui[0].select->interactable);
  EXPECT_FALSE(r->rent_package_ui[1].select->interactable);
  // Called directly, past the disabled button: the purchase itself has to check the cash, or 900
  // would buy a package for 1000.
  r->Select(1);
  EXPECT_EQ(store->Cash(), 900);
  EXPECT_EQ(Cat()->VehicleRentState(0), 0);
  r->Select(0);
  EXPECT_EQ(store->Cash(), 0);
  EXPECT_EQ(Cat()->VehicleRentState(0), 1);
}

struct PeriodCase {
  int hours;
  std::chrono::seconds after;
  const char* left;  // empty: the rent is over
};

TEST_F(Rent, TheCountdownRunsInRealTimeAndTheRentEndsWithinAFrameOfItsMoment) {
  // The rent is still on one second before its end and over at the exact moment. Hours are not
  // split into days, so 47 and 23 are shown as they are.
  for (const PeriodCase& c : {PeriodCase{2, seconds(1), "01:59:59"}, PeriodCase{2, hours(2) - seconds(1), "00:00:01"},
                              PeriodCase{2, hours(2), ""}, PeriodCase{48, hours(1), "47:00:00"},
                              PeriodCase{48, hours(25), "23:00:00"}, PeriodCase{48, hours(24 * 365 * 3), ""}}) {
    SCOPED_TRACE(std::to_string(c.hours) + " hours");
    // The cases share one world, so the rent and the selection of the case before are cleared.
    // Three steps from truck 0 then lead to truck 3.
    Prefs().set_int("VehicleRent3", 0);
    Prefs().set_int("CurrentVehicle", 0);
    ASSERT_NE(Open(100000), nullptr);
    Cat()->vehicleInfos[3].rent_packages[0].time_in_hours = c.hours;
    r->IndexChange(1);
    r->IndexChange(1);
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
    // Puts the clock back so that the next case starts from the same moment.
    Advance(-c.after);
  }
}

TEST_F(Rent, TwoTrucksKeepTheirOwnPeriodsAndAClockSetBackEndsTheRent) {
  ASSERT_NE(Open(100000), nullptr);
  r->Select(0);  // truck 0: 1 hour
  Advance(hours(2));
  r->IndexChange(1);
  r->Select(2);  // truck 1: 6 hours, from two hours later
  // Truck 0's hour ran out an hour ago, but its record stands while truck 1 is on display.
  EXPECT_EQ(Cat()->VehicleCurrentRentHours(0), 1);
  EXPECT_EQ(Cat()->VehicleCurrentRentHours(1), 6);
  EXPECT_NE(Cat()->VehicleRentDate(0), Cat()->VehicleRentDate(1));
  w.frame();
  EXPECT_EQ(Left(), "06:00:00");
  r->IndexChange(-1);  // only the truck on display is compared with the clock
  w.frame();
  EXPECT_EQ(Cat()->VehicleRentState(0), 0);
  EXPECT_EQ(Cat()->VehicleRentState(1), 1);
  r->IndexChange(1);
  // The clock now stands long before truck 1's start date, which ends the rent instead of
  // lengthening it.
  Advance(-hours(24 * 400));
  w.frame();
  w.frame();
  EXPECT_EQ(Cat()->VehicleRentState(1), 0) << "no clock change makes a rent endless";
}

}  // namespace
