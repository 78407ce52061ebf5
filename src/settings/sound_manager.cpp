/*
 * Keeps the app's music, effects, truck and ambience sources in lists and sets their volume, mute
 * and clip from two stored preferences. on_created fills the music and effect lists;
 * GamePlayBackgroudSound and VehicleSound later fill the ambience and truck lists from the hub's
 * truck, and both leave what they found muted. Sources and clips are addressed by position, so the
 * order in which SoundManagerTemplate builds them is a contract with the one-shot calls. The mute
 * methods recompute volumes from the preferences, so no earlier volume has to be remembered.
 */
#include "settings/sound_manager.h"

#include <algorithm>

#include "core/game_play_info.h"
#include "settings/weather_controller.h"

namespace {
eng::AudioSource* get(const eng::Ref<eng::AudioSource>& r) { return r.get(); }
}  // namespace

eng::ObjectTemplate SoundManagerTemplate() {
  return {"SoundManager", [](eng::GameObject& root) {
            auto* music = root.add<eng::AudioSource>();
            music->loop = true;
            // Child order becomes the index in sound_source: 0 takes most one-shots, 1 the
            // indicator, 2 brake and collision. The last one also gets its own volume rule in
            // MuteSound.
            for (const char* name : {"Effects", "Indicator", "BrakeAndCollision"}) {
              eng::GameObject* child = root.world().create(name, &root);
              auto* s = child->add<eng::AudioSource>();
              s->loop = std::string(name) == "Indicator";
            }
            // Added after the sources, because on_created collects those that already exist on the
            // object and its children.
            auto* sm = root.add<SoundManager>();
            // Position is the index given to BackGroundMusicChange; index 3 is also the clip that
            // AddRemoveClipGPBackground puts on the ambience.
            for (const char* c : {"music_menu", "music_menu", "music_gameplay", "music_gameplay"})
              sm->background_audio_clip.push_back(eng::builtin_clip(c));
            // The one-shot calls name these by position, so a new clip belongs at the end. Indices
            // 10 and 11 hold the same horn, 9 and 12 the same collision clip.
            for (const char* c : {"click", "level_complete", "level_fail", "engine_start", "indicator", "horn",
                                  "trailer_attach", "purchase", "brake", "collision", "traffic_horn", "traffic_horn",
                                  "collision", "gear_shift"})
              sm->sound_audio_clips.push_back(eng::builtin_clip(c));
          }};
}

