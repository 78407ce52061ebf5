// The garage, the daily reward and truck rent played through the real
// executable by script, judged by what --print-prefs and the trace show.
#include <set>

#include "garage_game.h"

namespace {

using garage_game::Clock;
using garage_game::Game;
using garage_game::Invoke;

struct BuyCase {
  int cash;
  bool bought;
  int cash_after;
};

TEST(GarageByScript, BuysATruckWithEnoughCashAndRefusesWithTooLittle) {
  // The second truck of the catalogue costs 15000.
  for (const BuyCase& c : {BuyCase{15000, true, 0}, BuyCase{14999, false, 14999}}) {
    SCOPED_TRACE(c.cash);
    Game g;
    if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
    g.Seed({{"TotalEarning", c.cash}});
    g.Script({Invoke(0.3, "VehicleSelection", "IndexChange", "1"), Invoke(0.5, "VehicleSelection", "BuyVehicle"),
              "{\"at\": 1.0, \"quit\": true}"});
    ASSERT_EQ(g.Run("--scene 5"), 0) << g.Out();
    auto p = g.Prefs();
    EXPECT_EQ(p["TotalEarning"], c.cash_after);
    EXPECT_EQ(p["Vehicle1"], c.bought ? 1 : 0);
    EXPECT_EQ(p["CurrentVehicle"], c.bought ? 1 : 0);
    EXPECT_EQ(g.Trace().find("\"name\":\"NotEnoughCash\",\"shown\":true") != std::string::npos, !c.bought);
  }
}

TEST(GarageByScript, APaintAndARimSetAreBoughtFittedAndStored) {
  Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Seed({{"TotalEarning", 10000}});
  g.Script({Invoke(0.2, "VehicleSelection", "OptionsSelect", "1"), Invoke(0.3, "VehicleSelection", "TextureSelect", "3"),
            Invoke(0.4, "VehicleSelection", "TextureBuy"), Invoke(0.5, "VehicleSelection", "TextureInstall"),
            Invoke(0.6, "VehicleSelection", "OptionsSelect", "3"), Invoke(0.7, "VehicleSelection", "WheelSelect", "2"),
            Invoke(0.8, "VehicleSelection", "AccessoriesBuy"), Invoke(0.9, "VehicleSelection", "AccessoriesInstall"),
            Invoke(1.0, "VehicleSelection", "ControlsHandling", "Select"), "{\"at\": 1.5, \"quit\": true}"});
  ASSERT_EQ(g.Run("--scene 5"), 0) << g.Out();
  auto p = g.Prefs();
  // Paint 3 of the first truck costs 1500, rim set 2 costs 2600.
  EXPECT_EQ(p["TotalEarning"], 10000 - 1500 - 2600);
  EXPECT_EQ(p["Vehicle0Texture3"], 1);
  EXPECT_EQ(p["Vehicle0CurrentTexture"], 3);
  EXPECT_EQ(p["Vehicle0Wheel2"], 1);
  EXPECT_EQ(p["Vehicle0CurrentWheel"], 2);
  EXPECT_NE(g.Trace().find("\"type\":\"scene\",\"index\":7"), std::string::npos) << "Select goes on to gameplay";
}

TEST(GarageByScript, SevenDailyRewardsOnSuccessiveDaysThenTheEighthDaysCash) {
  Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::vector<std::string> lines;
  for (int day = 0; day < 8; ++day) {
    lines.push_back(Clock(0.2 + day, 24.0 * day));
    lines.push_back(Invoke(0.5 + day, "DailyReward", "ClaimReward"));
    lines.push_back(Invoke(0.6 + day, "DailyReward", "ClaimReward"));  // the same day again pays nothing
  }
  lines.push_back("{\"at\": 8.5, \"quit\": true}");
  g.Script(lines);
  ASSERT_EQ(g.Run("--scene 1"), 0) << g.Out();
  auto p = g.Prefs();
  EXPECT_EQ(p["DailyRewardIndex"], 8);
  EXPECT_EQ(p["TotalEarning"], 1000 + 2000 + 5000 + 5000);
  EXPECT_EQ(p["Vehicle1"], 1);
  EXPECT_EQ(p["Vehicle2"], 1);
  EXPECT_EQ(p["Vehicle0CurrentAccessories1"], 1);
  EXPECT_EQ(p["Vehicle0CurrentWheel"], 0);
  // One reminder a claim, each with its own id, kept in the data folder.
  std::ifstream in(g.dir / "reminders.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> ids;
  for (auto at = text.find("\"id\":"); at != std::string::npos; at = text.find("\"id\":", at + 1))
    ids.insert(text.substr(at, text.find_first_of(",}", at) - at));
  EXPECT_EQ(ids.size(), 8u) << text;

  // A start on the same day pays nothing; a day on, by the command line's clock, pays the next 5000.
  g.Script({Invoke(0.5, "DailyReward", "ClaimReward"), "{\"at\": 1.0, \"quit\": true}"});
  ASSERT_EQ(g.Run("--scene 1 --clock-offset-hours 168"), 0) << g.Out();
  EXPECT_EQ(g.Prefs()["DailyRewardIndex"], 8);
  ASSERT_EQ(g.Run("--scene 1 --clock-offset-hours 192"), 0) << g.Out();
  p = g.Prefs();
  EXPECT_EQ(p["DailyRewardIndex"], 9);
  EXPECT_EQ(p["TotalEarning"], 18000);
}

TEST(GarageByScript, ARentedTruckIsDrivenAndTheRentEndsAfterItsPeriod) {
  Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Seed({{"TotalEarning", 5000}, {"CurrentMode", 2}});
  // The screen opens on the first truck the player does not own (their own is not for rent):
  // its first package, 1 hour for 700.
  g.Script({Invoke(0.3, "TruckRentHandling", "RentDialogue", "true"), Invoke(0.5, "TruckRentHandling", "Select", "0"),
            Invoke(0.8, "TruckRentHandling", "ControlHandlig", "Select"), "{\"at\": 6.0, \"quit\": true}"});
  ASSERT_EQ(g.Run("--scene 6 --level 18"), 0) << g.Out();
  auto p = g.Prefs();
  EXPECT_EQ(p["TotalEarning"], 4300);
  EXPECT_EQ(p["VehicleRent1"], 1);
  EXPECT_EQ(p["Vehicle1Hours"], 1);
  EXPECT_NE(g.Trace().find("\"type\":\"scene\",\"index\":8"), std::string::npos) << "the rented truck reaches gameplay";

  // Before its hour is up the screen still offers the drive; after it, the rent is over.
  g.Script({"{\"at\": 0.5, \"quit\": true}"});
  ASSERT_EQ(g.Run("--scene 6 --level 18 --clock-offset-hours 0.9"), 0) << g.Out();
  EXPECT_EQ(g.Prefs()["VehicleRent1"], 1);
  ASSERT_EQ(g.Run("--scene 6 --level 18 --clock-offset-hours 1.01"), 0) << g.Out();
  EXPECT_EQ(g.Prefs()["VehicleRent1"], 0);
  EXPECT_NE(g.Trace().find("the rent of truck 1 is over"), std::string::npos);
}

}  // namespace
