#pragma once
// Accessibility options, applied when the gameplay scene starts:
//   "ColourBlindPalette"  the parking bays' "truck inside" colour, their map
//                         markers and the reversing guide's good / bad colours
//                         become blue and orange, which colour-blind players tell apart;
//   "LargeText"           every text of the gameplay interface grows by text_scale
//                         where it fits, wrapping to more lines, dialogue cards
//                         growing taller for them (see assists/text_fit.h);
//   "Rumble"              controllers rumble on collisions and on coupling;
//   "AudioCues"           a tone for every prompt shown (the parking sensor
//                         also beeps the coupling gauge; see ParkingSensor).
// Every control stays reachable without tilt: tilt is only one of the steering modes.
#include <vector>

#include "assists/text_fit.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/signal.h"
#include "platform/scene/world.h"

class ReversingGuide;

class AccessibilityOptions : public eng::Component {
  ENG_COMPONENT(AccessibilityOptions)
 public:
  eng::Color safe_good{0.34f, 0.71f, 0.91f, 0.9f};   // sky blue
  eng::Color safe_bad{0.90f, 0.62f, 0.0f, 0.9f};     // orange
  eng::Color safe_inside{0.0f, 0.45f, 0.70f, 0.75f}; // blue
  float text_scale = 1.25f;
  float impact_rumble = 8000.0f;  // N s of collision impulse that rumbles at full strength
  eng::Ref<ReversingGuide> guide;
  eng::ObjectRef canvas;          // the gameplay interface
  std::vector<eng::ObjectRef> prompts;  // the prompt panels a cue sounds for
  eng::Ref<eng::AudioSource> source;

  void on_first_run() override;
  void on_frame() override;
  void on_destroyed() override;

  bool palette_applied() const { return palette_; }
  bool text_scaled() const { return text_; }
  int cues() const { return cues_; }
  const assists::FitReport& fit() const { return fit_; }

 private:
  void ApplyPalette();
  void ScaleText(eng::GameObject& o);
  std::vector<eng::Connection> connections_;
  std::vector<bool> was_shown_;
  bool palette_ = false, text_ = false;
  int cues_ = 0;
  assists::FitReport fit_;
};

// On the truck: rumbles the controllers when it hits something hard enough.
class ImpactRumble : public eng::Component {
  ENG_COMPONENT(ImpactRumble)
 public:
  float full_impulse = 8000.0f;
  float min_impulse = 500.0f;
  void on_collision_enter(const eng::CollisionInfo& c) override;
};
