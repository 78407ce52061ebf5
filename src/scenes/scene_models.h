#pragma once
// The game's models from content/models/<name>.glb on scene objects. Each
// model's mesh and its own materials are loaded once and shared by every
// object that shows it; materials named in `overrides` (the truck's "Paint",
// a rim's colour) take the game's material instead. A file that is missing
// or damaged logs one warning and the object shows `fallback` (when given).
#include <map>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace scenes {

using MaterialOverrides = std::map<std::string, eng::MaterialPtr>;

eng::MeshRenderer* AddModel(eng::GameObject* o, const std::string& name, const MaterialOverrides& overrides = {},
                            eng::MeshPtr fallback = nullptr);

// The parts of a cab a fitter mounts things on, read from the model's paint: the roof's top, the
// cab's back above the frame, and the front of the roof.
struct CabShape {
  float roof = 3.6f;
  float back = 1.0f;
  float roof_front = 3.0f;
};
CabShape CabShapeOf(const eng::MeshRenderer* model);

}  // namespace scenes
