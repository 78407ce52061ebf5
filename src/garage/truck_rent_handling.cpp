/*
 * Lets the player browse trucks, rent the one on show and watch its time run down. VehicleChange
 * is the way to a new truck: it sets current_vehicle, which the later steps read, then the bar
 * targets, the look, the buttons and the camera. Select pays and stores the start and the hours,
 * and TimeCalculate turns them into prev_time and difference. While the timer is shown, on_frame
 * compares difference with the stored hours and calls RentTimeOut at the end.
 */
#include "garage/truck_rent_handling.h"

#include "core/data_storage.h"
#include "garage/store_manager.h"
#include "garage/vehicle_selection.h"
#include "platform/services/ads.h"
#include "services/rewarded_video_handling.h"
#include "settings/sound_manager.h"
#include "vehicle/vehicles.h"

using garage::CashText;
using garage::SetShown;
using garage::SetText;

namespace {
Vehicles* cat() { return Vehicles::instance.get(); }
constexpr int kRentPaint = 1;
constexpr int kRentRims = 1;
}  // namespace

void TruckRentHandling::on_shown() {
  if (videos) return;
  eng::Ref<TruckRentHandling> self(this);
  videos = garage::Videos(
      *this, kVideoPlacement, RewardedVideo::FreeCash,
      [self] {
        if (auto* r = self.get()) r->VideoComplete();
      },
      [self] {
        if (auto* r = self.get()) {
          r->UpdateTotalEarning(kFreeCash, ArithmeticOperators::Add, true);
          // More cash may make further packages affordable, so the open dialogue re-checks its
          // rows.
          if (garage::IsShown(r->rent_package)) r->RentPackageUpdate();
        }
      });
}

void TruckRentHandling::on_hidden() {}

void TruckRentHandling::on_first_run() {
  UpdateTotalEarning(0, ArithmeticOperators::None, false);
  SetShown(rent_package, false);
  if (auto* c = cat()) {
    // Begins at the catalogue's current truck and moves forward past owned ones. When all are
    // owned, the current one is shown with the owned note.
    const int first = Rentable(c->CurrentVehicle(), 1);
    VehicleChange(first >= 0 ? first : c->CurrentVehicle());
  }
  if (auto* s = SoundManager::instance.get()) s->BackGroundMusicChange(2);
  if (auto* c = cat()) c->SetTextureColor(0.5f);
}

bool TruckRentHandling::UpdateTotalEarning(int price, ArithmeticOperators operators, bool update_cash) {
  DataStorage* d = DataStorage::instance.get();
  if (!d) return false;
  if (!garage::UpdateCash(*d, price, operators, update_cash)) return false;
  // The plate is rewritten after a mere check too, since None and `update_cash` false also get
  // here.
  SetText(selectionUI.total_earning, CashText(d->Cash()));
  return true;
}

void TruckRentHandling::VehicleChange(int index) {
  Vehicles* c = cat();
  if (!c || !c->Info(index)) return;
  SetShown(particles, false);
  c->VehicleStatus(false, index, true);
  SetShown(particles, true);
  if (index < static_cast<int>(vehicle_positions.size()))
    if (auto* spot = vehicle_positions[static_cast<std::size_t>(index)].get())
      if (auto* truck = c->Info(index)->vehicle.get()) truck->set_position(spot->position());
  // Set before the bar targets and the info below, which are looked up by it.
  current_vehicle = index;
  VehicleEngineProperties(c->CurrentEngine(index));
  UpdateAllInfo();
  CameraSetting();
  // The fills start from zero and StepBars grows them to the new targets; the counted numbers go
  // on from their old values.
  garage::EmptyBars(selectionUI.propertiesUI);
}

int TruckRentHandling::Rentable(int from, int step) const {
  Vehicles* c = cat();
  if (!c || c->vehicleInfos.empty()) return -1;
  const int n = static_cast<int>(c->vehicleInfos.size());
  // C++ keeps the sign of the remainder, so n is added before the second one: with 5 trucks, -1
  // becomes 4.
  int v = ((from % n) + n) % n;
  for (int i = 0; i < n; ++i, v = ((v + step) % n + n) % n)
    if (c->VehicleState(v) != 1) return v;
  return -1;
}

void TruckRentHandling::IndexChange(int value) {
  garage::ClickSound();
  Vehicles* c = cat();
  if (!c || c->vehicleInfos.empty()) return;
  const int step = value < 0 ? -1 : 1;
  // The search starts at the neighbour but may come round to the truck on show when no other is
  // left to rent.
  const int next = Rentable(current_vehicle + step, step);
  if (next >= 0) VehicleChange(next);
}

