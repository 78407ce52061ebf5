/*
 * Puts cached models on scene objects and measures cab shapes from their meshes. AddModel asks
 * Find for the model and gives the object a renderer, or returns null when there is neither model
 * nor fallback. CabShapeOf then reads such a renderer's mesh and material names.
 */
#include "scenes/scene_models.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "content/status.h"
#include "platform/render/model.h"

namespace scenes {

namespace {

struct Loaded {
  eng::ModelPtr model;
  std::vector<eng::MaterialPtr> materials;
};

const Loaded* Find(eng::World& w, const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, Loaded> cache;
  static std::set<std::string> warned;
  const std::string path = content::Dir() + "/models/" + name + ".glb";
  std::lock_guard<std::mutex> g(lock);
  // Entries are never erased and map nodes don't move, so the returned pointer outlives the lock.
  // Failures aren't cached: a later call asks for the file again.
  if (auto it = cache.find(path); it != cache.end()) return &it->second;
  eng::ModelLoad l = eng::shared_model(path);
  if (!l.model) {
    if (warned.insert(path).second) w.log().warning(l.error);
    return nullptr;
  }
  Loaded entry{l.model, l.model->make_materials()};
  return &cache.emplace(path, std::move(entry)).first->second;
}

}  // namespace

eng::MeshRenderer* AddModel(eng::GameObject* o, const std::string& name, const MaterialOverrides& overrides,
                            eng::MeshPtr fallback) {
  const Loaded* m = Find(o->world(), name);
  if (!m && !fallback) return nullptr;
  auto* r = o->add<eng::MeshRenderer>();
  if (!m) {
    r->mesh = std::move(fallback);
    // Materials follow the map's name order, not the order the caller listed them.
    for (const auto& [_, mat] : overrides) r->materials.push_back(mat);
    return r;
  }
  r->mesh = m->model->mesh;
  // A copy, so the overrides below leave the cached list untouched.
  r->materials = m->materials;
  for (std::size_t i = 0; i < m->model->materials.size(); ++i)
    if (auto it = overrides.find(m->model->materials[i].name); it != overrides.end()) r->materials[i] = it->second;
  return r;
}

CabShape CabShapeOf(const eng::MeshRenderer* model) {
  CabShape s;
  if (!model || !model->mesh) return s;
  const eng::Mesh& mesh = *model->mesh;
  // Without a matching name, submesh 0 is measured; with several, the last wins.
  int paint = 0;
  for (std::size_t i = 0; i < model->materials.size(); ++i)
    if (model->materials[i] && (model->materials[i]->name.rfind("TruckBody", 0) == 0 || model->materials[i]->name == "Paint"))
      paint = static_cast<int>(i);
  const eng::SubMesh sm = mesh.submesh(paint);
  float roof = 0.0f, back = 1e9f, front = -1e9f;
  for (std::uint32_t k = sm.first; k < sm.first + sm.count && k < mesh.indices.size(); ++k) {
    const eng::Vec3 p = mesh.vertices[mesh.indices[k]].position;
    if (p.y > 2.0f) back = std::min(back, p.z);
    roof = std::max(roof, p.y);
  }
  // Needs the final roof height: with a roof at 3.5, only vertices above 3.2 count.
  for (std::uint32_t k = sm.first; k < sm.first + sm.count && k < mesh.indices.size(); ++k) {
    const eng::Vec3 p = mesh.vertices[mesh.indices[k]].position;
    if (p.y > roof - 0.3f) front = std::max(front, p.z);
  }
  // A measure that found nothing keeps its default.
  if (roof > 2.0f) s.roof = roof;
  if (back < 1e8f) s.back = back;
  if (front > -1e8f) s.roof_front = front;
  return s;
}

}  // namespace scenes
