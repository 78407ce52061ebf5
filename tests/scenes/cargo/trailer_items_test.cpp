// The trailer's cargo dressing: the content trailer carries every cargo kind,
// and ItemSettings shows that kind alone and hands its limit to the hub.
#include <gtest/gtest.h>

#include "cargo/trailer_items.h"
#include "core/game_play_info.h"
#include "scenes/vehicles_scene.h"

namespace {

// Runs ItemSettings on real content trailers and checks both of its outputs: the active flags of
// the entries' objects, and the limit and message left on the hub. SetUp puts the hub and one
// trailer in a fresh world, so a test can edit the entries or the hub without affecting the next.
// The catalogue data is kept as a member because one test builds further trailers from it, all
// reporting to the same hub.
class Cargo : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = w.create("Hub")->add<GamePlayInfo>();
    data = content::LoadVehicleCatalogue(w.log()).data;
    trailer = w.instantiate(scenes::GameTrailerTemplate(data.trailer));
    items = trailer->get<TrailerItems>();
  }
  eng::World w;
  GamePlayInfo* hub = nullptr;
  content::VehicleCatalogueData data;
  eng::GameObject* trailer = nullptr;
  TrailerItems* items = nullptr;
};

TEST_F(Cargo, EveryKindShowsItsOwnModelAloneWithAFairLimit) {
  ASSERT_EQ(items->trailer_items.size(), 18u);
  for (int k = 0; k < 18; ++k) {
    SCOPED_TRACE(k);
    // A fresh trailer per kind, so an item switched on for an earlier kind cannot be counted here.
    eng::GameObject* t = w.instantiate(scenes::GameTrailerTemplate(data.trailer));
    auto* dressing = t->get<TrailerItems>();
    dressing->ItemSettings(static_cast<ItemName>(k));
    int shown = 0;
    for (auto& e : dressing->trailer_items) {
      bool mine = e.item_name == static_cast<ItemName>(k);
      EXPECT_EQ(e.item->active_self(), mine);
      // The rod is optional, but where there is one it must follow its item.
      if (e.rod) {
        EXPECT_EQ(e.rod->active_self(), mine);
      }
      if (!mine) continue;
      ++shown;
      EXPECT_EQ(hub->item_damage_limit, e.item_damage_limit);
      EXPECT_EQ(hub->damage_message, e.damage_message);
      EXPECT_GE(e.item_damage_limit, 2);
      EXPECT_GT(e.damage_message.size(), 20u);
    }
    EXPECT_EQ(shown, 1);
    w.destroy(t);
    w.frame();
  }
}

TEST_F(Cargo, TwoEntriesOfAKindBothShowAndTheSecondLimitStays) {
  TrailerItemInfo extra = items->trailer_items[3];
  eng::GameObject* second = w.create("Second", trailer);
  // Starts hidden, so finding it active later proves ItemSettings switched it on.
  second->set_active(false);
  extra.item = second;
  // The copied entry still refers to the first item's rod, so it is cleared.
  extra.rod = {};
  extra.item_damage_limit = 9;
  extra.damage_message = "second";
  items->trailer_items.push_back(extra);
  items->ItemSettings(items->trailer_items[3].item_name);
  EXPECT_TRUE(items->trailer_items[3].item->active_self());
  EXPECT_TRUE(second->active_self());
  // Both entries match and the added one is last in the list, so its 9 replaces the limit the
  // first wrote.
  EXPECT_EQ(hub->item_damage_limit, 9);
  EXPECT_EQ(hub->damage_message, "second");
}

TEST_F(Cargo, NoMatchingEntryShowsNothingAndKeepsTheHubValues) {
  hub->item_damage_limit = 5;
  hub->damage_message = "kept";
  // Index 2 has to be the CimenticPipes entry; were it another, the pipes would show below.
  items->trailer_items.erase(items->trailer_items.begin() + 2);
  items->ItemSettings(ItemName::CimenticPipes);
  for (auto& e : items->trailer_items) EXPECT_FALSE(e.item->active_self());
  EXPECT_EQ(hub->item_damage_limit, 5);
  EXPECT_EQ(hub->damage_message, "kept");
}

TEST_F(Cargo, ContainerTextureGoesOnTheItemsOwnMaterial) {
  TrailerItemInfo* container = nullptr;
  for (auto& e : items->trailer_items)
    if (e.item_name == ItemName::SimpleContainer) container = &e;
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->container_texture, nullptr);
  auto* r = container->item->get_in_children<eng::MeshRenderer>(true);  // on one of its pieces
  ASSERT_NE(r, nullptr);
  eng::MaterialPtr shared = r->material();
  eng::GameObject* other = w.create("Other", trailer);
  // A second renderer holds the same material: were the texture written into the shared material,
  // this one would change too.
  other->add<eng::MeshRenderer>()->set_material(shared);
  eng::TexturePtr before = shared->texture;
  items->ItemSettings(ItemName::SimpleContainer);
  EXPECT_EQ(r->material()->texture, container->container_texture);
  EXPECT_EQ(other->get<eng::MeshRenderer>()->material()->texture, before);
}

}  // namespace
