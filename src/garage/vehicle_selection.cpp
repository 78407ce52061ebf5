/*
 * Drives the garage screen, where trucks are browsed, bought with cash and taken into the next
 * scene. Start-up and the browse buttons both end in VehicleChange, which puts one truck on
 * display and refreshes its texts, bars and camera. current_vehicle is the truck on display and
 * may be one the player does not own; the catalogue's own current vehicle moves to it once it is
 * owned. Cash goes through UpdateTotalEarning, which also redraws the total and raises the
 * not-enough-cash dialogue. The rewarded video feeds back into the same path through callbacks set
 * up when the component is shown.
 */
#include "garage/vehicle_selection.h"

#include "core/data_storage.h"
#include "core/run.h"
#include "garage/store_manager.h"
#include "platform/packages/camera_rig.h"
#include "platform/services/ads.h"
#include "services/rewarded_video_handling.h"
#include "settings/sound_manager.h"
#include "vehicle/vehicles.h"

using garage::CashText;
using garage::SetShown;
using garage::SetText;

namespace {
// Can be null, so every caller tests the result before using it.
Vehicles* cat() { return Vehicles::instance.get(); }
}  // namespace

// An index of 3 makes no call, as the menus already run at that level.
void ApplyPlayerQuality(eng::World& world) {
  if (auto* d = DataStorage::instance.get())
    if (d->QualitySettingIndex() != 3) world.set_quality_level(d->QualitySettingIndex());
}

void VehicleSelection::on_shown() {
  // A repeated showing keeps the protocol already set up, so the callbacks are not registered
  // again.
  if (videos) return;
  // The callbacks hold this Ref and test it when they run, so a video that ends after the
  // component is gone does nothing.
  eng::Ref<VehicleSelection> self(this);
  videos = garage::Videos(
      *this, kVideoPlacement, RewardedVideo::FreeCash,
      [self] {
        if (auto* g = self.get()) g->VideoComplete();
      },
      [self] {
        if (auto* g = self.get()) {
          g->UpdateTotalEarning(kFreeCash, ArithmeticOperators::Add);
          g->ShowCashDialogue(false);
        }
      });
}

void VehicleSelection::on_hidden() {}

void VehicleSelection::on_first_run() {
  OptionsSelect(0);
  ButtonUnpressed(selectionUI.wheel_buttons);
  ButtonUnpressed(selectionUI.customization_buttons);
  ButtonUnpressed(selectionUI.engine_buttons);
  // No arithmetic is asked for here; the call is made to put the stored cash into the total label.
  UpdateTotalEarning(0, ArithmeticOperators::None);
  if (auto* c = cat()) VehicleChange(c->CurrentVehicle());
  if (auto* s = SoundManager::instance.get()) s->BackGroundMusicChange(2);
  if (auto* c = cat()) c->SetTextureColor(0.5f);
  UpdatePartsPrices();
  if (auto* d = DataStorage::instance.get()) d->AdvanceFirstCycle(4, "VehicleSelection_Scene");
}

// VehicleChange empties both sets of bars, and these steps then move them a little each frame
// towards the limits set by VehicleEngineProperties.
void VehicleSelection::on_frame() {
  garage::StepBars(selectionUI.propertiesUI, true);
  garage::StepBars(selectionUI.engine_upgrades_properties, false);
  // A card over the garage: the truck stays in view beside it (a close-up in hand ends).
  if (framing_.Update(garage::IsShown(cash_dialogue) || garage::DialogueFraming::StoreUp(), main_camera.get(),
                      dialogue_camera_position.get()))
    stop_all_routines();
}

void VehicleSelection::ShowCashDialogue(bool v) {
  SetShown(cash_dialogue, v);
  world().trace().write("dialogue", std::string("\"name\":\"NotEnoughCash\",\"shown\":") + (v ? "true" : "false"));
}

// Returns true only when the cash was updated, so a purchase must check it before handing anything
// over. On refusal the label stays as it was, and the dialogue opens only for a price of zero or
// more.
bool VehicleSelection::UpdateTotalEarning(int price, ArithmeticOperators operators) {
  DataStorage* d = DataStorage::instance.get();
  if (!d) return false;
  if (!garage::UpdateCash(*d, price, operators, true)) {
    if (price >= 0) ShowCashDialogue(true);
    return false;
  }
  SetText(selectionUI.total_earning, CashText(d->Cash()));
  return true;
}

