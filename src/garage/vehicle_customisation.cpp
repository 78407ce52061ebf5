// The garage's customisation tabs: 1 paint, 2 engine kits, 3 rim sets and
// accessories with one parts basket (entries 0..2 accessories, 3 + w rim set w).
#include "core/data_storage.h"
#include "garage/vehicle_selection.h"
#include "settings/sound_manager.h"
#include "vehicle/vehicles.h"

using garage::CashText;
using garage::IsShown;
using garage::SetShown;
using garage::SetText;

namespace {
Vehicles* cat() { return Vehicles::instance.get(); }
// Null for an index outside the pack, which lets show_part and part_shown skip options that have
// no button. The pointer goes into the vector and holds until that is resized.
ButtonInfo* button(ButtonsPack& pack, int i) {
  if (i < 0 || i >= static_cast<int>(pack.buttons_info.size())) return nullptr;
  return &pack.buttons_info[static_cast<std::size_t>(i)];
}
void show_part(ButtonsPack& pack, int i, eng::ObjectRef ButtonInfo::*part, bool v) {
  if (ButtonInfo* b = button(pack, i)) SetShown(b->*part, v);
}
bool part_shown(ButtonsPack& pack, int i, eng::ObjectRef ButtonInfo::*part) {
  ButtonInfo* b = button(pack, i);
  return b && IsShown(b->*part);
}
// Builds preference names: truck 2 with "Texture" gives "Vehicle2Texture", to which BtnPress adds
// the option number, and "CurrentTexture" gives "Vehicle2CurrentTexture", the fitted option.
std::string key(int v, const char* what) { return "Vehicle" + std::to_string(v) + what; }
}  // namespace

// Ownership alone counts here; a rent is not looked at, so Purchase and the basket refuse options
// for a truck that is merely rented.
bool VehicleSelection::Owned() const {
  Vehicles* c = cat();
  return c && c->VehicleState(current_vehicle) == 1;
}

// Leaves the old tab before opening the new one: previews are undone, the basket is emptied, the
// panels are switched, and ButtonSetting then marks what is fitted. Tab 0 goes back to the normal
// camera and ends a running close-up.
void VehicleSelection::OptionsSelect(int index) {
  if (index != 0) {
    RotatingWheel(false);
  } else {
    CameraSetting();
    stop_all_routines();
  }
  garage::ClickSound();
  SetShown(selectionUI.item_buy_state, false);
  // Must be cleared before ButtonSetting. A leftover recent_wheel equal to the fitted rim would
  // make WheelSelect take it for a second press and remove the rim, and a leftover recent_index
  // would point into another tab's buttons.
  recent_index = -1;
  recent_wheel = -1;
  // recent_option still names the tab being left, so it is updated further down.
  RecentChangesReset(recent_option);
  UpdatePartsPrices();
  auto& options = selectionUI.options;
  for (std::size_t i = 0; i < options.size(); ++i) SetShown(options[i], static_cast<int>(i) == index);
  if (!options.empty()) SetShown(options.back(), index > 0);
  ButtonSetting(index);
  recent_option = index;
  // Each tab frames what it changes: the painted cab, the plain truck for its engine, the rims.
  if (index == 1) PartsCamTarget(kPaintView);
  if (index == 3) PartsCamTarget(kWheelView);
  if (index == 2) {
    stop_all_routines();
    if (eng::GameObject* cam = main_camera.get(); cam && camera_position.get()) {
      cam->set_position(camera_position->position());
      cam->set_rotation(camera_position->rotation());
    }
  }
}

// Puts back what is stored as fitted, by the tab being left: paint for 1, the engine bars for 2,
// rims and accessories for 3. Selecting a paint or rim set merely previews it, so this is what
// takes an unbought choice off the truck.
void VehicleSelection::RecentChangesReset(int value) {
  Vehicles* c = cat();
  if (!c) return;
  const int v = current_vehicle;
  if (value == 1) TextureApply(c->CurrentTexture(v));
  if (value == 2) VehicleEngineProperties(c->CurrentEngine(v));
  if (value == 3) {
    c->WheelApply(v, c->CurrentWheel(v));
    AccessoriesButtonInfoSet();
  }
}

