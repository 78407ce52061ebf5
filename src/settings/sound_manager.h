#pragma once
// Music and sound effects, and the two volume settings. One instance for the
// whole app, created by the main menu, surviving scene loads. Dialogues mute
// and unmute music, effects and the truck's own sounds.
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"

class SoundManager : public eng::Component {
  ENG_COMPONENT(SoundManager)
 public:
  static inline eng::Ref<SoundManager> instance;

  std::vector<eng::Ref<eng::AudioSource>> music_source;
  std::vector<eng::ClipPtr> background_audio_clip;
  std::vector<eng::Ref<eng::AudioSource>> sound_source;
  std::vector<eng::ClipPtr> sound_audio_clips;
  std::vector<eng::Ref<eng::AudioSource>> vehicle_sound;
  std::vector<eng::Ref<eng::AudioSource>> runtime_background_sound;

  // What was asked, in order ("LevelComplete", "Music 0", ...): for the trace and tests.
  std::vector<std::string> requests;

  void on_created() override;
  void on_first_run() override;

  float Music() const;
  void Music(float v);
  float Sound() const;
  void Sound(float v);
  // What a source that plays effects of its own (the parking sensor, audio
  // cues) sets before it plays: the effect sources' volume, Sound / 3.
  float EffectVolume() const { return Sound() / 3.0f; }

  void MusicVolume(float value);
  void SoundVolume(float value);
  static void UpdateVolume(const std::vector<eng::Ref<eng::AudioSource>>& sources, float value);
  void BackGroundMusicChange(int index);  // a negative index stops the music
  void GamePlayBackgroudSound();
  void GamePlaySoundHandling(bool value);
  void AddRemoveClipGPBackground(bool value);
  void RemoveGamePlayBackgroundSource();
  void MuteMusic(bool value);
  void MuteSound(bool value);
  void MuteVehicleSound(bool value);
  void VehicleSound();
  void ResetSounds();
  void DestroyRuntimeSources();

  void ButtonClickSound() { OneShot(0, 0, "ButtonClickSound"); }
  void LevelComplete() { OneShot(0, 1, "LevelComplete"); }
  void LevelFail() { OneShot(0, 2, "LevelFail"); }
  void EngineStartUpSound() { OneShot(0, 3, "EngineStartUpSound"); }
  void IndicatorSound(bool value);
  void Horn() { OneShot(0, 5, "Horn"); }
  void TrailerAttach() { OneShot(0, 6, "TrailerAttach"); }
  void PurchaseEffect() { OneShot(0, 7, "PurchaseEffect"); }
  void Brake() { OneShot(2, 8, "Brake"); }
  void Collision() { OneShot(2, 9, "Collision"); }
  void TrafficHorn();
  void CollisionSound() { OneShot(0, 12, "CollisionSound"); }
  void GearShift() { OneShot(0, 13, "GearShift"); }

  // Muted now: the music source at 0, the effect sources 1.. at 0 (for tests and the HUD).
  bool music_muted() const { return music_muted_; }
  bool sound_muted() const { return sound_muted_; }

 private:
  void Request(std::string what);
  void OneShot(std::size_t source, std::size_t clip, const char* what);
  eng::Routine WaitForVehicleSound();
  eng::AudioSource* Source(std::size_t i) const;
  bool music_muted_ = false;
  bool sound_muted_ = false;
};

// The sound manager's object: its own music source and three effect sources
// (one-shots, indicator tick, brake and collisions) with the game's clips.
eng::ObjectTemplate SoundManagerTemplate();