void VehicleSelection::VehicleChange(int index) {
  Vehicles* c = cat();
  // An index without a catalogue entry leaves the display, the basket and the camera untouched.
  if (!c || !c->Info(index)) return;
  // The basket belongs to the truck it was filled on: what it previewed goes back, and it empties.
  if (c->Info(current_vehicle)) {
    for (int option : {1, 2, 3}) RecentChangesReset(option);
  }
  SetShown(particles, false);
  c->VehicleStatus(false, index, true);
  SetShown(particles, true);
  eng::GameObject* truck = c->Info(index)->vehicle.get();
  // A truck with no matching entry in vehicle_positions keeps the position it already has.
  if (index < static_cast<int>(vehicle_positions.size()))
    if (auto* spot = vehicle_positions[static_cast<std::size_t>(index)].get())
      if (truck) truck->set_position(spot->position());
  // This must come before the calls below: VehicleEngineProperties and UpdateAllInfo read
  // current_vehicle instead of taking the index.
  current_vehicle = index;
  EmptyBasket();
  VehicleEngineProperties(c->CurrentEngine(index));
  UpdateAllInfo();
  CameraSetting();
  garage::EmptyBars(selectionUI.propertiesUI);
  garage::EmptyBars(selectionUI.engine_upgrades_properties);
}

void VehicleSelection::IndexChange(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->vehicleInfos.empty()) return;
  const int n = static_cast<int>(c->vehicleInfos.size());
  recent_index = -1;
  current_vehicle += value;
  // Stepping past either end wraps to the other. With 5 trucks, 4 + 1 gives 5 and becomes 0, while
  // 0 - 1 gives -1 and becomes 4.
  if (current_vehicle >= n) current_vehicle = 0;
  if (current_vehicle < 0) current_vehicle = n - 1;
  VehicleChange(current_vehicle);
}

// Puts the truck's stored paint, engine and wheels back on display by running the same select
// methods the tabs use, then refreshes the ownership controls.
void VehicleSelection::UpdateAllInfo() {
  Vehicles* c = cat();
  if (!c) return;
  const VehicleInfo* info = c->Info(current_vehicle);
  if (!info) return;
  SetText(selectionUI.vehicle_name, info->vehicle_name);
  TextureSelect(c->CurrentTexture(current_vehicle));
  EngineSelect(c->CurrentEngine(current_vehicle));
  c->WheelApply(current_vehicle, c->CurrentWheel(current_vehicle));
  AccessoriesButtonInfoSet();
  VehicleInfoUpdate();
}

void VehicleSelection::VehicleInfoUpdate() {
  Vehicles* c = cat();
  if (!c) return;
  const VehicleInfo* info = c->Info(current_vehicle);
  if (!info) return;
  const bool owned = c->VehicleState(current_vehicle) == 1;
  // Browsing to an owned truck is what chooses it for driving; there is no separate confirm step.
  // An unowned truck is displayed without changing the choice.
  if (owned) c->CurrentVehicle(current_vehicle);
  SetText(selectionUI.vehicle_price, CashText(info->vehicle_price));
  SetShown(selectionUI.vehicle_lock, !owned);
  SetShown(selectionUI.buy_button, !owned);
  if (auto* t = selectionUI.vehicle_price.get()) t->object().set_active(!owned);
  SetShown(selectionUI.next_btn, owned);
}

void VehicleSelection::BuyVehicle() {
  Vehicles* c = cat();
  // A truck already owned is turned away here, so a repeated press cannot charge for it twice.
  if (!c || !c->Info(current_vehicle) || c->VehicleState(current_vehicle) == 1) return;
  {
    eng::PrefTransaction purchase(world().prefs());  // the cash and the truck, together
    if (!UpdateTotalEarning(c->Info(current_vehicle)->vehicle_price, ArithmeticOperators::Subtract)) return;
    c->VehicleState(current_vehicle, 1);
    // The sound, the log line and the refresh wait until after the commit, so a purchase that was
    // not stored is never announced.
    if (!purchase.commit()) return;
  }
  if (auto* s = SoundManager::instance.get()) s->PurchaseEffect();
  world().log().info("Garage: bought " + c->Info(current_vehicle)->vehicle_name);
  // With the truck now owned, this also makes it the current vehicle and swaps the lock, price and
  // buy button for the next button.
  VehicleInfoUpdate();
}

// Sets how far the bars may fill for engine `temp` of the displayed truck. Properties beyond the
// number of bars are ignored.
void VehicleSelection::VehicleEngineProperties(int temp) {
  Vehicles* c = cat();
  const Engine* record = c ? c->EngineRecord(current_vehicle, temp) : nullptr;
  if (!record) return;
  const bool owned = c->EngineState(current_vehicle, temp) == 1;
  for (std::size_t j = 0; j < record->property.size(); ++j) {
    const float limit = static_cast<float>(record->property[j].limit);
    // The main bars take limits only from an owned engine, so looking at an unowned kit changes
    // the upgrade bars alone.
    if (owned && j < selectionUI.propertiesUI.size()) selectionUI.propertiesUI[j].fillbar_limit = limit;
    if (j < selectionUI.engine_upgrades_properties.size()) selectionUI.engine_upgrades_properties[j].fillbar_limit = limit;
  }
}

