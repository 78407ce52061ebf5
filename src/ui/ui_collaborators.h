#pragma once
// The calls the gameplay interface makes into components that other
// developers are still writing. Each hook calls the real operation as soon as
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
#if __has_include("navigation/shortest_path_handling.h")
#include "navigation/shortest_path_handling.h"
#define LONGHAUL_HAS_SHORTEST_PATH 1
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

// ---- sound manager ----

template <class S>
void ResetSounds(S& s) {
  if constexpr (requires { s.ResetSounds(); }) {
    s.ResetSounds();
  } else {
    s.MuteMusic(false);
    s.MuteSound(false);
  }
}

// The brake effect (the sound manager's source for brakes and collisions).
template <class S>
void Brake(S& s) {
  if constexpr (requires { s.Brake(); }) s.Brake();
}

template <class S>
void MusicVolume(S& s, float v) {
  if constexpr (requires { s.MusicVolume(v); }) {
    s.MusicVolume(v);
  } else {
    s.Music(v);
  }
}

// The sound slider: the stored volume, and the effect sources at a third of it.
template <class S>
void SoundVolume(S& s, float v) {
  s.Sound(v);
  if constexpr (requires { s.UpdateVolume(s.sound_source, v / 3.0f); }) s.UpdateVolume(s.sound_source, v / 3.0f);
}

// ---- fuel ----

template <class F>
void FuelRefill(F& f) {
  if constexpr (requires { f.FuelRefill(); }) f.FuelRefill();
}

template <class F>
void BarFill(F& f) {
  if constexpr (requires { f.BarFill(); }) f.BarFill();
}

// ---- truck set-up and touch controls ----

template <class V>
void Wiper(V& v) {
  if constexpr (requires { v.Wiper(); }) {
    v.Wiper();
  } else {
    v.wiper_on = !v.wiper_on;
  }
}

template <class V>
void MapTargetActive(V& v) {
  if constexpr (requires { v.MapTargetActive(); }) v.MapTargetActive();
}

template <class V>
void EnableExhaustParticles(V& v) {
  if constexpr (requires { v.EnableExhaustParticles(); }) v.EnableExhaustParticles();
}

template <class M>
void TrailerDetach(M& m) {
  if constexpr (requires { m.TrailerDetach(); }) m.TrailerDetach();
}

// The truck's speed in the vehicle controller's unit; 0 until the vehicle
// package's controller can be read.
template <class H>
float TruckSpeed(H& hub) {
  if constexpr (requires { hub.truck_vehicle_controller->Speed(); }) {
    auto* c = hub.truck_vehicle_controller.get();
    return c ? static_cast<float>(c->Speed()) : 0.0f;
  } else if constexpr (requires { hub.truck_vehicle_controller->speed(); }) {
    auto* c = hub.truck_vehicle_controller.get();
    return c ? static_cast<float>(c->speed()) : 0.0f;
  } else {
    return 0.0f;
  }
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

// ---- route finder ----

// Sets the route target (null: none) and draws or clears the full-screen map's route.
template <class H>
void SetRouteTarget(H& hub, eng::GameObject* target, bool draw) {
#ifdef LONGHAUL_HAS_SHORTEST_PATH
  if (auto* sp = hub.shortest_path.get()) {
    sp->target = target;
    if constexpr (requires { sp->FullScreenMapPath(draw); }) sp->FullScreenMapPath(draw);
  }
#else
  (void)hub;
  (void)target;
  (void)draw;
#endif
}

template <class H>
eng::GameObject* RouteTarget(H& hub) {
#ifdef LONGHAUL_HAS_SHORTEST_PATH
  if (auto* sp = hub.shortest_path.get()) {
    eng::ObjectRef t = sp->target;
    return t.get();
  }
#else
  (void)hub;
#endif
  return nullptr;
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
