#pragma once
// Scripted camera moves. CamAnimator flies the camera object along chains of
// segments (a flight), switching named components of the camera object off
// for each segment and on again after it; it starts by itself a second after
// the scene starts, and the end of the last segment completes the level. The
// player may skip it. CameraAnim glides the camera to a truck's presentation
// point ("SelectionView") and then hands the rig a fixed view of it.
#include <functional>
#include <string>
#include <vector>

#include "platform/packages/camera_rig.h"
#include "platform/scene/world.h"

struct CamAnimationFrame {
  eng::ObjectRef startTransform;  // its rotation is what the camera turns toward
  eng::ObjectRef endTransform;
  float animationSpeed = 30.0f;   // units per second
  std::vector<std::string> disableAtStart;  // component type names on the camera object
  std::vector<std::string> enableAtEnd;
};

struct CamAnimation {
  std::vector<CamAnimationFrame> animationFrames;
};

class CamAnimator : public eng::Component {
  ENG_COMPONENT(CamAnimator)
 public:
  static constexpr float kReach = 1.0f;  // this close to a segment's end counts as there

  std::vector<CamAnimation> animations;
  int currentAnimationIndex = 0;
  int currentAnimationFrameIndex = 0;
  float framesPerSecond = 0.1f;  // despite the name: seconds between two steps
  // Completes the level when the last segment ends (the scene binds it to the game flow).
  std::function<void()> level_complete;

  void on_first_run() override;
  ENG_OPERATIONS(CamAnimator)

  const CamAnimation* currentAnimation() const;
  const CamAnimationFrame* currentAnimationFrame() const;

  void prepAnimation();
  void startAnimationAtIndex(int index);
  void updateAnimation();
  void Skip();
  void disableRequiredScripts();
  void enableRequiredScripts();
  bool playing() const { return steps_ != 0; }

 private:
  void Switch(const std::vector<std::string>& names, bool on);
  eng::Routine Start();
  eng::Routine Steps();
  eng::RoutineId steps_ = 0;
  bool finished_now_ = false;  // the first step already reached the end
};

class CameraAnim : public eng::Component {
  ENG_COMPONENT(CameraAnim)
 public:
  static constexpr float kStep = 0.01f;  // seconds between two glide steps, and the share of the way per step
  static constexpr float kReach = 0.005f;

  eng::Ref<eng::CameraRig> camera_view;
  eng::ObjectRef target;
  int index = 0;

  void on_first_run() override;
  ENG_OPERATIONS(CameraAnim)

  void StartViewAnim(int value);
  void UpdateView();
  void StopView();

 private:
  eng::Routine Glide();
  eng::RoutineId glide_ = 0;
};
