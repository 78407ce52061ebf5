#pragma once
// The garage and truck-rent scenes, the store dialogue's template and the
// main menu's daily-reward dialogue.
#include "platform/scene/world.h"

namespace scenes {

void BuildGarage(eng::World& world, eng::SceneLoader& loader);
void BuildTruckRent(eng::World& world, eng::SceneLoader& loader);
// The app-wide store dialogue (created by the main menu when none exists).
eng::ObjectTemplate StoreManagerTemplate();
// The daily-reward dialogue under the main menu's canvas.
// Returns the object holding the dialogue (the menu's button that reopens it sits on `canvas`).
eng::GameObject* BuildDailyReward(eng::World& world, eng::GameObject* canvas);

}  // namespace scenes
