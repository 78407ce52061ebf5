#include "settings/sound_manager.h"

void SoundManager::on_created() {
  if (SoundManager* existing = instance.get(); existing && existing != this) {
    world().log().info("Destroy duplicate instance");
    world().destroy(&object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&object());
  auto& prefs = world().prefs();
  if (prefs.get_int("FirstTimeMusicSoundSet") == 0) {
    Music(0.3f);
    Sound(0.5f);
    prefs.set_int("FirstTimeMusicSoundSet", 1);
  }
}

float SoundManager::Music() const { return world().prefs().get_float("MusicVolume"); }
void SoundManager::Music(float v) { world().prefs().set_float("MusicVolume", v); }
float SoundManager::Sound() const { return world().prefs().get_float("SoundVolume"); }
void SoundManager::Sound(float v) { world().prefs().set_float("SoundVolume", v); }

void SoundManager::Request(std::string what) {
  if (requests.size() > 4096) requests.erase(requests.begin(), requests.begin() + 2048);
  requests.push_back(std::move(what));
}

void SoundManager::ButtonClickSound() { Request("ButtonClickSound"); }
void SoundManager::LevelComplete() { Request("LevelComplete"); }
void SoundManager::LevelFail() { Request("LevelFail"); }
void SoundManager::EngineStartUpSound() { Request("EngineStartUpSound"); }
void SoundManager::Horn() { Request("Horn"); }
void SoundManager::TrailerAttach() { Request("TrailerAttach"); }
void SoundManager::GearShift() { Request("GearShift"); }

void SoundManager::BackGroundMusicChange(int index) {
  current_music = index < 0 ? -1 : index;
  Request("Music " + std::to_string(index));
}

void SoundManager::GamePlayBackgroudSound() { Request("GamePlayBackgroudSound"); }

void SoundManager::MuteMusic(bool value) {
  music_muted = value;
  Request(std::string("MuteMusic ") + (value ? "1" : "0"));
}

void SoundManager::MuteSound(bool value) {
  sound_muted = value;
  Request(std::string("MuteSound ") + (value ? "1" : "0"));
}
