#pragma once
// The roadside scenery of each graphics quality and the component that picks
// it: one template per scenery kind of content/world/scenery.json, each
// placing its props along the roads as a few merged meshes per map cell.
#include <vector>

#include "content/scenery.h"
#include "platform/scene/world.h"

namespace world {
class RoadNetwork;
}

namespace scenes {

// One template per kind of `table`, in its order; each builds an object
// "Scenery <name>" holding the kind's props along the roads of `network`.
std::vector<eng::ObjectTemplate> SceneryTemplates(const content::SceneryTable& table, const world::RoadNetwork& network);

// The gameplay scene's QualitySetting, fed from content; `sun` is the fixed light of the lower qualities.
void BuildQualitySetting(eng::World& w, eng::GameObject* root, eng::GameObject* sun);

}  // namespace scenes