void VehicleSelection::ButtonSetting(int index) {
  Vehicles* c = cat();
  if (!c) return;
  const int v = current_vehicle;
  if (index == 1) {
    ButtonUnpressed(selectionUI.customization_buttons);
    int t = c->CurrentTexture(v);
    // Select comes first: it records the option and shows the choose button for an owned one, then
    // Install replaces that button with the equipped status. The other tabs use the same order.
    TextureSelect(t);
    TextureInstall(t);
  } else if (index == 2) {
    ButtonUnpressed(selectionUI.engine_buttons);
    int k = c->CurrentEngine(v);
    // -1 stands for no kit fitted: the marks stay cleared, as ButtonUnpressed left them.
    if (k == -1) return;
    EngineSelect(k);
    EngineInstall(k);
  } else if (index == 3) {
    ButtonUnpressed(selectionUI.wheel_buttons);
    int w = c->CurrentWheel(v);
    if (w != -1) {
      WheelSelect(w);
      WheelInstall(w);
    }
    AccessoriesButtonInfoSet();
  }
}

void VehicleSelection::ButtonUnpressed(ButtonsPack& pack) {
  SetShown(selectionUI.item_buy_state, false);
  for (auto& b : pack.buttons_info) {
    SetShown(b.press_state_action, false);
    SetShown(b.installed, false);
  }
  SetShown(pack.purchasing_ui.buy_btn, false);
  SetShown(pack.purchasing_ui.choose_btn, false);
  SetShown(pack.purchasing_ui.equiped_status, false);
}

void VehicleSelection::EmptyBasket() {
  const VehicleInfo* info = cat() ? cat()->Info(current_vehicle) : nullptr;
  // Three entries for accessories, then one per rim set: 4 rim sets give 7 entries. Without a
  // truck record, room for 3 rim sets is made.
  parts_prices.assign(3 + (info ? info->wheels.size() : 3), 0);
  total_parts_price = 0;
  for (bool& b : accessories_values) b = false;
  recent_index = -1;
  recent_wheel = -1;
  PurchasingUI& ui = selectionUI.parts_btn.purchasing_ui;
  SetText(ui.price, CashText(0));
  for (auto* o : {&ui.buy_btn, &ui.choose_btn, &ui.equiped_status}) SetShown(*o, false);
}

void VehicleSelection::UpdatePartsPrices() {
  for (int& p : parts_prices) p = 0;
  total_parts_price = 0;
  SetText(selectionUI.parts_btn.purchasing_ui.price, CashText(0));
}

int VehicleSelection::OptionPrice(const char* pref_name, int value) const {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info || value < 0) return 0;
  const std::string kind = pref_name;
  const auto at = static_cast<std::size_t>(value);
  if (kind == "Texture" && at < info->customizations.size()) return info->customizations[at].price;
  // Kit numbers run one behind the engine records: kit 0 is priced by record 1, and 4 records
  // leave kits 0 to 2.
  if (kind == "Engine" && at + 1 < info->engine.size()) return info->engine[at + 1].price;
  if (kind == "Wheel" && at < info->wheels.size()) return info->wheels[at].price;
  if (kind == "Accessories" && at < info->accessories.size()) return info->accessories[at].price;
  return 0;
}

// Pays and marks as owned in one transaction. `own` is the three-number setter for the kind,
// called with 1; a failed payment returns before it, and success is what the commit reports.
bool VehicleSelection::Purchase(const char* pref_name, int value, void (Vehicles::*own)(int, int, int)) {
  Vehicles* c = cat();
  if (!c) return false;
  if (!Owned()) {
    SetShown(selectionUI.item_buy_state, true);
    return false;
  }
  eng::PrefTransaction purchase(world().prefs());
  if (!UpdateTotalEarning(OptionPrice(pref_name, value), ArithmeticOperators::Subtract)) return false;
  (c->*own)(current_vehicle, value, 1);
  return purchase.commit();
}

