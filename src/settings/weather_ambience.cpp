/*
 * Builds four looping audio sources under the truck, muted, and starts those the weather calls
 * for. Creation only finds the hub's truck; AttachTo does the building and can also be called
 * directly, and on_created then leaves its result alone.
 */
#include "settings/weather_ambience.h"

#include "core/game_play_info.h"
#include "platform/audio/audio_clip.h"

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
  const bool rain = Rainy(weather);
  struct Layer {
    const char* name;
    const char* clip;
    bool plays;
  };
  // Dry weather still gets a Rain source, without a clip and not playing, so that Background and
  // TrafficHum keep indexes 2 and 3 in `sources`.
  const Layer layers[] = {{"Wind", "ambience_wind", true},
                          {"Rain", "ambience_rain", rain},
                          {"Background", "ambience_day", true},
                          {"TrafficHum", "ambience_traffic", true}};
  sources.clear();
  for (const Layer& l : layers) {
    auto* s = world().create(l.name, holder)->add<eng::AudioSource>();
    s->loop = true;
    s->mute = true;  // until the sound manager lets the ambience be heard
    if (l.plays) {
      s->clip = eng::builtin_clip(l.clip);
      s->play();
    }
    sources.push_back(s);
  }
}
