// Every way the front end changes cash, at the edges of 32 bits: a stored
// value of 2^31 or more reads as the largest cash; rewards stay there and
// prices come off it, never wrapping round.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "garage/daily_reward.h"
#include "garage/store_manager.h"
#include "garage/truck_rent_handling.h"
#include "garage/vehicle_selection.h"
#include "support/garage_fixture.h"

namespace {

// The cases in kWays are plain lambdas outside any fixture, so they reach the screens only through
// a FrontEndCash&. The using-declarations make the fixture members they need public; without them
// the lambdas could not name them.
class FrontEndCash : public GarageScenes {
 public:
  using GarageScenes::Cat;
  using GarageScenes::Seconds;
  using GarageScenes::store;
  using GarageScenes::w;
  template <class T>
  T* Screen(int scene) {
    return GarageScenes::Open<T>(scene);
  }
};

struct WayCase {
  const char* name;
  // 64 bits wide so that a case can start from a value no int holds, such as 2147483648, one above
  // INT_MAX.
  std::int64_t stored;
  // Changes the cash and returns the cash it should leave.
  std::function<long long(FrontEndCash&)> change;
};

class FrontEndCashWays : public FrontEndCash, public ::testing::WithParamInterface<WayCase> {};

TEST_P(FrontEndCashWays, SaturateAtThe32BitLimits) {
  const WayCase& c = GetParam();
  // Written before the change runs, so a screen opened by the case already finds this value.
  w.prefs().set_int64_for_test("TotalEarning", c.stored);
  const long long expected = c.change(*this);
  EXPECT_EQ(store->Cash(), expected);
  EXPECT_EQ(w.prefs().get_int("TotalEarning"), expected);
}

const WayCase kWays[] = {
    {"daily_reward", 2147483648LL,
     [](FrontEndCash& f) {
       DailyReward* d = f.Screen<DailyReward>(scenes::kMainMenu);
       d->ClaimReward();
       EXPECT_EQ(f.store->DailyRewardIndex(), 1);
       return INT_MAX;
     }},
    {"store_free_cash_video", INT_MAX - 10,
     [](FrontEndCash& f) {
       f.Seconds(0.1f);
       StoreManager::instance->showRewardedVideo();
       f.Seconds(0.2f);
       return INT_MAX;
     }},
    {"garage_free_cash_video", INT_MAX - 999,
     [](FrontEndCash& f) {
       auto* g = f.Screen<VehicleSelection>(scenes::kGarage);
       g->FreeCash();
       f.Seconds(0.2f);
       // The label is checked as well, since a wrapped sum would show there as a negative amount.
       EXPECT_EQ(g->selectionUI.total_earning->text, "$ 2147483647");
       return INT_MAX;
     }},
    {"rent_free_cash_video", INT_MAX - 1,
     [](FrontEndCash& f) {
       auto* r = f.Screen<TruckRentHandling>(scenes::kTruckRent);
       r->FreeCash();
       f.Seconds(0.2f);
       return INT_MAX;
     }},
    {"truck_bought_from_beyond_32_bits", 2147483648LL,
     [](FrontEndCash& f) {
       // Marks the truck as not owned, so that buying it takes the price.
       f.w.prefs().set_int("Vehicle1", 0);
       auto* g = f.Screen<VehicleSelection>(scenes::kGarage);
       g->IndexChange(1);
       const int price = f.Cat()->vehicleInfos[1].vehicle_price;
       g->BuyVehicle();
       EXPECT_EQ(f.Cat()->VehicleState(1), 1);
       // The price comes off INT_MAX and not off the stored value: at a price of 1000 the cash
       // left is 2147482647, not 2147482648.
       return INT_MAX - static_cast<long long>(price);
     }},
    {"parts_basket_from_beyond_32_bits", 1LL << 35,
     [](FrontEndCash& f) {
       // The low 32 bits of 1 << 35 are all zero, so a read that merely cut the value down would
       // find no cash and the basket could not be paid.
       auto* g = f.Screen<VehicleSelection>(scenes::kGarage);
       g->OptionsSelect(3);
       g->AccessoriesApply(0);
       g->AccessoriesApply(1);
       // Read before the purchase, so the expected cash does not depend on what buying does to the
       // total.
       const int basket = g->total_parts_price;
       g->AccessoriesBuy();
       EXPECT_EQ(f.Cat()->AccessoryState(0, 1), 1);
       return INT_MAX - static_cast<long long>(basket);
     }},
    {"rent_paid_from_beyond_32_bits", 2147483648LL,
     [](FrontEndCash& f) {
       auto* r = f.Screen<TruckRentHandling>(scenes::kTruckRent);
       // The screen opens on the first truck the player does not own.
       const int price = f.Cat()->vehicleInfos[1].rent_packages[0].price;
       r->Select(0);
       EXPECT_EQ(f.Cat()->VehicleRentState(1), 1);
       return INT_MAX - static_cast<long long>(price);
     }},
    {"rent_refused_below_zero", INT_MIN,
     [](FrontEndCash& f) {
       // INT_MIN fits an int and is read as it stands. Taking even 1 off it would wrap to INT_MAX,
       // so the rent has to be refused and the cash left untouched.
       auto* r = f.Screen<TruckRentHandling>(scenes::kTruckRent);
       r->Select(0);
       EXPECT_EQ(f.Cat()->VehicleRentState(0), 0);
       return INT_MIN;
     }},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, FrontEndCashWays, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<WayCase>& i) { return std::string(i.param.name); });

}  // namespace
