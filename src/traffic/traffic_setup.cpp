/*
 * Gives the truck its rule check, the spawner its amount and the run its weather once, then keeps
 * the obstacle list in step with the hub.
 */
#include "traffic/traffic_setup.h"

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "traffic/signals_and_turn_rules.h"
#include "settings/weather_controller.h"

void TrafficSetup::on_first_run() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::GameObject* truck = hub ? hub->truck.get() : nullptr;
  if (truck && !truck->get<SignalsAndTurnRules>()) truck->add<SignalsAndTurnRules>();
  if (eng::TrafficSpawner* s = spawner.get()) {
    if (DataStorage* store = DataStorage::instance.get()) s->amount = store->TrafficRatio();
    Obstacles();
    world().log().info("Traffic: amount " + std::to_string(s->amount) + ", " + std::to_string(s->target_cars()) + " cars");
  }
  if (apply_weather)
    if (WeatherController* w = weather.get()) w->WeatherUpdate(weather_type);
}

// Cleared first, so repeated calls pile up no duplicates. Without a spawner or hub the old list
// stays.
void TrafficSetup::Obstacles() {
  eng::TrafficSpawner* s = spawner.get();
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (!s || !hub) return;
  s->obstacles.clear();
  if (hub->truck) s->obstacles.push_back(hub->truck);
  if (hub->trailer) s->obstacles.push_back(hub->trailer);
}

// Once a second is enough: a swapped truck or trailer is picked up within about that time.
void TrafficSetup::on_frame() {
  if (world().time() < next_) return;
  next_ = world().time() + 1.0;
  Obstacles();
}