void SoundManager::on_created() {
  // A second manager removes its whole object and returns before touching the preferences or the
  // instance, so the first keeps its sources and state.
  if (SoundManager* existing = instance.get(); existing && existing != this) {
    world().log().info("Destroy duplicate instance");
    world().destroy(&object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&object());
  auto& prefs = world().prefs();
  // The defaults are stored only while the marker is not 1. They give source volumes of 0.3 / 7,
  // about 0.043, for music and 0.5 / 3, about 0.167, for effects.
  if (prefs.get_int("FirstTimeMusicSoundSet") != 1) {
    eng::PrefTransaction first_run(prefs);  // with its marker, or not at all
    Music(0.3f);
    Sound(0.5f);
    prefs.set_int("FirstTimeMusicSoundSet", 1);
    first_run.commit();
  }
  music_source.clear();
  if (auto* s = object().get<eng::AudioSource>()) music_source.push_back(s);
  sound_source.clear();
  for (auto* child : object().children())
    if (auto* s = child->get<eng::AudioSource>()) sound_source.push_back(s);
  // At the stored volumes from the first sample, not only from the first frame on.
  UpdateVolume(music_source, Music() / 7.0f);
  UpdateVolume(sound_source, Sound() / 3.0f);
}

void SoundManager::on_first_run() {
  UpdateVolume(music_source, Music() / 7.0f);
  UpdateVolume(sound_source, Sound() / 3.0f);
}

float SoundManager::Music() const { return world().prefs().get_float("MusicVolume"); }
void SoundManager::Music(float v) { world().prefs().set_float("MusicVolume", v); }
float SoundManager::Sound() const { return world().prefs().get_float("SoundVolume"); }
void SoundManager::Sound(float v) { world().prefs().set_float("SoundVolume", v); }

void SoundManager::Request(std::string what) {
  // Bounds the record: at 4097 entries the oldest 2048 go, and 2050 remain after the new one is
  // added.
  if (requests.size() > 4096) requests.erase(requests.begin(), requests.begin() + 2048);
  requests.push_back(std::move(what));
}

eng::AudioSource* SoundManager::Source(std::size_t i) const {
  return i < sound_source.size() ? sound_source[i].get() : nullptr;
}

// The request is recorded before the checks, so the trace shows it even when the source or clip is
// absent and nothing plays.
void SoundManager::OneShot(std::size_t source, std::size_t clip, const char* what) {
  Request(what);
  eng::AudioSource* s = Source(source);
  if (s && clip < sound_audio_clips.size() && sound_audio_clips[clip]) s->play_one_shot(sound_audio_clips[clip]);
}

void SoundManager::TrafficHorn() {
  OneShot(0, world().random().range(0, 2) == 0 ? 10 : 11, "TrafficHorn");
}

void SoundManager::UpdateVolume(const std::vector<eng::Ref<eng::AudioSource>>& sources, float value) {
  for (auto& r : sources)
    if (auto* s = get(r)) s->volume = value;
}

void SoundManager::MusicVolume(float value) {
  Music(value);
  UpdateVolume(music_source, value / 7.0f);
  // False asks for no mute, so the new setting alone decides: below 0.1 the ambience is muted,
  // otherwise its volumes are recomputed.
  GamePlaySoundHandling(false);
}

void SoundManager::SoundVolume(float value) {
  Sound(value);
  UpdateVolume(sound_source, value / 3.0f);
}

void SoundManager::BackGroundMusicChange(int index) {
  Request("Music " + std::to_string(index));
  for (auto& r : music_source) {
    eng::AudioSource* s = get(r);
    if (!s) continue;
    // An index outside the clip list, negative or too large, clears the clip and stops the source.
    if (index < 0 || index >= static_cast<int>(background_audio_clip.size())) {
      s->clip = nullptr;
      s->stop();
    } else {
      s->clip = background_audio_clip[static_cast<std::size_t>(index)];
      s->play();
    }
  }
}

// Collects the ambience sources under the truck by the path WeatherAmbience builds; the two must
// stay in step. Without an active weather object, a truck or the holder, the previous list stays.
// The sources end muted, and a later GamePlaySoundHandling(false), for instance through
// MuteMusic(false), lets them be heard.
void SoundManager::GamePlayBackgroudSound() {
  Request("GamePlayBackgroudSound");
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  WeatherController* weather = hub ? hub->weather_maker.get() : nullptr;
  if (weather && weather->object().active_in_hierarchy() && hub->truck) {
    eng::GameObject* holder = hub->truck->find("Effect Holder/SFX Holder(Clone)");
    if (holder) {
      runtime_background_sound.clear();
      for (auto* child : holder->children())
        runtime_background_sound.push_back(child->get<eng::AudioSource>());
    }
  }
  GamePlaySoundHandling(true);
}

// True mutes. The four factors follow the child order wind, rain, background, traffic hum: a music
// setting of 0.6 gives 0.3, 0.2, 0.2 and 0.4. While muted the volumes are left as they were, since
// the next unmuting sets them again.
void SoundManager::GamePlaySoundHandling(bool value) {
  float music = Music();
  bool muted = value || music < 0.1f;
  for (auto& r : runtime_background_sound)
    if (auto* s = get(r)) s->mute = muted;
  if (muted || runtime_background_sound.empty()) return;
  const float volumes[] = {music * 0.5f, music / 3.0f, music / 3.0f, music / 1.5f};
  for (std::size_t i = 0; i < runtime_background_sound.size() && i < 4; ++i)
    if (auto* s = get(runtime_background_sound[i])) s->volume = volumes[i];
}

void SoundManager::AddRemoveClipGPBackground(bool value) {
  if (runtime_background_sound.size() < 3) return;
  eng::AudioSource* s = get(runtime_background_sound[2]);
  if (!s) return;
  if (value && background_audio_clip.size() > 3) {
    // Only a change of clip starts playback, so repeated calls do not restart the clip.
    if (s->clip != background_audio_clip[3]) {
      s->clip = background_audio_clip[3];
      s->play();
    }
  } else if (!value && s->clip) {
    s->clip = nullptr;
    s->stop();
  }
}

void SoundManager::RemoveGamePlayBackgroundSource() {
  if (runtime_background_sound.size() < 3) return;
  if (auto* s = get(runtime_background_sound[2])) world().destroy(s);
  // The slot is emptied, not erased: the traffic hum must stay at index 3 to keep its own volume
  // factor.
  runtime_background_sound[2].reset();
}

void SoundManager::MuteMusic(bool value) {
  Request(std::string("MuteMusic ") + (value ? "1" : "0"));
  music_muted_ = value;
  UpdateVolume(music_source, value ? 0.0f : Music() / 7.0f);
  GamePlaySoundHandling(value);
}

// Source 0 keeps its volume even when muted, so button clicks stay audible. The sources between
// the first and the last go to 0, and the last gets the low volume in both states. With a setting
// of 0.5, unmuted, the three sources get 0.167, 0.167 and 0.05.
void SoundManager::MuteSound(bool value) {
  Request(std::string("MuteSound ") + (value ? "1" : "0"));
  sound_muted_ = value;
  float sound = Sound();
  if (auto* s = Source(0)) s->volume = sound / 3.0f;
  for (std::size_t i = 1; i + 1 < sound_source.size(); ++i)
    if (auto* s = Source(i)) s->volume = value ? 0.0f : sound / 3.0f;
  if (sound_source.size() > 1)
    // A whisper, but never louder than the player's sound volume: 0 silences it too.
    if (auto* s = Source(sound_source.size() - 1)) s->volume = std::min(0.05f, sound / 3.0f);
  // At a setting of 0.1 or less the truck stays muted even when the caller asks to unmute.
  MuteVehicleSound(sound <= 0.1f ? true : value);
}

void SoundManager::MuteVehicleSound(bool value) {
  for (auto& r : vehicle_sound)
    if (auto* s = get(r)) s->mute = value;
}

void SoundManager::IndicatorSound(bool value) {
  Request(std::string("IndicatorSound ") + (value ? "1" : "0"));
  eng::AudioSource* s = Source(1);
  if (!s) return;
  if (value) {
    s->clip = sound_audio_clips.size() > 4 ? sound_audio_clips[4] : nullptr;
    s->play();  // restarts from the beginning
  } else {
    s->clip = nullptr;
    s->stop();
  }
}

void SoundManager::VehicleSound() {
  Request("VehicleSound");
  start_routine(WaitForVehicleSound());
}

// Rebuilds the truck's list after a tenth of a second. The hub and truck are looked up after the
// wait, not before, so a truck replaced meanwhile is not used; with none, the list stays empty.
// The sources end muted until MuteVehicleSound(false) or MuteSound(false).
eng::Routine SoundManager::WaitForVehicleSound() {
  co_await eng::wait_seconds(0.1f);
  vehicle_sound.clear();
  if (GamePlayInfo* hub = GamePlayInfo::instance.get())
    if (eng::GameObject* truck = hub->truck.get())
      for (auto* s : truck->get_all<eng::AudioSource>()) {
        s->min_distance = 0.7f;
        vehicle_sound.push_back(s);
      }
  MuteVehicleSound(true);
}

// Unmuting comes first because it works through the lists that the last step empties. That step
// only forgets the sources; it does not destroy them.
void SoundManager::ResetSounds() {
  MuteMusic(false);
  MuteSound(false);
  if (auto* s = Source(1)) {
    s->clip = nullptr;
    s->stop();
  }
  DestroyRuntimeSources();
}

void SoundManager::DestroyRuntimeSources() {
  runtime_background_sound.clear();
  vehicle_sound.clear();
}
