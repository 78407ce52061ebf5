#pragma once
// The nine scenes of the game in build order. Every scene change is an offset
// from the current index, so this order is binding.
#include <vector>

#include "core/scene_index.h"
#include "platform/scene/world.h"

namespace scenes {

using scene::Index;
using scene::kStartUp;
using scene::kMainMenu;
using scene::kModeSelection;
using scene::kLevelSelection;
using scene::kLoadingGarage;
using scene::kGarage;
using scene::kTruckRent;
using scene::kLoadingGameplay;
using scene::kGameplay;

std::vector<eng::SceneDef> All();

// The template of the store (the sound manager's is beside it).
eng::ObjectTemplate DataStorageTemplate();

// Creates the app-wide components when a run starts past the main menu.
void EnsureAppWide(eng::World& world);

// Scene builders.
void BuildStartUp(eng::World& world, eng::SceneLoader& loader);
void BuildLoading(eng::World& world, eng::SceneLoader& loader);
void BuildMainMenu(eng::World& world, eng::SceneLoader& loader);
void BuildGameplay(eng::World& world, eng::SceneLoader& loader);

}  // namespace scenes