void TruckRentHandling::UpdateAllInfo() {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info) return;
  SetText(selectionUI.vehicle_name, info->vehicle_name);
  c->TextureApply(current_vehicle, kRentPaint);
  c->WheelApply(current_vehicle, kRentRims);
  VehicleInfoUpdate();
}

void TruckRentHandling::VehicleInfoUpdate() {
  Vehicles* c = cat();
  if (!c) return;
  const bool rented = c->VehicleRentState(current_vehicle) == 1;
  const bool owned = c->VehicleState(current_vehicle) == 1;
  // A running rent makes this truck the catalogue's current one, and the times are worked out
  // before the timer is shown, because on_frame relies on them. This happens for an owned truck
  // too, though its timer stays hidden.
  if (rented) {
    c->CurrentVehicle(current_vehicle);
    TimeCalculate();
  }
  SetShown(rent_btn, !rented && !owned);
  SetShown(owned_note, owned);
  SetShown(timer, rented && !owned);
  SetShown(selectionUI.next_btn, rented && !owned);
}

void TruckRentHandling::VehicleEngineProperties(int temp) {
  Vehicles* c = cat();
  const Engine* record = c ? c->EngineRecord(current_vehicle, temp) : nullptr;
  // Only an owned kit moves the targets; otherwise they stay as they were.
  if (!record || c->EngineState(current_vehicle, temp) != 1) return;
  for (std::size_t j = 0; j < record->property.size() && j < selectionUI.propertiesUI.size(); ++j)
    selectionUI.propertiesUI[j].fillbar_limit = static_cast<float>(record->property[j].limit);
}

void TruckRentHandling::CameraSetting() {
  eng::GameObject* cam = main_camera.get();
  eng::GameObject* pose = camera_position.get();
  if (cam && pose) {
    cam->set_position(pose->position());
    cam->set_rotation(pose->rotation());
  }
  RotatingWheel(true);
}

void TruckRentHandling::RotatingWheel(bool value) {
  eng::GameObject* table = rotate_wheel.get();
  if (!table) return;
  if (auto* r = table->get<Rotate>()) r->set_enabled(value);
  // Stopping also turns the table to a fixed angle, so the truck faces one way while the package
  // dialogue is open.
  if (!value) table->set_local_euler({0.0f, 210.0f, 0.0f});
}

void TruckRentHandling::RentDialogue(bool value) {
  SetShown(rent_package, value);
  world().trace().write("dialogue", std::string("\"name\":\"RentPackage\",\"shown\":") + (value ? "true" : "false"));
  RotatingWheel(!value);
  if (value) RentPackageUpdate();
}

void TruckRentHandling::RentPackageUpdate() {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info) return;
  for (std::size_t i = 0; i < rent_package_ui.size(); ++i) {
    RentPackageUI& row = rent_package_ui[i];
    // Rows beyond the truck's packages are blanked and disabled. The others are enabled when the
    // cash covers the price, asked with `update_cash` false so that nothing is paid.
    const bool has = i < info->rent_packages.size();
    const RentPackageInfo pkg = has ? info->rent_packages[i] : RentPackageInfo{};
    SetText(row.time, has ? pkg.time : "");
    SetText(row.price, has ? CashText(pkg.price) : "");
    if (auto* b = row.select.get()) b->interactable = has && UpdateTotalEarning(pkg.price, ArithmeticOperators::Subtract, false);
  }
}

void TruckRentHandling::Select(int index) {
  Vehicles* c = cat();
  const VehicleInfo* info = c ? c->Info(current_vehicle) : nullptr;
  if (!info || index < 0 || index >= static_cast<int>(info->rent_packages.size())) return;
  if (c->VehicleRentState(current_vehicle) == 1) return;  // already running: nothing to pay for
  const RentPackageInfo& pkg = info->rent_packages[static_cast<std::size_t>(index)];
  // Refused before paying, since a rent of no hours would be over at once.
  if (pkg.time_in_hours <= 0) {
    world().log().error("Rent: package " + std::to_string(index) + " of " + info->vehicle_name + " has no hours");
    return;
  }
  {
    eng::PrefTransaction rent(world().prefs());  // the cash and the whole rent period, together
    // Leaving here or on a failed commit skips the widget changes below, so the screen shows a
    // rent as running only once it is stored.
    if (!UpdateTotalEarning(pkg.price, ArithmeticOperators::Subtract, true)) return;
    c->VehicleRentState(current_vehicle, 1);
    c->VehicleRentDate(current_vehicle, garage::DateText(world().device().utc_now()));
    c->VehicleCurrentRentHours(current_vehicle, pkg.time_in_hours);
    if (!rent.commit()) return;
  }
  SetShown(rent_package, false);
  RotatingWheel(true);
  SetShown(rent_btn, false);
  world().log().info("Rent: " + info->vehicle_name + " for " + pkg.time);
  SetShown(selectionUI.next_btn, true);
  c->CurrentVehicle(current_vehicle);
  SetShown(timer, true);
  // Replaces the times of an earlier truck before on_frame next tests them.
  TimeCalculate();
}

