#pragma once
// Calls the truck set-up makes into components other developers are still
// writing. Each hook calls the real operation as soon as it exists (detected
// at compile time) and does nothing until then. Only the set-up includes this.
#include "cameras/camera_control.h"
#include "core/game_play_info.h"
#include "core/level_designing.h"

#if __has_include("core/target_distance.h")
#include "core/target_distance.h"
#define LONGHAUL_HAS_TARGET_DISTANCE 1
#endif
#if __has_include("core/free_mode_handling.h")
#include "core/free_mode_handling.h"
#define LONGHAUL_HAS_FREE_MODE_HANDLING 1
#endif

namespace vehicle_hooks {

template <class C>
void SetCamera(C& c) {
  if constexpr (requires { c.SetCamera(); }) c.SetCamera();
}
template <class C>
void SetTrailerCamera(C& c) {
  if constexpr (requires { c.SetTrailerCamera(); }) c.SetTrailerCamera();
}
template <class C>
void SetTruckCamera(C& c) {
  if constexpr (requires { c.SetTruckCamera(); }) c.SetTruckCamera();
}

// Returns false while the catalogue cannot activate a level yet.
template <class L>
bool ActiveLevel(L& l) {
  if constexpr (requires { l.ActiveLevel(); }) {
    l.ActiveLevel();
    return true;
  } else {
    return false;
  }
}
template <class L>
void ActiveDropPointParking(L& l) {
  if constexpr (requires { l.ActiveDropPointParking(); }) l.ActiveDropPointParking();
}

// The free-roaming handler on or off.
inline void EnableFreeMode(GamePlayInfo& hub, bool on) {
  if (auto* c = eng::detail::resolve_component(hub.free_mode.id().index, hub.free_mode.id().gen)) c->set_enabled(on);
}

inline void AddTargetDistance(GamePlayInfo& hub, eng::GameObject& truck) {
#ifdef LONGHAUL_HAS_TARGET_DISTANCE
  hub.target_distance = truck.add<TargetDistance>();
#else
  (void)hub;
  (void)truck;
#endif
}

}  // namespace vehicle_hooks