// The entry is zeroed once its price is taken off, so a second call for the same rim changes
// nothing. With rim 1 at 500 in entry 4 and a total of 800, 300 remain.
void VehicleSelection::TakeRimOutOfBasket(int rim) {
  const std::size_t at = static_cast<std::size_t>(rim) + 3;
  if (rim < 0 || at >= parts_prices.size()) return;
  total_parts_price -= parts_prices[at];
  parts_prices[at] = 0;
}

// Moves the pressed mark from recent_index to `value` and sets up the purchase buttons. Paint and
// kits show their own price, while a rim adds its price to the shared basket and shows the total.
void VehicleSelection::BtnPress(ButtonsPack& pack, int options, const char* class_name, int value, const char* pref_name) {
  (void)class_name;
  const int buttons = static_cast<int>(pack.buttons_info.size());
  if (value < 0 || value >= buttons || value >= options) return;
  if (recent_index >= buttons) return;
  if (recent_index != -1) show_part(pack, recent_index, &ButtonInfo::press_state_action, false);
  show_part(pack, value, &ButtonInfo::press_state_action, true);
  const std::string kind = pref_name;
  PurchasingUI& ui = pack.purchasing_ui;
  // 1 under this key means owned: the option can be fitted without paying, and a rim chosen before
  // leaves the basket.
  if (world().prefs().get_int(key(current_vehicle, pref_name) + std::to_string(value)) == 1) {
    SetShown(ui.choose_btn, true);
    SetShown(ui.equiped_status, false);
    if (kind == "Wheel" && recent_index != -1) TakeRimOutOfBasket(recent_index);
  } else {
    SetShown(ui.buy_btn, true);
    SetShown(ui.choose_btn, false);
    SetShown(ui.equiped_status, false);
    if (kind == "Wheel") {
      // The earlier rim goes out before the new one comes in, so rim prices do not pile up: 300 of
      // accessories with a rim of 500 make 800, and changing to one of 700 makes 1000.
      if (recent_index != -1) TakeRimOutOfBasket(recent_index);
      const std::size_t at = static_cast<std::size_t>(value) + 3;
      if (at < parts_prices.size()) {
        parts_prices[at] = OptionPrice(pref_name, value);
        total_parts_price += parts_prices[at];
      }
      SetText(ui.price, CashText(total_parts_price));
    } else {
      SetText(ui.price, CashText(OptionPrice(pref_name, value)));
    }
  }
  SetShown(selectionUI.item_buy_state, false);
  recent_index = value;
}

void VehicleSelection::PurchasingUpdate(ButtonsPack& pack) {
  SetShown(pack.purchasing_ui.buy_btn, false);
  SetShown(pack.purchasing_ui.choose_btn, true);
  SetShown(pack.purchasing_ui.equiped_status, false);
}

void VehicleSelection::InstallingUpdate(ButtonsPack& pack, const char* pref_name, int value) {
  const std::string k = key(current_vehicle, pref_name);
  // Read before the write below, as the installed mark has to leave the old button.
  const int old = world().prefs().get_int(k);
  if (old != -1) show_part(pack, old, &ButtonInfo::installed, false);
  // Opening a tab installs the option already fitted, and then there is nothing to write.
  if (old != value) world().prefs().set_int(k, value);
  SetShown(pack.purchasing_ui.choose_btn, false);
  SetShown(pack.purchasing_ui.equiped_status, true);
  // Shown last: when old and new are the same button, the mark hidden above has to come back.
  show_part(pack, value, &ButtonInfo::installed, true);
}

// ---- paint ----

void VehicleSelection::TextureSelect(int value) {
  garage::ClickSound();
  const VehicleInfo* info = cat() ? cat()->Info(current_vehicle) : nullptr;
  if (!info || value < 0 || value >= static_cast<int>(info->customizations.size())) return;
  BtnPress(selectionUI.customization_buttons, static_cast<int>(info->customizations.size()), "Customization", value,
           "Texture");
  // Paints the truck before the paint is bought; the stored choice is unchanged until
  // TextureInstall.
  TextureApply(value);
  current_asset_index = value;
}

