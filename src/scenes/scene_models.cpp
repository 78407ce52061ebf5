#include "scenes/scene_models.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "content/status.h"
#include "platform/render/model.h"

namespace scenes {

namespace {

struct Loaded {
  eng::ModelPtr model;
  std::vector<eng::MaterialPtr> materials;
  eng::MeshPtr far;  // sub-mesh i draws with materials[i]; null without a far version
  CabShape shape;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::map<const eng::Mesh*, CabShape>& Shapes() {
  static std::map<const eng::Mesh*, CabShape> shapes;
  return shapes;
}

// The centre of the vertices of sub-mesh `sub` that pass `keep`, and the furthest z along `dir`
// (+1: the front-most, -1: the rearmost); false when none pass.
template <class Keep>
bool Cluster(const eng::Mesh& mesh, int sub, float dir, Keep keep, eng::Vec3& out) {
  if (sub < 0) return false;
  const eng::SubMesh sm = mesh.submesh(sub);
  eng::Vec3 sum(0.0f);
  float edge = -1e9f;
  int n = 0;
  for (std::uint32_t k = sm.first; k < sm.first + sm.count && k < mesh.indices.size(); ++k) {
    const eng::Vec3 p = mesh.vertices[mesh.indices[k]].position;
    if (!keep(p)) continue;
    sum += p;
    edge = std::max(edge, p.z * dir);
    ++n;
  }
  if (n == 0) return false;
  out = sum / static_cast<float>(n);
  out.z = edge * dir;
  return true;
}

CabShape ShapeOf(const eng::Model& m) {
  CabShape s;
  const eng::Mesh& mesh = *m.mesh;
  if (mesh.vertices.empty()) return s;
  int paint = m.material_index("Paint");
  if (paint < 0) paint = 0;
  const eng::SubMesh sm = mesh.submesh(paint);
  float roof = 0.0f, back = 1e9f, front = -1e9f;
  for (std::uint32_t k = sm.first; k < sm.first + sm.count && k < mesh.indices.size(); ++k) {
    const eng::Vec3 p = mesh.vertices[mesh.indices[k]].position;
    if (p.y > 2.0f) back = std::min(back, p.z);
    roof = std::max(roof, p.y);
  }
  for (std::uint32_t k = sm.first; k < sm.first + sm.count && k < mesh.indices.size(); ++k) {
    const eng::Vec3 p = mesh.vertices[mesh.indices[k]].position;
    if (p.y > roof - 0.3f) front = std::max(front, p.z);
  }
  if (roof > 2.0f) s.roof = roof;
  if (back < 1e8f) s.back = back;
  if (front > -1e8f) s.roof_front = front;
  // Lamps: head lamps above the bumper's fog lamps, the indicators beside them, the red at the back.
  Cluster(mesh, m.material_index("Lamp"), 1.0f, [](eng::Vec3 p) { return p.x > 0.3f && p.y > 1.0f && p.y < 1.8f && p.z > 1.5f; },
          s.head_lamp);
  Cluster(mesh, m.material_index("Amber"), 1.0f, [](eng::Vec3 p) { return p.x > 0.3f && p.y > 1.0f && p.y < 1.8f && p.z > 1.5f; },
          s.front_indicator);
  Cluster(mesh, m.material_index("Rear"), -1.0f, [](eng::Vec3 p) { return p.x > 0.3f && p.z < -2.5f && p.y < 1.6f; },
          s.rear_lamp);
  return s;
}

// The far version, its sub-meshes in the near model's material order (one it lacks draws nothing).
eng::MeshPtr FarVersion(eng::World& w, const std::string& path, const eng::Model& near) {
  if (!std::filesystem::exists(path)) return nullptr;
  eng::ModelLoad l = eng::load_model(path);
  if (!l.model) {
    w.log().warning(l.error);
    return nullptr;
  }
  const eng::Model& far = *l.model;
  std::vector<eng::SubMesh> order;
  for (const eng::ModelMaterial& mm : near.materials) {
    const int j = far.material_index(mm.name);
    order.push_back(j >= 0 ? far.mesh->submesh(j) : eng::SubMesh{0, 0});
  }
  for (const eng::ModelMaterial& mm : far.materials)
    if (near.material_index(mm.name) < 0)
      w.log().warning("Model " + path + ": material " + mm.name + " is not in the near model; not drawn");
  far.mesh->submeshes = std::move(order);
  return far.mesh;
}

// The arrays of `mesh` from the model file at `path`, as the GPU takes them; false when it fails.
bool Reload(const std::string& path, eng::Mesh& mesh) {
  eng::ModelLoad l = eng::load_model(path);
  if (!l.model || l.model->mesh->indices.size() != mesh.released_indices) return false;
  for (const eng::Vertex& v : l.model->mesh->vertices) mesh.packed_vertices.push_back(eng::PackedVertex::from(v));
  mesh.indices = std::move(l.model->mesh->indices);
  return true;
}

// From now on the mesh's arrays stay in its file: a renderer reads them when it first draws it (and
// again after a new window), uploads them and lets them go. A model never drawn (the trucks not
// chosen, the cargo of other jobs) costs its counts and bounds only. What is read from the arrays
// (the cab's shape, the far version's order) is read before this.
void Lighten(const std::string& path, eng::Mesh& mesh) {
  mesh.released_indices = static_cast<std::uint32_t>(mesh.indices.size());
  std::vector<eng::Vertex>().swap(mesh.vertices);
  std::vector<std::uint32_t>().swap(mesh.indices);
  mesh.keep_cpu_copy = false;
  mesh.reload = [path](eng::Mesh& m) { return Reload(path, m); };
}

const Loaded* Find(eng::World& w, const std::string& name) {
  static std::map<std::string, Loaded> cache;
  static std::set<std::string> warned;
  const std::string dir = content::Dir() + "/models/";
  const std::string path = dir + name + ".glb";
  std::lock_guard<std::mutex> g(Lock());
  if (auto it = cache.find(path); it != cache.end()) return &it->second;
  eng::ModelLoad l = eng::shared_model(path);
  if (!l.model) {
    if (warned.insert(path).second) w.log().warning(l.error);
    return nullptr;
  }
  Loaded entry{l.model, l.model->make_materials(), FarVersion(w, dir + name + "_far.glb", *l.model), ShapeOf(*l.model)};
  Shapes()[entry.model->mesh.get()] = entry.shape;
  Lighten(path, *entry.model->mesh);
  if (entry.far) Lighten(dir + name + "_far.glb", *entry.far);
  return &cache.emplace(path, std::move(entry)).first->second;
}

}  // namespace

eng::MeshRenderer* AddModel(eng::GameObject* o, const std::string& name, const MaterialOverrides& overrides,
                            eng::MeshPtr fallback, float lod_distance) {
  const Loaded* m = Find(o->world(), name);
  if (!m && !fallback) return nullptr;
  auto* r = o->add<eng::MeshRenderer>();
  if (!m) {
    r->mesh = std::move(fallback);
    for (const auto& [_, mat] : overrides) r->materials.push_back(mat);
    return r;
  }
  r->mesh = m->model->mesh;
  r->materials = m->materials;
  for (std::size_t i = 0; i < m->model->materials.size(); ++i)
    if (auto it = overrides.find(m->model->materials[i].name); it != overrides.end()) r->materials[i] = it->second;
  if (m->far) {
    r->lod_mesh = m->far;
    r->lod_distance = lod_distance;
  }
  return r;
}

eng::MaterialPtr ModelMaterial(const eng::MeshRenderer* r, const std::string& name) {
  if (!r) return nullptr;
  for (const eng::MaterialPtr& m : r->materials)
    if (m && m->name == name) return m;
  return nullptr;
}

eng::MaterialPtr ModelMaterial(eng::World& w, const std::string& model, const std::string& material) {
  const Loaded* m = Find(w, model);
  if (!m) return nullptr;
  const int i = m->model->material_index(material);
  return i >= 0 ? m->materials[static_cast<std::size_t>(i)] : nullptr;
}

bool ModelMeshes(eng::World& w, const std::string& name, eng::MeshPtr& mesh, eng::MeshPtr& far,
                 std::vector<eng::MaterialPtr>& materials) {
  const Loaded* m = Find(w, name);
  if (!m) return false;
  mesh = m->model->mesh;
  far = m->far;
  materials = m->materials;
  return true;
}

bool ModelBounds(eng::World& w, const std::string& name, eng::Vec3& min, eng::Vec3& max) {
  const Loaded* m = Find(w, name);
  if (!m) return false;
  min = m->model->mesh->bounds_min;
  max = m->model->mesh->bounds_max;
  return true;
}

CabShape CabShapeOf(const eng::MeshRenderer* model) {
  if (!model || !model->mesh) return {};
  std::lock_guard<std::mutex> g(Lock());
  auto it = Shapes().find(model->mesh.get());
  return it != Shapes().end() ? it->second : CabShape{};
}

}  // namespace scenes
