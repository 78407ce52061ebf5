#pragma once
// The game's models from content/models/<name>.glb on scene objects. Each
// model's mesh and its own materials are loaded once and shared by every
// object that shows it; materials named in `overrides` (the truck's "Paint",
// a rim's colour) take the game's material instead. A file that is missing
// or damaged logs one warning and the object shows `fallback` (when given).
//
// A file <name>_far.glb beside it is the model's cheaper version: its
// sub-meshes are matched to the near one's by material name and it is drawn
// once the object is further than `lod_distance` metres from the camera.
#include <map>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace scenes {

using MaterialOverrides = std::map<std::string, eng::MaterialPtr>;

eng::MeshRenderer* AddModel(eng::GameObject* o, const std::string& name, const MaterialOverrides& overrides = {},
                            eng::MeshPtr fallback = nullptr, float lod_distance = 40.0f);

// The model's material named `name` on a renderer AddModel made, or null.
eng::MaterialPtr ModelMaterial(const eng::MeshRenderer* r, const std::string& name);

// The model's own material named `material` (shared by every object showing it), or null.
eng::MaterialPtr ModelMaterial(eng::World& w, const std::string& model, const std::string& material);

// The model's mesh, its far version (null without one) and its own materials; false when it
// cannot be loaded.
bool ModelMeshes(eng::World& w, const std::string& name, eng::MeshPtr& mesh, eng::MeshPtr& far,
                 std::vector<eng::MaterialPtr>& materials);

// The size of a model (its bounds), loaded through the same cache; false when it cannot be loaded.
bool ModelBounds(eng::World& w, const std::string& name, eng::Vec3& min, eng::Vec3& max);

// What a fitter mounts on a cab and where its lamps are, read from the truck model when it is
// loaded: the roof's top, the cab's back above the frame and the front of the roof (from the
// paint); the head lamps' and the front indicators' faces (the lamp units above the bumper, the
// amber at the front), the rear lamps' (the red at the back), each on the right (+x) side.
struct CabShape {
  float roof = 3.6f;
  float back = 1.0f;
  float roof_front = 3.0f;
  eng::Vec3 head_lamp{0.9f, 1.2f, 3.32f};
  eng::Vec3 front_indicator{1.2f, 1.2f, 3.3f};
  eng::Vec3 rear_lamp{1.0f, 1.0f, -3.3f};
};
CabShape CabShapeOf(const eng::MeshRenderer* model);

}  // namespace scenes