void VehicleSelection::TextureApply(int value) {
  if (auto* c = cat()) c->TextureApply(current_vehicle, value);
}

void VehicleSelection::TextureBuy() { TextureBuy(current_asset_index); }
void VehicleSelection::TextureBuy(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info || value < 0 || value >= static_cast<int>(info->customizations.size()) ||
      c->TextureState(current_vehicle, value) == 1)
    return;
  if (Purchase("Texture", value, &Vehicles::TextureState)) PurchasingUpdate(selectionUI.customization_buttons);
}

void VehicleSelection::TextureInstall() { TextureInstall(current_asset_index); }
void VehicleSelection::TextureInstall(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->TextureState(current_vehicle, value) != 1) return;  // only what is owned is fitted
  InstallingUpdate(selectionUI.customization_buttons, "CurrentTexture", value);
}

// ---- engine kits ----

void VehicleSelection::EngineSelect(int value) {
  garage::ClickSound();
  const VehicleInfo* info = cat() ? cat()->Info(current_vehicle) : nullptr;
  if (!info) return;
  BtnPress(selectionUI.engine_buttons, static_cast<int>(info->engine.size()) - 1, "Engine", value, "Engine");
  VehicleEngineProperties(value);
  current_asset_index = value;
}

void VehicleSelection::EngineBuy() { EngineBuy(current_asset_index); }
void VehicleSelection::EngineBuy(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || value < 0 || !c->EngineRecord(current_vehicle, value) || c->EngineState(current_vehicle, value) == 1)
    return;
  if (Purchase("Engine", value, &Vehicles::EngineState)) PurchasingUpdate(selectionUI.engine_buttons);
}

void VehicleSelection::EngineInstall() { EngineInstall(current_asset_index); }
void VehicleSelection::EngineInstall(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->EngineState(current_vehicle, value) != 1) return;
  VehicleEngineProperties(value);
  InstallingUpdate(selectionUI.engine_buttons, "CurrentEngine", value);
}

// ---- rim sets ----

void VehicleSelection::WheelSelect(int value) {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info) return;
  ButtonsPack& pack = selectionUI.wheel_buttons;
  if (value == recent_wheel && value != -1) {
    // The same rim button again: back to the truck's own wheels.
    c->CurrentWheel(current_vehicle, -1);
    show_part(pack, value, &ButtonInfo::press_state_action, false);
    show_part(pack, value, &ButtonInfo::installed, false);
    c->WheelApply(current_vehicle, -1);
    TakeRimOutOfBasket(recent_index);
    SetText(pack.purchasing_ui.price, CashText(total_parts_price));
    // Accessories still in the basket keep the buy button; an empty basket hides all three.
    if (total_parts_price == 0) {
      SetShown(pack.purchasing_ui.buy_btn, false);
      SetShown(pack.purchasing_ui.choose_btn, false);
      SetShown(pack.purchasing_ui.equiped_status, false);
    }
    // Without this the next press of the same rim would remove it again in place of selecting it.
    recent_wheel = -1;
    return;
  }
  garage::ClickSound();
  if (value < 0 || value >= static_cast<int>(info->wheels.size())) return;
  BtnPress(pack, static_cast<int>(info->wheels.size()), "WheelRim", value, "Wheel");
  c->WheelApply(current_vehicle, value);
  current_asset_index = value + 3;
  recent_wheel = value;
  // While another tab is being left, recent_option is not yet 3 and OptionsSelect aims the camera
  // itself, so the zoom is not started twice.
  if (recent_option == 3) PartsCamTarget(kWheelView);
}

void VehicleSelection::WheelBuy(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  // An owned rim set is never charged again.
  if (!info || value < 0 || value >= static_cast<int>(info->wheels.size()) || c->WheelState(current_vehicle, value) == 1)
    return;
  if (Purchase("Wheel", value, &Vehicles::WheelState)) PurchasingUpdate(selectionUI.wheel_buttons);
}

