// The trucks built from the catalogue.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gameplay/collision_damage.h"
#include "scenes/driving_parts.h"
#include "scenes/vehicles_scene.h"

namespace {

TEST(TruckScene, PaintTintIsGreyWithFullAlphaOnEveryTruck) {
  eng::World w;
  GamePlayInfo* hub = w.create("Hub")->add<GamePlayInfo>();
  eng::GameObject* root = w.create("Root");
  Vehicles* v = scenes::BuildVehicles(w, *hub, root, content::LoadVehicleCatalogue(w.log()).data);
  v->SetTextureColor(0.5f);
  ASSERT_EQ(v->vehicleInfos.size(), 5u);
  for (auto& info : v->vehicleInfos) EXPECT_EQ(info.body_material->color, (eng::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

// A refused catalogue still gives a scene with one drivable truck and a trailer.
TEST(TruckScene, FallbackCatalogueBuildsOneTruckWithItsLampsAndEngine) {
  eng::World w;
  GamePlayInfo* hub = w.create("Hub")->add<GamePlayInfo>();
  Vehicles* v = scenes::BuildVehicles(w, *hub, w.create("Root"), content::FallbackVehicleCatalogue());
  ASSERT_EQ(v->vehicleInfos.size(), 1u);
  EXPECT_TRUE(v->vehicleInfos[0].vehicle);
  EXPECT_EQ(v->vehicleInfos[0].vehicle_lights.size(), 5u);  // no light bar fitted
  ASSERT_NE(v->EngineRecord(0, -1), nullptr);
  EXPECT_GT(v->EngineRecord(0, -1)->property[0].physics_value, 0.0f);
  eng::GameObject* trailer = w.instantiate(scenes::GameTrailerTemplate(content::FallbackVehicleCatalogue().trailer));
  EXPECT_NE(trailer, nullptr);
}

// Abuse loosens the weakest strap first: no two pieces of a load, whatever its count, give together.
TEST(TruckScene, EveryPieceOfALoadHasItsOwnStrapStrength) {
  for (int count : {1, 2, 3, 4, 6, 7, 9}) {
    eng::World w;
    eng::GameObject* load = scenes::BuildCargoLoad(w, w.create("Deck"), "Load", "none", count);
    std::vector<CargoLashing*> straps;
    load->get_all_in_children<CargoLashing>(straps, true);  // built hidden
    std::set<float> strengths;
    for (CargoLashing* s : straps) strengths.insert(s->strap_strength);
    EXPECT_EQ(static_cast<int>(straps.size()), count);
    EXPECT_EQ(strengths.size(), straps.size()) << count << " pieces";
  }
}

}  // namespace
