// The truck catalogue content the game ships, and what a bad file gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "scenes/vehicles_scene.h"

namespace {

// The numeric floors are lower bounds, so trucks, paints or wheels can be added without touching
// this test, while the engine, accessory and cargo counts are exact. The ASSERT lines leave the
// whole test, not just the current truck.
TEST(TruckContent, EveryTruckHasTheOptionsTheGarageSells) {
  eng::World w;
  auto d = scenes::LoadVehicleCatalogue(w.log());
  ASSERT_GE(d.trucks.size(), 5u);
  for (const auto& t : d.trucks) {
    SCOPED_TRACE(t.vehicle_name);
    EXPECT_FALSE(t.vehicle_name.empty());
    EXPECT_GE(t.customizations.size(), 7u);
    EXPECT_EQ(t.customizations[0].price, 0);  // the free paint
    ASSERT_EQ(t.engine.size(), 5u);           // standard engine + four kits
    // Starts at 1 because each kit is compared with the entry before it: power must rise strictly
    // from kit to kit, and two equal neighbours fail.
    for (std::size_t k = 1; k < t.engine.size(); ++k) {
      ASSERT_FALSE(t.engine[k].property.empty());
      EXPECT_GT(t.engine[k].property[0].physics_value, t.engine[k - 1].property[0].physics_value);
      EXPECT_GT(t.engine[k].price, 0);
      for (auto& p : t.engine[k].property) EXPECT_TRUE(p.limit >= 0 && p.limit <= 100);
    }
    EXPECT_EQ(t.accessories.size(), 3u);
    EXPECT_EQ(t.accessories[1].first, "Light Bar");
    EXPECT_EQ(t.accessories[2].first, "Exhaust Stacks");
    EXPECT_GE(t.wheels.size(), 2u);
    EXPECT_FALSE(t.rent_packages.empty());
    EXPECT_GT(t.fuel_limit, 0.0f);
  }
  EXPECT_EQ(d.trucks[0].vehicle_price, 0);
  EXPECT_EQ(d.trailer.cargo.size(), 18u);
  // The loader logs this text when it falls back, so its absence shows the data came from the
  // shipped file.
  EXPECT_FALSE(w.log().contains("Truck catalogue"));
}

TEST(TruckContent, MissingOrBrokenFileGivesOnePlainTruckAndAnError) {
  std::string bad = ::testing::TempDir() + "/broken_trucks.json";
  // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
  // before the loader opens it.
  std::ofstream(bad) << "{\"trucks\": [ {";
  for (const std::string& path : {bad, std::string("/nonexistent/trucks.json")}) {
    // A new world per path keeps the first error out of the second log.
    eng::World w;
    auto d = scenes::LoadVehicleCatalogue(w.log(), path);
    ASSERT_EQ(d.trucks.size(), 1u);
    EXPECT_EQ(d.trucks[0].engine.size(), 1u);
    EXPECT_TRUE(w.log().contains("Truck catalogue")) << path;
  }
  std::remove(bad.c_str());
}

TEST(TruckContent, PaintTintIsGreyWithFullAlphaOnEveryTruck) {
  eng::World w;
  GamePlayInfo* hub = w.create("Hub")->add<GamePlayInfo>();
  eng::GameObject* root = w.create("Root");
  Vehicles* v = scenes::BuildVehicles(w, *hub, root);
  v->SetTextureColor(0.5f);
  for (auto& info : v->vehicleInfos) EXPECT_EQ(info.body_material->color, (eng::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

}  // namespace
