#pragma once
// Music and sound effects, and the two volume settings. One instance for the
// whole app, created by the main menu, surviving scene loads.
//
// Until the audio sources are wired (the sound set-up of the scenes), the
// requests are kept in `requests` so the game flow can be followed and tested.
#include <string>
#include <vector>

#include "platform/scene/world.h"

class SoundManager : public eng::Component {
  ENG_COMPONENT(SoundManager)
 public:
  static inline eng::Ref<SoundManager> instance;

  // What was asked of the sound manager, in order ("LevelComplete", "Music 0", "MuteMusic 1", ...).
  std::vector<std::string> requests;
  int current_music = -1;  // index of the music clip playing, -1 none
  bool music_muted = false;
  bool sound_muted = false;

  void on_created() override;

  float Music() const;
  void Music(float v);
  float Sound() const;
  void Sound(float v);

  void ButtonClickSound();
  void LevelComplete();
  void LevelFail();
  void EngineStartUpSound();
  void Horn();
  void TrailerAttach();
  void GearShift();
  void BackGroundMusicChange(int index);  // a negative index stops the music
  void GamePlayBackgroudSound();
  void MuteMusic(bool value);
  void MuteSound(bool value);

 private:
  void Request(std::string what);
};
