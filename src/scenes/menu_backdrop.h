#pragma once
// The main menu's live backdrop: a rig standing in an evening street of the world, the camera
// circling it slowly behind the menu.
#include "platform/scene/world.h"

namespace scenes {

// Builds the street, the rig and the circling camera under a new root; returns the root.
eng::GameObject* BuildMenuBackdrop(eng::World& w);

}  // namespace scenes