void VehicleSelection::CameraSetting() {
  eng::GameObject* cam = main_camera.get();
  eng::GameObject* pose = camera_position.get();
  if (cam)
    if (auto* rig = cam->get<eng::CameraRig>()) rig->set_enabled(false);  // the player's orbit ends
  // The rig is already disabled here, so it does not compete with the pose being set.
  if (cam && pose) {
    cam->set_position(pose->position());
    cam->set_rotation(pose->rotation());
  }
  RotatingWheel(true);
}

void VehicleSelection::RotatingWheel(bool value) {
  eng::GameObject* table = rotate_wheel.get();
  if (!table) return;
  if (auto* r = table->get<Rotate>()) r->set_enabled(value);
  // A stopped turntable snaps to one fixed facing, so the view does not depend on when the spin
  // ended.
  if (!value) table->set_local_euler({0.0f, 200.0f, 0.0f});
}

void VehicleSelection::ControlsHandling(GarageCommand command) {
  garage::ClickSound();
  const int here = world().active_scene();
  switch (command) {
    case GarageCommand::Back:
      // Scenes are reached by offset from this one, so their order in the scene list matters. From
      // index 5, Back loads 3, or 2 in a mode run, and Select loads 7.
      world().load_scene(here - (run::IsModeRun() ? 3 : 2));
      break;
    case GarageCommand::Select:
      ApplyPlayerQuality(world());
      world().load_scene(here + 2);
      break;
    case GarageCommand::NotEnoughCash:
      ShowCashDialogue(false);
      break;
    case GarageCommand::Store:
      if (auto* s = StoreManager::instance.get()) s->StoreDialogueBeside(garage::kCardBeside);
      break;
  }
}

void VehicleSelection::FreeCash() {
  garage::ClickSound();
  rewarded = RewardedVideo::FreeCash;
  WatchVideo();
}

void VehicleSelection::WatchVideo() {
  rewarded = RewardedVideo::FreeCash;
  if (auto* v = videos.get()) v->Show();
}

void VehicleSelection::VideoComplete() {
  if (rewarded != RewardedVideo::FreeCash) return;
  // Clearing `rewarded` after a successful grant stops a second completion from paying again. A
  // refused grant leaves it set, and WatchVideo sets it afresh for the next video.
  if (auto* v = videos.get(); v && v->Grant(rewarded)) rewarded = RewardedVideo::None;
}

void VehicleSelection::PresentTruck() {
  Vehicles* trucks = Vehicles::instance.get();
  if (!trucks || trucks->VehicleState(current_vehicle) != 1) return;  // not bought
  // The turntable is stopped first so that the camera glides to a truck standing still. The index
  // travels as text because the glide is invoked by name.
  RotatingWheel(false);
  if (eng::Component* glide = camera_glide.get()) glide->invoke("StartViewAnim", std::to_string(current_vehicle));
}

eng::OperationTable VehicleSelection::describe_operations() {
  using V = VehicleSelection;
  // Each range limits the argument of the operation added just before it. The casts pick the
  // overload without arguments where a method also has one taking an int.
  return eng::OperationTable()
      .add("ControlsHandling", &V::ControlsHandling)
      .add("IndexChange", &V::IndexChange)
      .range(-1, 1)
      .add("BuyVehicle", &V::BuyVehicle)
      .add("PresentTruck", &V::PresentTruck)
      .add("FreeCash", &V::FreeCash)
      .add("OptionsSelect", &V::OptionsSelect)
      .range(0, 3)
      .add("TextureSelect", &V::TextureSelect)
      .add("TextureBuy", static_cast<void (V::*)()>(&V::TextureBuy))
      .add("TextureInstall", static_cast<void (V::*)()>(&V::TextureInstall))
      .add("EngineSelect", &V::EngineSelect)
      .add("EngineBuy", static_cast<void (V::*)()>(&V::EngineBuy))
      .add("EngineInstall", static_cast<void (V::*)()>(&V::EngineInstall))
      .add("WheelSelect", &V::WheelSelect)
      .add("AccessoriesApply", &V::AccessoriesApply)
      .range(0, 2)
      .add("AccessoriesBuy", static_cast<void (V::*)()>(&V::AccessoriesBuy))
      .add("AccessoriesInstall", static_cast<void (V::*)()>(&V::AccessoriesInstall))
      .add("PartsCamTarget", &V::PartsCamTarget)
      .range(0, 2);
}
