/*
 * Turns finger movement into a head turn inside the cab. Each frame on_frame goes through the
 * touches twice, first for presses and lifts, which set `drag` and switch the right mirror, then
 * for movement, which it hands to Look. Look smooths that movement, adds it to the angles in
 * mouseLook and rebuilds both rotations from them, so mouseLook and not the objects' rotation is
 * the lasting state.
 */
#include "cameras/camera_cabin.h"

#include <algorithm>

#include "core/data_storage.h"
#include "platform/backend/sdl/input.h"
#include "platform/render/components.h"
#include "vehicle/vehicles.h"

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr float kReturn = 0.1f;  // of the remaining angle per frame, once the finger lifts
}  // namespace

void CameraCabin::on_frame() {
  eng::Input& in = eng::Input::instance();
  for (const eng::Touch& t : in.touches()) {
    if (t.phase == eng::TouchPhase::Began) {
      drag = true;
      RightCamera(true);
    } else if (t.phase == eng::TouchPhase::Ended) {
      drag = false;
      RightCamera(false);
    }
  }
  // "Mouse X" / "Mouse Y" as the look-around area carries them: a finger on
  // the wheel, a pedal or a button steers or drives, it does not look round.
  float k = in.screen_size().x > 0 ? 0.1f * 1280.0f / in.screen_size().x : 0.1f;
  // Stays zero when no finger qualifies; Look still has to run then, to let the smoothing die away
  // and the view ease back.
  eng::Vec2 d{0.0f};
  for (const eng::Touch& t : in.touches())
    if (!t.over_ui && t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Canceled) {
      // Scaled by screen width: 64 pixels on a 1280 wide screen and 128 on a 2560 wide one both
      // give 6.4. The first qualifying finger wins, so two do not add up.
      d = t.delta * k;
      break;
    }
  Look(d.x, d.y);
}

void CameraCabin::Look(float dx, float dy) {
  eng::Camera* main = eng::Camera::main(world());
  if (!main) {
    // Once, not every frame.
    if (!warned_) world().log().info("please add a camera to the scene with tag 'MainCamera' ");
    warned_ = true;
    return;
  }
  float s = sensiticity * smoothing;
  float t = smoothing != 0.0f ? 1.0f / smoothing : 1.0f;
  smoothV.x = Lerp(smoothV.x, dx * s, t);
  smoothV.y = Lerp(smoothV.y, dy * s, t);
  mouseLook += smoothV;
  if (drag) {
    // The clamped value is stored, so dragging past a limit builds up no excess to undo before the
    // view turns back.
    mouseLook.y = std::clamp(mouseLook.y, minY, maxY);
    mouseLook.x = std::clamp(mouseLook.x, minX, maxX);
  } else {
    DataStorage* d = DataStorage::instance.get();
    float rest_x = d && d->Mirror() ? stableX_mirror : stableX;
    mouseLook.y = Lerp(mouseLook.y, stableY, kReturn);
    mouseLook.x = Lerp(mouseLook.x, rest_x, kReturn);
  }
  object().set_local_rotation(glm::angleAxis(glm::radians(-mouseLook.y), eng::Vec3(1, 0, 0)));
  if (eng::GameObject* pivot = object().parent())
    pivot->set_local_rotation(glm::angleAxis(glm::radians(mouseLook.x), eng::Vec3(0, 1, 0)));
  // Copied after both rotations are set, so the pose includes the pivot's yaw. Nothing needs
  // copying when this object is the main camera itself.
  eng::GameObject& cam = main->object();
  if (&cam != &object()) {
    cam.set_position(object().position());
    cam.set_rotation(object().rotation());
  }
}

void CameraCabin::RightCamera(bool value) {
  DataStorage* d = DataStorage::instance.get();
  if (d && d->QualitySettingIndex() > 1)
    if (Vehicles* v = Vehicles::instance.get())
      if (const VehicleInfo* info = v->Info(v->CurrentVehicle()))
        if (eng::GameObject* mirror = info->side_mirrors_right.get()) mirror->set_active(value);
  world().log().info(std::string("right mirror ") + (value ? "True" : "False"));
}