void VehicleSelection::WheelInstall(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->WheelState(current_vehicle, value) != 1) return;
  InstallingUpdate(selectionUI.wheel_buttons, "CurrentWheel", value);
}

// ---- accessories ----

void VehicleSelection::AccessoriesButtonInfoSet() {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info) return;
  ButtonsPack& pack = selectionUI.parts_btn;
  SetShown(pack.purchasing_ui.choose_btn, false);
  SetShown(pack.purchasing_ui.buy_btn, false);
  // Each slot is drawn from its stored fitted flag, so accessories that were only previewed
  // disappear.
  for (int a = 0; a < static_cast<int>(info->accessories.size()); ++a) {
    const bool fitted = c->CurrentAccessory(current_vehicle, a) == 1;
    const Accessories& slot = info->accessories[static_cast<std::size_t>(a)];
    SetShown(slot.accessory, fitted);
    SetShown(slot.accessory_outline, false);
    show_part(pack, a, &ButtonInfo::installed, fitted);
    show_part(pack, a, &ButtonInfo::press_state_action, fitted);
  }
  // Cleared with the previews, so the next press of an unowned accessory adds it. The prices are
  // left alone; OptionsSelect zeroes them through UpdatePartsPrices.
  for (bool& b : accessories_values) b = false;
}

// An owned accessory is shown with its choose button or equipped status; an unowned one is
// switched in and out of the basket at each press.
void VehicleSelection::AccessoriesApply(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  // The basket gives accessories entries 0 to 2, and entry 3 is already a rim, hence the limit of
  // 2.
  if (!info || value < 0 || value > 2 || value >= static_cast<int>(info->accessories.size())) return;
  PurchasingUI& ui = selectionUI.parts_btn.purchasing_ui;
  const int price = info->accessories[static_cast<std::size_t>(value)].price;
  bool shown = true;
  if (c->AccessoryState(current_vehicle, value) == 1) {
    SetShown(ui.buy_btn, false);
    const bool fitted = c->CurrentAccessory(current_vehicle, value) == 1;
    SetShown(ui.choose_btn, !fitted);
    SetShown(ui.equiped_status, fitted);
  } else {
    // A reference, so flipping it changes the stored flag. A 300 accessory takes a total of 500 to
    // 800, and a second press brings 500 back; the buy button goes when nothing is left to pay.
    bool& previewed = accessories_values[value];
    previewed = !previewed;
    shown = previewed;
    const std::size_t at = static_cast<std::size_t>(value);
    if (shown) {
      if (at < parts_prices.size()) parts_prices[at] = price;
      total_parts_price += price;
      SetShown(ui.buy_btn, true);
    } else {
      if (at < parts_prices.size()) parts_prices[at] = 0;
      total_parts_price -= price;
      if (total_parts_price <= 0) SetShown(ui.buy_btn, false);
    }
    SetText(ui.price, CashText(total_parts_price));
    SetShown(ui.choose_btn, false);
    SetShown(ui.equiped_status, false);
  }
  const Accessories& slot = info->accessories[static_cast<std::size_t>(value)];
  SetShown(slot.accessory, shown);
  SetShown(slot.accessory_outline, shown);
  show_part(selectionUI.parts_btn, value, &ButtonInfo::press_state_action, shown);
  current_asset_index = value;
  if (recent_option == 3) PartsCamTarget(kPartsView);
}

