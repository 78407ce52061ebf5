#pragma once
// The widget records of the garage and the rent screen, and the helpers both
// screens share: the cash text, the countdown text, stored dates.
#include <chrono>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"
#include "vehicle/vehicles.h"

class DataStorage;

ENG_ENUM(ArithmeticOperators, Add, Subtract, None)

// One engine bar.
struct VehiclePropertiesUI {
  Properties property_name = Properties::Speed;
  eng::Ref<eng::ui::Image> fill_bar;
  eng::Ref<eng::ui::Text> property_limit;
  float fillbar_limit = 0.0f;       // target, percent
  float text_counter_limit = 0.0f;  // number shown, moving toward the target
};

struct ButtonInfo {
  eng::ObjectRef btn;
  eng::ObjectRef press_state_action;  // pressed / previewed
  eng::ObjectRef installed;           // fitted
};

struct PurchasingUI {
  eng::ObjectRef buy_btn;
  eng::Ref<eng::ui::Text> price;
  eng::ObjectRef choose_btn;
  eng::ObjectRef equiped_status;
};

struct ButtonsPack {
  std::vector<ButtonInfo> buttons_info;
  PurchasingUI purchasing_ui;
};

struct SelectionUI {
  eng::Ref<eng::ui::Text> total_earning;
  eng::Ref<eng::ui::Text> vehicle_price;
  eng::Ref<eng::ui::Text> vehicle_name;
  std::vector<VehiclePropertiesUI> propertiesUI;
  std::vector<VehiclePropertiesUI> engine_upgrades_properties;
  eng::ObjectRef vehicle_lock;
  eng::ObjectRef buy_button;
  std::vector<eng::ObjectRef> options;  // tab panels; the last one is shown with every tab but 0
  ButtonsPack customization_buttons, engine_buttons, parts_btn, wheel_buttons;
  eng::ObjectRef next_btn;
  eng::ObjectRef item_buy_state;
};

// A rent package row.
struct RentPackageUI {
  eng::Ref<eng::ui::Text> time;
  eng::Ref<eng::ui::Text> price;
  eng::Ref<eng::ui::Button> select;
};

namespace garage {

void SetShown(const eng::ObjectRef& o, bool v);
bool IsShown(const eng::ObjectRef& o);
void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& s);
std::string CashText(long long amount);  // "$ 1500"
// Hours, minutes and seconds of `seconds_left` (never below zero) as "HH:MM:SS".
std::string Countdown(long long seconds_left);

// The screens' cash step: `price` added to the cash, paid out of it, or (None)
// only shown. False, with nothing written, for a price the cash does not cover
// or a negative one (logged as an error). With `write` false it only checks.
// Payments go through the store's Pay, additions through its ChangeCash.
bool UpdateCash(DataStorage& store, int price, ArithmeticOperators op, bool write);

// Stored dates: the decimal text of the device's 64-bit local-date value.
std::string DateText(std::chrono::system_clock::time_point utc);
// False when `text` is not such a date.
bool ReadDate(const std::string& text, std::chrono::system_clock::time_point& utc);

// Moves each bar toward its target by the factor 0.1; with `texts`, also its
// number and the "+35%" text.
void StepBars(std::vector<VehiclePropertiesUI>& bars, bool texts);
void EmptyBars(std::vector<VehiclePropertiesUI>& bars);

void ClickSound();

// How far right of the screen's middle a showroom's cards stand (reference units), the truck
// framed on the left.
inline constexpr float kCardBeside = 200.0f;

// While a card is up over a showroom, the camera turns to frame the truck beside it (the
// showrooms' cards stand to the right); once the card is gone it goes back to where it was,
// the player's orbit with it.
class DialogueFraming {
 public:
  // Every frame: `up` is whether a card is up now. True on the frame the camera turns to the side.
  bool Update(bool up, eng::GameObject* camera, const eng::GameObject* side_pose);
  // Whether the store or the no-network card is up (the app-wide ones), besides the screen's own.
  static bool StoreUp();
  bool framed() const { return framed_; }

 private:
  bool framed_ = false;
  eng::Vec3 position_{0.0f};
  eng::Quat rotation_{1, 0, 0, 0};
  bool orbit_on_ = false;
};

}  // namespace garage

// The turntable: turns its object about its own up axis, 20 degrees a second,
// from 4 seconds after it first runs, while enabled.
class Rotate : public eng::Component {
  ENG_COMPONENT(Rotate)
 public:
  static constexpr float kDegreesPerSecond = 20.0f;
  static constexpr float kStartDelay = 4.0f;
  bool rotate = false;
  void on_first_run() override;
  void on_frame() override;

 private:
  eng::Routine StartLater();
};
