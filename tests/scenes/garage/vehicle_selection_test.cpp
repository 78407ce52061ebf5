// The garage on its real scene: browsing, buying, the engine bars and the
// customisation tabs, with what each leaves in the store.
#include <functional>
#include <string>

#include "garage/rotate_3d_object.h"
#include "garage/store_manager.h"
#include "platform/packages/camera_rig.h"
#include "garage/vehicle_selection.h"
#include "support/garage_fixture.h"
#include "platform/render/texture.h"

namespace {

// Runs the garage on its real scene, calling the same methods its buttons use and checking three
// things after each step: the stored state, the labels and objects on show, and the cash. Open
// writes the cash before loading the scene and keeps the VehicleSelection in g for the test. The
// truck on display, g->current_vehicle, is separate from the stored selection,
// Cat()->CurrentVehicle(), which follows only when the truck is owned. Options go through the same
// stages: a preview, a purchase that charges, and a separate install that fits.
class Garage : public GarageScenes {
 protected:
  VehicleSelection* Open(int cash) {
    store->world().prefs().set_int("TotalEarning", cash);
    // This Open hides the fixture's template of the same name, so the base one has to be called by
    // its qualified name.
    g = GarageScenes::Open<VehicleSelection>(scenes::kGarage);
    return g;
  }
  std::string Text(const eng::Ref<eng::ui::Text>& t) { return t.get() ? t->text : "<none>"; }
  VehicleSelection* g = nullptr;
};

struct BuyCase {
  int cash, price;
  bool bought;
  int cash_after;
};

TEST_F(Garage, BuyingATruckChargesItsPriceOrOpensTheNotEnoughCashDialogue) {
  // The middle case pins the boundary: 1200 against a price of 1200 buys and leaves 0, while 1200
  // against 1500 is refused and leaves the cash whole.
  for (const BuyCase& c : {BuyCase{1200, 1500, false, 1200}, BuyCase{1200, 1200, true, 0}, BuyCase{20000, 15000, true, 5000}}) {
    SCOPED_TRACE(std::to_string(c.cash) + " for " + std::to_string(c.price));
    // The cases share one store. Without this reset the truck bought in the second case would
    // already be owned in the third, and no buy button would show.
    Prefs().set_int("Vehicle1", 0);
    Prefs().set_int("CurrentVehicle", 0);
    ASSERT_NE(Open(c.cash), nullptr);
    // The price is changed before browsing to the truck, because the step onto it is what fills in
    // the label checked next.
    Cat()->vehicleInfos[1].vehicle_price = c.price;
    g->IndexChange(1);
    EXPECT_EQ(Text(g->selectionUI.vehicle_price), "$ " + std::to_string(c.price));
    EXPECT_TRUE(Shown(g->selectionUI.buy_button));
    EXPECT_FALSE(Shown(g->selectionUI.next_btn));
    EXPECT_EQ(Cat()->CurrentVehicle(), 0) << "a locked truck is not selected";
    g->BuyVehicle();
    EXPECT_EQ(store->Cash(), c.cash_after);
    EXPECT_EQ(Cat()->VehicleState(1), c.bought ? 1 : 0);
    EXPECT_EQ(Cat()->CurrentVehicle(), c.bought ? 1 : 0);
    EXPECT_EQ(Shown(g->cash_dialogue), !c.bought);
    EXPECT_EQ(Shown(g->selectionUI.next_btn), c.bought);
    EXPECT_EQ(Text(g->selectionUI.total_earning), "$ " + std::to_string(c.cash_after));
  }
}

TEST_F(Garage, BrowsingWrapsAndSelectsOnlyOwnedTrucks) {
  ASSERT_NE(Open(0), nullptr);
  const int n = static_cast<int>(Cat()->vehicleInfos.size());
  ASSERT_GE(n, 3);
  // With a second argument VehicleState writes: truck 2 becomes owned, so the walk below has an
  // owned truck between locked ones.
  Cat()->VehicleState(2, 1);
  g->IndexChange(-1);  // from truck 0 to the last
  EXPECT_EQ(g->current_vehicle, n - 1);
  EXPECT_TRUE(Shown(Cat()->vehicleInfos[static_cast<std::size_t>(n - 1)].vehicle));
  EXPECT_FALSE(Shown(Cat()->vehicleInfos[0].vehicle));
  g->IndexChange(1);
  EXPECT_EQ(g->current_vehicle, 0);
  g->IndexChange(1);
  g->IndexChange(1);
  EXPECT_EQ(Cat()->CurrentVehicle(), 2) << "browsing onto an owned truck selects it";
  g->IndexChange(1);
  EXPECT_EQ(Cat()->CurrentVehicle(), 2) << "a locked truck leaves the selection";
  EXPECT_EQ(Text(g->selectionUI.vehicle_name), Cat()->vehicleInfos[3].vehicle_name);
}

TEST_F(Garage, EngineBarsCountUpToTheFittedKitInWholeNumbers) {
  ASSERT_NE(Open(0), nullptr);
  const VehiclePropertiesUI& speed = g->selectionUI.propertiesUI.at(0);
  const int target = Cat()->vehicleInfos[0].engine[0].property[0].limit;
  w.frame();
  // One frame in, the count must still be short of its target, and no decimal point may show on
  // the way up.
  const std::string early = Text(speed.property_limit);
  EXPECT_NE(early, "+" + std::to_string(target) + "%");
  EXPECT_EQ(early.find('.'), std::string::npos);
  Seconds(3.0f);
  EXPECT_EQ(Text(speed.property_limit), "+" + std::to_string(target) + "%");
  // The label is in percent and the bar is a fraction, so a limit of 40 would read "+40%" and fill
  // 0.40.
  EXPECT_NEAR(speed.fill_bar->fill_amount, target / 100.0f, 0.005f);
}

TEST_F(Garage, APaintIsPreviewedBoughtAndFittedAndALeftPreviewIsUndone) {
  ASSERT_NE(Open(5000), nullptr);
  const VehicleInfo& truck = Cat()->vehicleInfos[0];
  const int price = truck.customizations[2].price;
  g->OptionsSelect(1);
  g->TextureSelect(2);
  EXPECT_EQ(truck.body_material->texture, eng::find_sprite(truck.customizations[2].texture));
  EXPECT_TRUE(Shown(g->selectionUI.customization_buttons.purchasing_ui.buy_btn));
  g->OptionsSelect(0);  // leaving the tab undoes the preview
  EXPECT_EQ(truck.body_material->texture, eng::find_sprite(truck.customizations[0].texture));
  EXPECT_EQ(store->Cash(), 5000);

  g->OptionsSelect(1);
  // Leaving the tab dropped the preview, so the paint has to be selected again before it can be
  // installed or bought.
  g->TextureSelect(2);
  g->TextureInstall();  // not owned yet: nothing is fitted
  EXPECT_EQ(Cat()->CurrentTexture(0), 0);
  g->TextureBuy();
  EXPECT_EQ(store->Cash(), 5000 - price);
  EXPECT_EQ(Cat()->TextureState(0, 2), 1);
  EXPECT_EQ(Cat()->CurrentTexture(0), 0) << "buying never fits";
  g->TextureInstall();
  EXPECT_EQ(Cat()->CurrentTexture(0), 2);
  EXPECT_TRUE(Shown(g->selectionUI.customization_buttons.buttons_info[2].installed));
  g->OptionsSelect(0);
  // Leaving the tab goes back to the fitted paint, which is now number 2, where the earlier
  // unbought preview fell back to number 0.
  EXPECT_EQ(truck.body_material->texture, eng::find_sprite(truck.customizations[2].texture));
}

TEST_F(Garage, OptionsOfATruckNotOwnedShowANoticeAndChargeNothing) {
  ASSERT_NE(Open(90000), nullptr);
  g->IndexChange(1);
  ASSERT_NE(Cat()->VehicleState(1), 1);
  // Taken after browsing, so only the option calls below are covered. An unchanged count is
  // stricter than unchanged cash: a refused purchase may not write anything to the store.
  const auto writes = Prefs().write_count();
  g->OptionsSelect(1);
  g->TextureSelect(1);
  g->TextureBuy();
  EXPECT_TRUE(Shown(g->selectionUI.item_buy_state));
  g->OptionsSelect(3);
  g->AccessoriesApply(0);
  g->AccessoriesBuy();
  g->OptionsSelect(2);
  g->EngineSelect(0);
  g->EngineBuy();
  EXPECT_EQ(store->Cash(), 90000);
  EXPECT_EQ(Cat()->TextureState(1, 1) + Cat()->AccessoryState(1, 0) + Cat()->EngineState(1, 0), 0);
  EXPECT_EQ(Prefs().write_count(), writes);
}

TEST_F(Garage, TheRimAndAccessoryBasketIsBoughtWholeOrNotAtAll) {
  ASSERT_NE(Open(0), nullptr);
  const VehicleInfo& truck = Cat()->vehicleInfos[0];
  g->OptionsSelect(3);
  g->WheelSelect(0);
  g->WheelSelect(1);  // only the second previewed rim set stays in the basket
  g->AccessoriesApply(1);
  // Rim set 0 was previewed first and then replaced, so its price must not be in the sum; rims and
  // accessories are in one total.
  const int basket = truck.wheels[1].price + truck.accessories[1].price;
  EXPECT_EQ(g->total_parts_price, basket);
  EXPECT_EQ(g->selectionUI.parts_btn.purchasing_ui.price->text, "$ " + std::to_string(basket));
  EXPECT_TRUE(Shown(truck.accessories[1].accessory)) << "the previewed light bar is on the truck";
  EXPECT_TRUE(Shown(truck.wheels[1].rim[0]));

  // One short of the whole basket. Even if the cash would cover one of the two parts, neither may
  // be bought.
  store->world().prefs().set_int("TotalEarning", basket - 1);
  g->AccessoriesBuy();
  EXPECT_TRUE(Shown(g->cash_dialogue));
  EXPECT_EQ(store->Cash(), basket - 1);
  EXPECT_EQ(Cat()->WheelState(0, 1) + Cat()->AccessoryState(0, 1), 0);

  // The refused purchase leaves the basket as it was, so the same call with exactly the right cash
  // buys both parts without selecting them again.
  store->world().prefs().set_int("TotalEarning", basket);
  g->AccessoriesBuy();
  EXPECT_EQ(store->Cash(), 0);
  EXPECT_EQ(Cat()->WheelState(0, 1), 1);
  EXPECT_EQ(Cat()->AccessoryState(0, 1), 1);
  g->AccessoriesInstall();
  EXPECT_EQ(Cat()->CurrentWheel(0), 1);
  EXPECT_EQ(Cat()->CurrentAccessory(0, 1), 1);

  // The same rim button twice: back to the truck's own wheels.
  g->OptionsSelect(3);
  EXPECT_TRUE(Shown(truck.wheels[1].rim[0])) << "the fitted rim set shows when the tab opens again";
  g->WheelSelect(1);
  // No rim set fitted is stored as -1, since 0 is itself the first set.
  EXPECT_EQ(Cat()->CurrentWheel(0), -1);
  EXPECT_FALSE(Shown(truck.wheels[1].rim[0]));
}

TEST_F(Garage, AnOptionAlreadyOwnedOrOutOfRangeIsNeverCharged) {
  ASSERT_NE(Open(100000), nullptr);
  struct Case {
    const char* name;
    std::function<void(int)> buy;
    std::function<int(int)> state;  // of truck 0's option
  };
  VehicleSelection* sel = g;
  Vehicles* cat = Cat();
  for (const Case& c : {Case{"paint", [sel](int v) { sel->TextureBuy(v); }, [cat](int v) { return cat->TextureState(0, v); }},
                        Case{"engine kit", [sel](int v) { sel->EngineBuy(v); }, [cat](int v) { return cat->EngineState(0, v); }},
                        Case{"rim set", [sel](int v) { sel->WheelBuy(v); }, [cat](int v) { return cat->WheelState(0, v); }},
                        Case{"accessory", [sel](int v) { sel->AccessoriesBuy(v); },
                             [cat](int v) { return cat->AccessoryState(0, v); }}}) {
    // The buy calls take the option's index directly, so no tab is opened and nothing is previewed
    // first.
    c.buy(1);
    ASSERT_EQ(c.state(1), 1) << c.name;
    const int cash = store->Cash();
    c.buy(1);
    EXPECT_EQ(store->Cash(), cash) << c.name << " bought twice";
    // One index lies below the list and one far past its end; both must be turned away without a
    // charge.
    for (int bad : {-1, 99}) c.buy(bad);
    EXPECT_EQ(store->Cash(), cash) << c.name << " out of range";
  }
}

TEST_F(Garage, AnUnownedAccessoryTappedTwiceLeavesTheBasket) {
  ASSERT_NE(Open(0), nullptr);
  g->OptionsSelect(3);
  g->AccessoriesApply(2);
  EXPECT_TRUE(Shown(g->selectionUI.parts_btn.purchasing_ui.buy_btn));
  // The second tap takes the part out again: the total returns to 0, the buy button goes and the
  // part is hidden on the truck.
  g->AccessoriesApply(2);
  EXPECT_EQ(g->total_parts_price, 0);
  EXPECT_FALSE(Shown(g->selectionUI.parts_btn.purchasing_ui.buy_btn));
  EXPECT_FALSE(Shown(Cat()->vehicleInfos[0].accessories[2].accessory));
}

TEST_F(Garage, AnEngineKitIsBoughtFittedAndReachesTheBars) {
  ASSERT_NE(Open(0), nullptr);
  const VehicleInfo& truck = Cat()->vehicleInfos[0];
  g->OptionsSelect(2);
  for (const auto& b : g->selectionUI.engine_buttons.buttons_info) EXPECT_FALSE(Shown(b.press_state_action));
  // Engine buttons are one behind the engine list: button 1 stands for engine[2], because
  // engine[0] holds the figures of the truck with no kit fitted. The cash is set to that entry's
  // exact price, so a wrong offset would show in the cash left over.
  store->world().prefs().set_int("TotalEarning", truck.engine[2].price);
  g->EngineSelect(1);
  EXPECT_FLOAT_EQ(g->selectionUI.engine_upgrades_properties[0].fillbar_limit, truck.engine[2].property[0].limit);
  // Selecting a kit moves only the upgrade bars; the truck's main bars keep the fitted figures
  // until the install below.
  EXPECT_FLOAT_EQ(g->selectionUI.propertiesUI[0].fillbar_limit, truck.engine[0].property[0].limit);
  g->EngineBuy();
  g->EngineInstall();
  EXPECT_EQ(store->Cash(), 0);
  EXPECT_EQ(Cat()->CurrentEngine(0), 1);
  EXPECT_FLOAT_EQ(g->selectionUI.propertiesUI[0].fillbar_limit, truck.engine[2].property[0].limit);
}

TEST_F(Garage, BackAndSelectLeaveByTheirOffsets) {
  struct Case {
    int level;
    const char* command;
    int scene;
  };
  for (const Case& c : {Case{0, "Back", scenes::kLevelSelection}, Case{run::kModeRun, "Back", scenes::kModeSelection},
                        Case{3, "Select", scenes::kLoadingGameplay}}) {
    // The level is set before the garage opens, since it decides where Back leads: level 0 goes to
    // the level selection, kModeRun to the mode selection.
    run::current_level = c.level;
    ASSERT_NE(Open(0), nullptr);
    ASSERT_TRUE(g->invoke("ControlsHandling", c.command));
    // The scene change takes effect during a frame, so the active scene is read after one has run.
    w.frame();
    EXPECT_EQ(w.active_scene(), c.scene) << c.command << " from level " << c.level;
  }
  // The level is a global that outlives the test, so it is put back for the tests that follow.
  run::current_level = 0;
}

TEST_F(Garage, AFinishedFreeCashVideoPaysOnceAndOfflineShowsTheConnectionPanel) {
  ASSERT_NE(Open(100), nullptr);
  Seconds(0.1f);  // the ads plug-ins start
  g->FreeCash();
  Seconds(0.1f);
  EXPECT_EQ(store->Cash(), 1100);
  EXPECT_EQ(g->selectionUI.total_earning->text, "$ 1100");
  // The extra half second would let a second, late payment for the same video show up.
  Seconds(0.5f);
  EXPECT_EQ(store->Cash(), 1100);

  w.device().set_network(eng::NetworkReachability::NotReachable);
  const auto requests = w.service<eng::AdsService>().requests().size();
  g->FreeCash();
  Seconds(0.1f);
  EXPECT_EQ(store->Cash(), 1100);
  ASSERT_NE(StoreManager::instance.get(), nullptr);
  EXPECT_TRUE(Shown(StoreManager::instance->connection_error));
  EXPECT_EQ(w.service<eng::AdsService>().requests().size(), requests) << "no video is asked for offline";
}

}  // namespace

namespace {

TEST_F(Garage, LookAroundHandsTheCameraToTheDragUntilTheTruckViewReturns) {
  ASSERT_NE(Open(0), nullptr);
  auto* look = w.find_component<Rotate3DObject>();
  ASSERT_NE(look, nullptr);
  auto* rig = g->main_camera->get<eng::CameraRig>();
  auto* table = g->rotate_wheel->get<Rotate>();
  // The rig starts switched off, so the garage places the camera itself until the player asks to
  // look around.
  EXPECT_FALSE(rig->enabled());
  look->UpdateFunctionality();
  EXPECT_TRUE(rig->enabled());
  EXPECT_EQ(rig->mode, eng::CameraRigMode::Orbit);
  EXPECT_EQ(rig->target.get(), Cat()->vehicleInfos[0].vehicle.get());
  EXPECT_FALSE(table->enabled()) << "the turntable stops while the player looks";
  g->OptionsSelect(0);
  EXPECT_FALSE(rig->enabled());
  EXPECT_TRUE(table->enabled());
  // No frame runs after OptionsSelect, so the call itself must put the camera back; the positions
  // are compared exactly, with no tolerance.
  EXPECT_EQ(g->main_camera->position(), g->camera_position->position());
}

}  // namespace
