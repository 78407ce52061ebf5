#pragma once
// The truck-rent screen: every truck of the catalogue on the turntable, rent
// packages paid in cash, and the rent period counted in real time from the
// moment of renting. Only this screen compares it with the clock, for the
// truck on display; a rented truck wears paint 1 and rim set 1 here.
#include <chrono>
#include <string>
#include <vector>

#include "core/ui_types.h"
#include "garage/selection_ui.h"
#include "platform/scene/world.h"

class RewardedVideoHandling;

// The rent screen's buttons beside the truck.
ENG_ENUM(TruckRentCommand, Back, Select, Store)

class TruckRentHandling : public eng::Component {
  ENG_COMPONENT(TruckRentHandling)
  ENG_OPERATIONS(TruckRentHandling)
 public:
  static constexpr int kFreeCash = 1000;
  static constexpr int kVideoPlacement = 3;

  std::vector<eng::ObjectRef> vehicle_positions;
  SelectionUI selectionUI;
  eng::ObjectRef rotate_wheel;
  eng::ObjectRef camera_position;
  eng::ObjectRef rent_btn;
  eng::ObjectRef timer;
  // A truck the player owns is not offered: browsing passes it by. The note is
  // shown in place of the rent button when every truck is owned.
  eng::ObjectRef owned_note;
  eng::Ref<eng::ui::Text> rent_time;
  eng::ObjectRef rent_package;  // the package dialogue
  std::vector<RentPackageUI> rent_package_ui;
  eng::ObjectRef particles;
  RewardedVideo rewarded = RewardedVideo::FreeCash;
  int current_vehicle = 0;
  std::chrono::system_clock::time_point prev_time{}, current_time{};
  std::chrono::system_clock::duration difference{};
  eng::ObjectRef main_camera;
  eng::ObjectRef dialogue_camera_position;  // the truck framed beside a card

  void on_shown() override;
  void on_hidden() override;
  void on_first_run() override;
  void on_frame() override;

  bool UpdateTotalEarning(int price, ArithmeticOperators operators, bool update_cash);
  void VehicleChange(int index);
  void IndexChange(int value);
  // The first truck from `from` on, `step` (+1 or -1) at a time and wrapping, that
  // the player does not own; -1 when they own them all.
  int Rentable(int from, int step) const;
  void UpdateAllInfo();
  void VehicleInfoUpdate();
  void VehicleEngineProperties(int temp);
  void RotatingWheel(bool value);
  void RentDialogue(bool value);
  void RentPackageUpdate();
  void Select(int index);
  void TimeCalculate();
  void RentTimeOut();
  void ControlHandlig(TruckRentCommand command);
  void FreeCash();

 private:
  garage::DialogueFraming framing_;
  void CameraSetting();
  void VideoComplete();
  eng::Ref<RewardedVideoHandling> videos;  // the protocol on this object; grants FreeCash
};
