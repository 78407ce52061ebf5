/*
 * Carries the start-up from one scene to the next by number: each load asks for the active scene's
 * index plus one, so the order of the scenes decides what follows.
 */
#include "frontend/splash_screen.h"

void SplashScreen::EnableLoading() {
  // A second call would start a second routine and load again.
  if (loading_) return;
  loading_ = true;
  if (eng::GameObject* indicator = object().child(0)) indicator->set_active(true);
  start_routine(LoadNext());
}

eng::Routine SplashScreen::LoadNext() {
  co_await eng::wait_seconds(5.0f);
  world().load_scene(world().active_scene() + 1);
}

eng::OperationTable SplashScreen::describe_operations() {
  return eng::OperationTable().add("EnableLoading", &SplashScreen::EnableLoading);
}

void SplashAnimation::on_first_run() { start_routine(Play()); }

eng::Routine SplashAnimation::Play() {
  co_await eng::wait_seconds(seconds);
  if (auto* s = splash.get()) s->EnableLoading();
}

void LoadingScene::on_first_run() { load_ = world().load_scene_async(world().active_scene() + 1); }

void LoadingScene::on_frame() {
  float p = progress();
  if (auto* bar = progress_bar.get()) bar->set_fill(p);
  // Adding 0.5 before the cast rounds to the nearest percent: 0.426 becomes 43.1, shown as 43%.
  if (auto* t = progress_text.get()) t->text = "Loading " + std::to_string(static_cast<int>(p * 100.0f + 0.5f)) + "%";
}