void TruckRentHandling::TimeCalculate() {
  Vehicles* c = cat();
  if (!c) return;
  current_time = world().device().utc_now();
  if (!garage::ReadDate(c->VehicleRentDate(current_vehicle), prev_time)) {
    // A start that does not decode cannot be trusted: the rent is over.
    world().log().warning("Rent: the start of truck " + std::to_string(current_vehicle) + "'s rent is not a date");
    // Puts the start exactly the rented hours back: for 12 hours the difference is 12 hours, which
    // on_frame's >= test takes as ended.
    prev_time = current_time - std::chrono::hours(c->VehicleCurrentRentHours(current_vehicle));
  }
  difference = current_time - prev_time;
}

void TruckRentHandling::on_frame() {
  garage::StepBars(selectionUI.propertiesUI, true);
  // A card over the showroom: the truck stays in view beside it.
  framing_.Update(garage::IsShown(rent_package) || garage::DialogueFraming::StoreUp(), main_camera.get(),
                  dialogue_camera_position.get());
  if (!garage::IsShown(timer)) return;
  Vehicles* c = cat();
  if (!c) return;
  using namespace std::chrono;
  const long long hours = c->VehicleCurrentRentHours(current_vehicle);
  // A clock set back before the start cannot prove the rent is running: it ends,
  // so no clock change ever makes a rent endless.
  if (difference < system_clock::duration::zero()) {
    world().log().warning("Rent: the clock is before the start of the rent");
    RentTimeOut();
    return;
  }
  // Tests, in fractional hours, the difference left by TimeCalculate or the previous frame; the
  // fresh one below is tested next frame.
  if (duration_cast<duration<double, std::ratio<3600>>>(difference).count() >= static_cast<double>(hours)) {
    RentTimeOut();
    return;
  }
  current_time = world().device().utc_now();
  difference = current_time - prev_time;
  // For 2 hours with 3725 seconds gone, 7200 - 3725 leaves 3475, shown as "00:57:55".
  SetText(rent_time, garage::Countdown(hours * 3600 - duration_cast<seconds>(difference).count()));
}

void TruckRentHandling::RentTimeOut() {
  if (auto* c = cat()) c->VehicleRentState(current_vehicle, 0);
  world().log().info("Rent: the rent of truck " + std::to_string(current_vehicle) + " is over");
  // Hiding the timer also stops on_frame's countdown, so the time-out is not repeated on the next
  // frame.
  SetShown(timer, false);
  SetShown(rent_btn, true);
  SetShown(selectionUI.next_btn, false);
}

void TruckRentHandling::ControlHandlig(TruckRentCommand command) {
  // Scenes are reached relative to the active one: from index 6, Back loads 2 and Select loads 7,
  // so the scene order matters.
  const int here = world().active_scene();
  switch (command) {
    case TruckRentCommand::Back:
      world().load_scene(here - 4);
      break;
    case TruckRentCommand::Select:
      ApplyPlayerQuality(world());
      world().load_scene(here + 1);
      break;
    case TruckRentCommand::Store:
      garage::ClickSound();
      if (auto* s = StoreManager::instance.get()) s->StoreDialogueBeside(garage::kCardBeside);
      break;
  }
}

void TruckRentHandling::FreeCash() {
  garage::ClickSound();
  // Marked before Show, because VideoComplete ignores a completion without this mark.
  rewarded = RewardedVideo::FreeCash;
  if (auto* v = videos.get()) v->Show();
}

void TruckRentHandling::VideoComplete() {
  if (rewarded != RewardedVideo::FreeCash) return;
  // Cleared after a successful grant, so a second completion pays nothing until the next FreeCash.
  if (auto* v = videos.get(); v && v->Grant(rewarded)) rewarded = RewardedVideo::None;
}

eng::OperationTable TruckRentHandling::describe_operations() {
  using T = TruckRentHandling;
  return eng::OperationTable()
      .add("ControlHandlig", &T::ControlHandlig)
      .add("IndexChange", &T::IndexChange)
      .range(-1, 1)
      .add("RentDialogue", &T::RentDialogue)
      .add("Select", &T::Select)
      .range(0, 16)
      .add("FreeCash", &T::FreeCash);
}
