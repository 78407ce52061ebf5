#pragma once
// The garage, on the object "EventHandling": the trucks one at a time on the
// turntable, their name, price and engine bars, buying with cash, choosing
// the truck to drive, and the customisation tabs (paint, engine kits, rim
// sets and accessories with one parts basket). Every purchase writes the
// cash and what it buys in one store transaction.
#include <string>
#include <vector>

#include "core/ui_types.h"
#include "garage/selection_ui.h"
#include "platform/scene/world.h"

class Vehicles;

class RewardedVideoHandling;

// The garage's buttons beside the truck and its tabs.
ENG_ENUM(GarageCommand, Back, Select, NotEnoughCash, Store)

class VehicleSelection : public eng::Component {
  ENG_COMPONENT(VehicleSelection)
  ENG_OPERATIONS(VehicleSelection)
 public:
  static constexpr int kFreeCash = 1000;
  static constexpr int kVideoPlacement = 3;
  // The close-ups, by their place in a truck's parts_camera_view.
  static constexpr int kPaintView = 0, kWheelView = 1, kPartsView = 2;

  std::vector<eng::ObjectRef> vehicle_positions;
  SelectionUI selectionUI;
  int current_vehicle = 0;
  eng::ObjectRef cash_dialogue;  // the not-enough-cash dialogue
  eng::ObjectRef camera_position;
  eng::ObjectRef rotate_wheel;   // carries a Rotate
  eng::ObjectRef particles;
  bool accessories_values[3] = {false, false, false};
  int recent_index = -1;
  RewardedVideo rewarded = RewardedVideo::FreeCash;
  int recent_option = 0;
  int current_asset_index = 0;
  std::vector<int> parts_prices = std::vector<int>(6, 0);
  int total_parts_price = 0;
  int recent_wheel = -1;
  eng::Vec3 cam_target{0.0f};
  // The garage camera's glide (a CameraAnim, called by name): "StartViewAnim" to a truck's view.
  eng::Ref<eng::Component> camera_glide;
  eng::ObjectRef main_camera;
  eng::ObjectRef dialogue_camera_position;  // the truck framed beside a card

  void on_shown() override;
  void on_hidden() override;
  void on_first_run() override;
  void on_frame() override;

  // Truck browsing and buying.
  void IndexChange(int value);
  void BuyVehicle();
  void ControlsHandling(GarageCommand command);
  void FreeCash();
  bool UpdateTotalEarning(int price, ArithmeticOperators operators);
  void VehicleEngineProperties(int temp);
  void UpdateAllInfo();
  void VehicleInfoUpdate();
  void VehicleChange(int index);
  void CameraSetting();
  void RotatingWheel(bool value);
  // A truck just bought is presented: the turntable stands and the camera glides to it.
  void PresentTruck();

  // Customisation tabs.
  void OptionsSelect(int index);
  void TextureSelect(int value);
  void TextureApply(int value);
  void TextureBuy();
  void TextureBuy(int value);
  void TextureInstall();
  void TextureInstall(int value);
  void EngineSelect(int value);
  void EngineBuy();
  void EngineBuy(int value);
  void EngineInstall();
  void EngineInstall(int value);
  void WheelSelect(int value);
  void WheelBuy(int value);
  void WheelInstall(int value);
  void AccessoriesButtonInfoSet();
  void AccessoriesApply(int value);
  void AccessoriesBuy();
  void AccessoriesBuy(int value);
  void AccessoriesInstall();
  void AccessoriesInstall(int value);
  void PartsCamTarget(int index);
  void ButtonUnpressed(ButtonsPack& pack);
  void UpdatePartsPrices();
  // The parts basket of the truck on display, empty (another truck's basket never carries over).
  void EmptyBasket();

 private:
  garage::DialogueFraming framing_;
  void WatchVideo();
  void VideoComplete();
  void ShowCashDialogue(bool v);
  void RecentChangesReset(int value);
  void ButtonSetting(int index);
  void BtnPress(ButtonsPack& pack, int options, const char* class_name, int value, const char* pref_name);
  int OptionPrice(const char* pref_name, int value) const;
  // Debits the option's price and marks it owned in one transaction; false
  // (nothing changed) when the truck is not the player's or the cash is short.
  bool Purchase(const char* pref_name, int value, void (Vehicles::*own)(int, int, int));
  void PurchasingUpdate(ButtonsPack& pack);
  void InstallingUpdate(ButtonsPack& pack, const char* pref_name, int value);
  void TakeRimOutOfBasket(int rim);
  bool Owned() const;
  eng::Routine CameraZoom(int index);
  eng::Ref<RewardedVideoHandling> videos;  // the protocol on this object; grants FreeCash
};

// Applies the player's graphics quality before the gameplay loads (the menus draw at 3).
void ApplyPlayerQuality(eng::World& world);
