#pragma once
// The real front-end scenes, headless, on a fixed device clock that tests move.
#include <gtest/gtest.h>

#include <chrono>

#include "core/data_storage.h"
#include "platform/services/ads.h"
#include "scenes/scene_list.h"
#include "vehicle/vehicles.h"

class GarageScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed moment: 2026-03-01 10:00:00 UTC.
    now_ = std::chrono::system_clock::time_point(std::chrono::seconds(1772359200));
    w.device().set_clock([this] { return now_; });
    w.service<eng::AdsService>().initialize(true);  // started by the start-up scene in the game
    w.set_scenes(scenes::All());
    w.load_scene_now(scenes::kMainMenu);  // creates the store and the shop
    store = DataStorage::instance.get();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) w.frame();
  }
  template <class T>
  T* Open(int scene) {
    w.load_scene_now(scene);
    w.frame();
    return w.find_component<T>();
  }
  void Advance(std::chrono::seconds s) { now_ += s; }
  static bool Shown(const eng::ObjectRef& o) { return o.get() && o->active_self(); }
  Vehicles* Cat() { return Vehicles::instance.get(); }
  eng::PrefStore& Prefs() { return w.prefs(); }

  eng::World w;
  DataStorage* store = nullptr;
  std::chrono::system_clock::time_point now_;
};