void VehicleSelection::AccessoriesBuy() {
  if (!Owned()) {
    SetShown(selectionUI.item_buy_state, true);
    return;
  }
  DataStorage* d = DataStorage::instance.get();
  if (!d || total_parts_price <= 0) return;
  // The total is tested up front, so a basket the cash cannot cover opens the cash dialogue before
  // anything is bought.
  if (!d->CanPay(total_parts_price)) {
    ShowCashDialogue(true);
    return;
  }
  {
    eng::PrefTransaction purchase(world().prefs());  // the whole basket or nothing
    for (std::size_t i = 0; i < parts_prices.size(); ++i) {
      if (parts_prices[i] == 0) continue;
      // Entry 4 is rim set 1. Both kinds of buy go through Purchase, whose own transaction runs
      // inside this one.
      if (i >= 3)
        WheelBuy(static_cast<int>(i) - 3);
      else
        AccessoriesBuy(static_cast<int>(i));
      parts_prices[i] = 0;
    }
    purchase.commit();
  }
  total_parts_price = 0;
}

void VehicleSelection::AccessoriesBuy(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || value < 0 || value > 2 || c->AccessoryState(current_vehicle, value) == 1) return;
  if (!Purchase("Accessories", value, &Vehicles::AccessoryState)) return;
  // The accessory is owned by now, so this takes the owned branch: it shows the part and hides the
  // buy button, and no preview is toggled.
  AccessoriesApply(value);
  SetShown(selectionUI.parts_btn.purchasing_ui.choose_btn, true);
}

// Fits whatever is both owned and marked pressed, so one call can fit several accessories and a
// rim, while unbought previews are passed over.
void VehicleSelection::AccessoriesInstall() {
  Vehicles* c = cat();
  if (!c) return;
  for (std::size_t i = 0; i < parts_prices.size(); ++i) {
    const int n = static_cast<int>(i);
    if (n < 3) {
      if (c->AccessoryState(current_vehicle, n) == 1 &&
          part_shown(selectionUI.parts_btn, n, &ButtonInfo::press_state_action))
        AccessoriesInstall(n);
    } else if (c->WheelState(current_vehicle, n - 3) == 1 &&
               part_shown(selectionUI.wheel_buttons, n - 3, &ButtonInfo::press_state_action)) {
      WheelInstall(n - 3);
    }
  }
}

void VehicleSelection::AccessoriesInstall(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->AccessoryState(current_vehicle, value) != 1) return;
  // Each accessory has its own fitted flag, so fitting one leaves the others on, whereas paint,
  // kit and rims keep one index and go through InstallingUpdate.
  c->CurrentAccessory(current_vehicle, value, 1);
  SetShown(selectionUI.parts_btn.purchasing_ui.choose_btn, false);
  SetShown(selectionUI.parts_btn.purchasing_ui.equiped_status, true);
  show_part(selectionUI.parts_btn, value, &ButtonInfo::installed, true);
}

// ---- close-ups ----

void VehicleSelection::PartsCamTarget(int index) {
  const VehicleInfo* info = cat() ? cat()->Info(current_vehicle) : nullptr;
  if (!info || index < 0 || index >= static_cast<int>(info->parts_camera_view.size())) return;
  if (auto* view = info->parts_camera_view[static_cast<std::size_t>(index)].get()) cam_target = view->position();
  // Stops the earlier zoom first; two would pull the camera toward different views.
  stop_all_routines();
  start_routine(CameraZoom(index));
}

// Runs until stop_all_routines ends it, looking the truck and its view up anew each turn, so it
// follows a change of current_vehicle. A missing view leaves the camera where it is.
eng::Routine VehicleSelection::CameraZoom(int index) {
  for (;;) {
    const VehicleInfo* info = cat() ? cat()->Info(current_vehicle) : nullptr;
    eng::GameObject* view = info && index < static_cast<int>(info->parts_camera_view.size())
                                ? info->parts_camera_view[static_cast<std::size_t>(index)].get()
                                : nullptr;
    if (view) cam_target = view->position();
    co_await eng::wait_seconds(0.01f);
    eng::GameObject* cam = main_camera.get();
    if (cam && view) {
      // A twentieth of the gap per step: from 2 units away it moves 0.1, then 0.095. The rotation
      // closes a tenth of its gap per step.
      cam->set_position(cam->position() + (cam_target - cam->position()) * 0.05f);
      cam->set_rotation(glm::slerp(cam->rotation(), view->rotation(), 0.1f));
    }
  }
}
