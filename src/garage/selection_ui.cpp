/*
 * Holds the widget setters, text and date conversions and cash step that the garage screens call,
 * together with the camera framing and the turntable. The setters do nothing when their reference
 * is empty, so callers pass optional widgets unchecked. The cash step changes money through the
 * data store and touches no widget; refreshing the cash plate is the caller's work. StepBars and
 * DialogueFraming::Update expect a call per frame, and the framing keeps the camera's earlier pose
 * between a card's opening and its closing.
 */
#include "garage/selection_ui.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/data_storage.h"
#include "platform/device/device.h"
#include "garage/store_manager.h"
#include "platform/packages/camera_rig.h"
#include "settings/sound_manager.h"

namespace garage {

void SetShown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
bool IsShown(const eng::ObjectRef& o) {
  auto* p = o.get();
  return p && p->active_self();
}
void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
  if (auto* p = t.get()) p->text = s;
}
std::string CashText(long long amount) { return "$ " + std::to_string(amount); }

// Hours are not wrapped into days: 3725 seconds give "01:02:05" and 360000 give "100:00:00".
std::string Countdown(long long seconds_left) {
  if (seconds_left < 0) seconds_left = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds_left / 3600, seconds_left / 60 % 60, seconds_left % 60);
  return buf;
}

bool UpdateCash(DataStorage& store, int price, ArithmeticOperators op, bool write) {
  if (price < 0) {
    store.world().log().error("Cash: refused a negative amount " + std::to_string(price));
    return false;
  }
  if (op == ArithmeticOperators::Subtract) return write ? store.Pay(price) : store.CanPay(price);
  if (write && op == ArithmeticOperators::Add) store.ChangeCash(price);
  return true;
}

std::string DateText(std::chrono::system_clock::time_point utc) { return std::to_string(eng::encode_local_date(utc)); }

// The number must use up the whole text, so "12x" fails although from_chars reads 12 from it.
bool ReadDate(const std::string& text, std::chrono::system_clock::time_point& utc) {
  std::int64_t encoded = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), encoded);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  return eng::decode_date(encoded, utc);
}

void StepBars(std::vector<VehiclePropertiesUI>& bars, bool texts) {
  for (auto& bar : bars) {
    // A tenth of the remaining gap per call: from 0 toward 50 percent the fill goes 0.05, 0.095
    // and so on, slowing as it nears.
    if (auto* img = bar.fill_bar.get()) img->set_fill(img->fill_amount + (bar.fillbar_limit / 100.0f - img->fill_amount) * 0.1f);
    if (!texts) continue;
    bar.text_counter_limit += (bar.fillbar_limit - bar.text_counter_limit) * 0.1f;
    // Halves go to the even neighbour.
    SetText(bar.property_limit, "+" + std::to_string(static_cast<long long>(std::nearbyint(bar.text_counter_limit))) + "%");
  }
}

void EmptyBars(std::vector<VehiclePropertiesUI>& bars) {
  for (auto& bar : bars)
    if (auto* img = bar.fill_bar.get()) img->set_fill(0.0f);
}

void ClickSound() {
  if (auto* s = SoundManager::instance.get()) s->ButtonClickSound();
}

bool DialogueFraming::StoreUp() {
  StoreManager* s = StoreManager::instance.get();
  return s && (IsShown(s->store_dialogue) || IsShown(s->connection_error));
}

bool DialogueFraming::Update(bool up, eng::GameObject* camera, const eng::GameObject* side_pose) {
  // Acts on a change of `up` alone. With the camera or side pose missing, framed_ keeps its value,
  // so the turn is tried again on the next call.
  if (up == framed_ || !camera || !side_pose) return false;
  framed_ = up;
  auto* rig = camera->get<eng::CameraRig>();
  if (up) {
    position_ = camera->position();
    rotation_ = camera->rotation();
    // Remembered before the rig is switched off, so the way back does not enable an orbit that was
    // already off.
    orbit_on_ = rig && rig->enabled();
    if (rig) rig->set_enabled(false);
    camera->set_position(side_pose->position());
    camera->set_rotation(side_pose->rotation());
    return true;
  }
  camera->set_position(position_);
  camera->set_rotation(rotation_);
  if (rig && orbit_on_) rig->set_enabled(true);
  return false;
}

}  // namespace garage

void Rotate::on_first_run() { start_routine(StartLater()); }

eng::Routine Rotate::StartLater() {
  co_await eng::wait_seconds(kStartDelay);
  rotate = true;
}

void Rotate::on_frame() {
  if (!rotate) return;
  float deg = kDegreesPerSecond * world().delta_time();
  object().set_local_rotation(object().local_rotation() * glm::angleAxis(glm::radians(deg), eng::kUp));
}
