/*
 * Sets up a mode run once, then manages the job spots every frame. The first run places the truck,
 * readies its trailer handler, draws a weather and hands it to the sky and its sounds, then starts
 * the game; a delayed routine later settles the background sound. Without the gameplay hub none of
 * this happens.
 */
#include "gameplay/free_mode_handling.h"

#include <glm/geometric.hpp>

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/vehicle_setting.h"
#include "platform/vehicle/vehicle.h"
#include "settings/sound_manager.h"
#include "settings/weather_ambience.h"
#include "settings/weather_controller.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
// The draw is cast straight to WeatherType, so this must not exceed the number of its values.
constexpr int kWeatherKinds = 8;
}  // namespace

void FreeModeHandling::on_first_run() {
  GamePlayInfo* h = hub();
  if (!h) {
    world().log().error("FreeModeHandling: no gameplay hub, the mode run does not start");
    return;
  }
  if (auto* ui = h->view.get()) ui->JobAndDestinationDisable();

  std::vector<eng::GameObject*> starts;
  // Markers that no longer resolve are dropped here, so `start_index` counts in this shorter list,
  // not in `truck_positions`.
  for (auto& r : truck_positions)
    if (auto* o = r.get()) starts.push_back(o);
  if (starts.empty()) {
    world().log().warning("FreeModeHandling: no truck start markers, the truck stays where the garage left it");
  } else {
    // The upper end is exclusive: three markers give 0, 1 or 2.
    start_index = world().random().range(0, static_cast<int>(starts.size()));
    if (auto* setting = h->vehicle_setting.get())
      setting->VehiclePositions(h->truck.get(), starts[static_cast<std::size_t>(start_index)]);
  }
  if (auto* vc = h->truck_vehicle_controller.get())
    if (auto* th = vc->trailer_handler()) th->initialize(*vc);

  weather = static_cast<WeatherType>(world().random().range(0, kWeatherKinds));
  world().log().info("Free roaming: weather " + std::string(eng::enum_name(weather)));
  // The sky takes it through the hub's weather controller; the weather's sounds follow.
  if (WeatherController* sky = h->weather_maker.get(); sky && sky->is_shown()) {
    sky->WeatherUpdate(weather);
    if (auto* ambience = sky->object().get<WeatherAmbience>()) {
      ambience->weather = weather;
      if (auto* truck = h->truck.get()) ambience->AttachTo(*truck);
    }
  }

  if (auto* ui = h->view.get()) ui->StartGame();
  start_routine(WeatherSoundLater());
}

eng::Routine FreeModeHandling::WeatherSoundLater() {
  co_await eng::wait_seconds(3.0f);
  WeatherSoundCheck();
}

void FreeModeHandling::WeatherSoundCheck() {
  if (!WeatherAmbience::Rainy(weather)) return;
  if (auto* s = SoundManager::instance.get()) s->RemoveGamePlayBackgroundSource();
}

void FreeModeHandling::on_frame() {
  GamePlayInfo* h = hub();
  eng::GameObject* truck = h ? h->truck.get() : nullptr;
  if (!truck) return;
  const bool coupled = h->is_trailer_attach;
  // The spot of the last job waits for the truck to drive off, so that it does not offer again at once.
  eng::GameObject* last = h->free_mode_trailer ? &h->free_mode_trailer->object() : nullptr;
  // Only the last job's spot is held back by distance: at 119 m it stays hidden, at 120 m it shows
  // again. The other spots return as soon as no trailer is coupled, as all do when there is no
  // last job.
  for (auto& r : spots) {
    eng::GameObject* spot = r.get();
    if (!spot) continue;
    // A spot without a drop point never offers (it said so once, when first shown).
    if (auto* setting = spot->get<FreeModeTrailerSetting>(); setting && !setting->parking.get()) continue;
    if (coupled) {
      if (spot->active_self()) spot->set_active(false);
    } else if (!spot->active_self() &&
               (spot != last || glm::distance(spot->position(), truck->position()) >= reoffer_distance)) {
      spot->set_active(true);
    }
  }
}
