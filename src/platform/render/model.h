#pragma once
// Models from glTF 2.0 binary files (.glb): every triangle primitive of the
// default scene, with its node transforms applied, goes into one Mesh whose
// sub-mesh i draws with material i (the file's materials in their order), so
// a renderer binds one Material per sub-mesh. Materials keep their names:
// the game swaps its own in by name (paint, lamps).
//
// Loaded models are shared by path: every truck of a kind draws the same
// mesh, and the CPU copy is released once the renderer has uploaded it.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/mesh.h"

namespace eng {

struct ModelMaterial {
  std::string name;
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 1};
  float smoothness = 0.2f;
  float metallic = 0.0f;
  bool transparent = false;
};

struct Model {
  std::string path;
  MeshPtr mesh;  // sub-mesh i uses materials[i]
  std::vector<ModelMaterial> materials;

  // Index of the material named `name`, or -1.
  int material_index(const std::string& name) const;
  // One Material per sub-mesh, made from the file's; shared by every user of this model.
  std::vector<MaterialPtr> make_materials() const;
};
using ModelPtr = std::shared_ptr<const Model>;

struct ModelLoad {
  ModelPtr model;     // null on failure
  std::string error;  // names the file and the reason
};

// Reads one .glb file. Triangles only; missing normals come out flat, missing
// texture coordinates as zero. Never throws.
ModelLoad load_model(const std::string& path);
// The same through a cache by path (a failure is not cached, so a fixed file loads next time).
ModelLoad shared_model(const std::string& path);

}  // namespace eng
