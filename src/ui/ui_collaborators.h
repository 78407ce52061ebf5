#pragma once
// The calls the gameplay interface makes into components that come with
// later parts of the game (the fuel refill, free-roaming job spots, the store
// dialogue, the ads plug-in start-up). Each hook calls the real operation as soon as
// it exists (detected at compile time), and until then does what can be done
// with what exists today. Only the interface's own sources include this.
#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/fuel_handling.h"
#include "driving/mobile_input_manager.h"
#include "platform/services/ads.h"
#include "settings/sound_manager.h"
#include "vehicle/vehicle_setting.h"

#if __has_include("core/free_mode_trailer_setting.h")
#include "core/free_mode_trailer_setting.h"
#define LONGHAUL_HAS_FREE_MODE_TRAILER 1
#endif
#if __has_include("garage/store_manager.h")
#include "garage/store_manager.h"
#define LONGHAUL_HAS_STORE_MANAGER 1
#endif
#if __has_include("services/plugins_initialization.h")
#include "services/plugins_initialization.h"
#define LONGHAUL_HAS_PLUGINS_INITIALIZATION 1
#endif

namespace ui_hooks {

// ---- fuel ----

template <class F>
void FuelRefill(F& f) {
  if constexpr (requires { f.FuelRefill(); }) f.FuelRefill();
}

template <class F>
void BarFill(F& f) {
  if constexpr (requires { f.BarFill(); }) f.BarFill();
}

// ---- free-roaming job spot ----

inline void JobActive(GamePlayInfo& hub, int index) {
#ifdef LONGHAUL_HAS_FREE_MODE_TRAILER
  if (auto* t = hub.free_mode_trailer.get()) t->JobActive(index);
#else
  // Until then, through its button-bound operations.
  if (auto* c = eng::detail::resolve_component(hub.free_mode_trailer.id().index, hub.free_mode_trailer.id().gen))
    c->invoke("JobActive", std::to_string(index));
#endif
}

inline void PointerAnimation(GamePlayInfo& hub, bool value) {
#ifdef LONGHAUL_HAS_FREE_MODE_TRAILER
  if (auto* t = hub.free_mode_trailer.get()) t->PointerAnimation(value);
#else
  if (auto* c = eng::detail::resolve_component(hub.free_mode_trailer.id().index, hub.free_mode_trailer.id().gen))
    c->invoke("PointerAnimation", value ? "true" : "false");
#endif
}

// ---- platform services ----

// The store dialogue's connection-error panel.
inline void ShowConnectionError(eng::World& world) {
#ifdef LONGHAUL_HAS_STORE_MANAGER
  if (auto* s = StoreManager::instance.get())
    if (auto* panel = s->connection_error.get()) panel->set_active(true);
#endif
  world.trace().write("connection_error", "\"shown\":true");
}

// The ads plug-ins reported a successful start.
inline bool PluginsInitialized(eng::World& world) {
#ifdef LONGHAUL_HAS_PLUGINS_INITIALIZATION
  if (PluginsInitialization::isPluginInitialized) return true;
#endif
  return world.service<eng::AdsService>().initialized();
}

// The shared "reward granted" flag of the rewarded-video protocol.
inline bool IsRewarded(eng::World& world) {
#ifdef LONGHAUL_HAS_PLUGINS_INITIALIZATION
  return PluginsInitialization::isRewarded;
#else
  return world.service<eng::AdsService>().reward_claimed();
#endif
}

inline void SetRewarded(eng::World& world, bool v) {
#ifdef LONGHAUL_HAS_PLUGINS_INITIALIZATION
  PluginsInitialization::isRewarded = v;
#endif
  world.service<eng::AdsService>().set_reward_claimed(v);
}

}  // namespace ui_hooks
