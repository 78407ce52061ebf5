#pragma once
// The places of a mode run: the truck's start markers and the job spots with
// their pointers, trailer markers and drop points, from content/free_mode.json
// and the world's anchors.
#include "content/free_mode_content.h"
#include "platform/scene/world.h"

class GamePlayInfo;

namespace scenes {

// Makes the hub's `free_mode` (enabled only in a mode run) and, in a mode run,
// every job spot the layout names whose anchor the world has; spots and starts
// whose anchors are missing are left out with a warning, and a spot whose drop
// point is missing is built without one (it then offers nothing).
void BuildFreeMode(eng::World& w, GamePlayInfo& hub, eng::GameObject* root, const content::FreeModeLayout& layout);

}  // namespace scenes
