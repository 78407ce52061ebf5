// The tank: it drains with the distance, runs dry into the out-of-fuel
// dialogue, and a refill (video or cash) really fills it, once.
#include <gtest/gtest.h>

#include <functional>

#include "driving/distance_calculation.h"
#include "gameplay/fuel_handling.h"
#include "platform/services/ads.h"
#include "support/gameplay_fixture.h"

namespace {

class Tank : public GameplayFixture {
 protected:
  void LoadDry() {
    world.service<eng::AdsService>().initialize(true);
    world.frame();
    Load(2);
    fuel = hub->fuel_handling.get();
    ASSERT_NE(fuel, nullptr);
    ASSERT_NE(hub->distance_calculate.get(), nullptr);
    hub->distance_calculate->total_distance_km = 100.0f / fuel->required_distance + 1.0f;  // past empty
    Frames(1);
  }
  bool Full() const { return fuel->CurrentFuelStatus() == 1.0f && ui->gp_fuel_bar->fill_amount == 1.0f; }
  float Handbrake() const { return hub->truck_vehicle_controller->input().handbrake(); }
  FuelHandling* fuel = nullptr;
};

TEST_F(Tank, RunningDryStopsTheTruckAndOffersARefill) {
  LoadDry();
  EXPECT_TRUE(hub->out_of_fuel);
  EXPECT_TRUE(Shown(DialogueType::OutofFuel));
  EXPECT_EQ(ui->gp_fuel_bar->fill_amount, 0.0f);
  EXPECT_EQ(Handbrake(), 1.0f);
  EXPECT_EQ(ui->fuel_cash_price->text, std::to_string(fuel->fuel_cash));
}

// The video's refill happens only when the video was watched to the end.
TEST_F(Tank, TheFuelVideoFillsTheTankOnlyWhenWatched) {
  struct Case {
    const char* name;
    bool close_early;
  };
  for (Case c : {Case{"watched", false}, Case{"closed early", true}}) {
    SCOPED_TRACE(c.name);
    LoadDry();
    auto& ads = world.service<eng::AdsService>();
    ads.set_close_early(c.close_early);
    int cash = store->Cash();
    ui->RefillFuel(FuelRefillOption::FuelVideo);
    Seconds(3.0f);  // the video, the bar's animation and its half-second wait
    EXPECT_EQ(Full(), !c.close_early);
    EXPECT_EQ(hub->out_of_fuel, c.close_early);
    EXPECT_EQ(Shown(DialogueType::OutofFuel), c.close_early);  // still there to choose from
    EXPECT_EQ(Handbrake(), c.close_early ? 1.0f : 0.0f);
    EXPECT_EQ(store->Cash(), cash);
    EXPECT_FALSE(ui->prompts[static_cast<int>(PromotType::FuelBarRefill)].ui_element->active_self());
    ads.set_close_early(false);
  }
}

TEST_F(Tank, AFilledTankLastsTwentyKilometres) {
  LoadDry();
  ui->RefillFuel(FuelRefillOption::FuelVideo);
  Seconds(3.0f);
  ASSERT_TRUE(Full());
  EXPECT_TRUE(world.log().contains("Fuel: tank refilled"));
  hub->distance_calculate->total_distance_km = 19.0f;
  Frames(1);
  EXPECT_FALSE(Shown(DialogueType::OutofFuel));
  hub->distance_calculate->total_distance_km = 20.0f;
  Frames(1);
  EXPECT_TRUE(Shown(DialogueType::OutofFuel));
}

TEST_F(Tank, CashPaysForOneRefillOrOpensTheNotEnoughCashDialogue) {
  LoadDry();
  store->world().prefs().set_int("TotalEarning", fuel->fuel_cash - 1);
  ui->RefillFuel(FuelRefillOption::FuelCash);
  EXPECT_TRUE(Shown(DialogueType::NotEnoughCash));
  EXPECT_TRUE(Shown(DialogueType::OutofFuel));
  EXPECT_EQ(store->Cash(), fuel->fuel_cash - 1);
  Seconds(3.0f);
  EXPECT_FALSE(Full());
  ui->ControlsHandling(GameplayCommand::NotEnoughCash);

  store->world().prefs().set_int("TotalEarning", fuel->fuel_cash);  // exactly the price
  ui->RefillFuel(FuelRefillOption::FuelCash);
  ui->RefillFuel(FuelRefillOption::FuelCash);  // a second tap while filling pays nothing
  fuel->BarFill();             // nor does a video arriving meanwhile refill again
  EXPECT_EQ(store->Cash(), 0);
  Seconds(3.0f);
  EXPECT_TRUE(Full());
  EXPECT_FALSE(hub->out_of_fuel);
  EXPECT_EQ(Handbrake(), 0.0f);
}

}  // namespace
