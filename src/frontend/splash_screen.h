#pragma once
// The start-up scene's loading step, and the two loading scenes.
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class SplashScreen : public eng::Component {
  ENG_COMPONENT(SplashScreen)
 public:
  // Shows the loading indicator (first child) and loads the next scene 5 s later.
  void EnableLoading();
  ENG_OPERATIONS(SplashScreen)

 private:
  eng::Routine LoadNext();
  bool loading_ = false;
};

// Plays the splash for a moment, then asks the splash to load on.
class SplashAnimation : public eng::Component {
  ENG_COMPONENT(SplashAnimation)
 public:
  float seconds = 1.5f;
  eng::Ref<SplashScreen> splash;
  void on_first_run() override;

 private:
  eng::Routine Play();
};

// Loads the next scene in the background and shows how far it got.
class LoadingScene : public eng::Component {
  ENG_COMPONENT(LoadingScene)
 public:
  eng::Ref<eng::ui::Image> progress_bar;  // filled as the stages complete
  eng::Ref<eng::ui::Text> progress_text;
  void on_first_run() override;
  void on_frame() override;
  // Progress of the background load, 0..1.
  float progress() const { return load_ ? load_->progress : 0.0f; }

 private:
  std::shared_ptr<const eng::SceneLoadProgress> load_;
};
