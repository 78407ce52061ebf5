/*
 * Hangs four looping ambience sources under the truck and starts or stops the rain as the sky
 * changes. They begin muted, and SoundManager finds them by the holder's path and child order,
 * then controls mute and volume. This component decides only whether the rain plays, asking the
 * WeatherController on its own object each frame.
 */
#include "settings/weather_ambience.h"

#include "core/game_play_info.h"
#include "platform/audio/audio_clip.h"
#include "settings/weather_controller.h"

void WeatherAmbience::on_created() {
  if (!sources.empty()) return;  // attached by hand already
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (eng::GameObject* truck = hub ? hub->truck.get() : nullptr)
    AttachTo(*truck);
  else
    world().log().warning("WeatherAmbience: no truck to carry the weather's sounds");
}

void WeatherAmbience::AttachTo(eng::GameObject& truck) {
  if (eng::GameObject* old = truck.find_child("Effect Holder")) world().destroy(old);
  eng::GameObject* effects = world().create("Effect Holder", &truck);
  eng::GameObject* holder = world().create("SFX Holder(Clone)", effects);
  struct Layer {
    const char* name;
    const char* clip;
    bool plays;
  };
  // The order is shared: on_frame takes index 1 as rain, and SoundManager replaces or removes
  // index 2.
  const Layer layers[] = {{"Wind", "ambience_wind", true},
                          {"Rain", "ambience_rain", RainSeen()},
                          {"Background", "ambience_day", true},
                          {"TrafficHum", "ambience_traffic", true}};
  sources.clear();
  for (const Layer& l : layers) {
    auto* s = world().create(l.name, holder)->add<eng::AudioSource>();
    s->loop = true;
    s->mute = true;  // until the sound manager lets the ambience be heard
    s->clip = eng::builtin_clip(l.clip);
    if (l.plays) s->play();
    sources.push_back(s);
  }
}

// Judges by the sky's active preset, not by the `weather` field. No controller, no sky or a preset
// index outside the list counts as dry.
bool WeatherAmbience::RainSeen() const {
  const WeatherController* controller = object().get<WeatherController>();
  const eng::SkyWeather* sky = controller ? controller->sky.get() : nullptr;
  if (!sky) return false;
  const int i = sky->active_preset();
  return i >= 0 && i < static_cast<int>(sky->presets.size()) &&
         sky->presets[static_cast<std::size_t>(i)].precipitation == eng::PrecipitationKind::Rain;
}

void WeatherAmbience::on_frame() {
  if (sources.size() < 2) return;
  eng::AudioSource* rain = sources[1].get();
  if (!rain) return;
  const bool seen = RainSeen();
  // Acting only on a change keeps the loop from being restarted every frame.
  if (seen && !rain->is_playing()) rain->play();
  else if (!seen && rain->is_playing()) rain->stop();
}
