#include "scenes/world_scene.h"

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "world/world_service.h"

namespace scenes {

namespace {

eng::MeshPtr ToMesh(const world::MeshData& d, const char* name) {
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  m->vertices.resize(d.positions.size());
  for (std::size_t i = 0; i < d.positions.size(); ++i) {
    eng::Vertex& v = m->vertices[i];
    v.position = d.positions[i];
    if (i < d.normals.size()) v.normal = d.normals[i];
    if (i < d.uvs.size()) v.uv = d.uvs[i];
  }
  m->indices = d.indices;
  m->changed();
  return m;
}

std::array<eng::MaterialPtr, world::kMaterialKinds> Materials() {
  std::array<eng::MaterialPtr, world::kMaterialKinds> m;
  using K = world::MaterialKind;
  auto at = [&](K k) -> eng::MaterialPtr& { return m[static_cast<std::size_t>(k)]; };
  at(K::Asphalt) = eng::make_material({0.42f, 0.42f, 0.44f, 1}, eng::textures::asphalt());
  at(K::Asphalt)->name = "Asphalt";
  at(K::LaneMarking) = eng::make_material({0.95f, 0.95f, 0.9f, 1});
  at(K::LaneMarking)->name = "LaneMarking";
  at(K::Kerb) = eng::make_material({0.62f, 0.62f, 0.6f, 1});
  at(K::Kerb)->name = "Kerb";
  at(K::Sidewalk) = eng::make_material({0.72f, 0.7f, 0.66f, 1});
  at(K::Sidewalk)->name = "Sidewalk";
  at(K::Building) = eng::make_material({0.78f, 0.74f, 0.68f, 1},
                                       eng::textures::checker(64, {0.92f, 0.9f, 0.86f, 1}, {0.45f, 0.55f, 0.65f, 1}, 4));
  at(K::Building)->name = "Building";
  at(K::Ground) = eng::make_material({0.42f, 0.55f, 0.32f, 1});
  at(K::Ground)->name = "Ground";
  return m;
}

void AddStaticMesh(eng::World& w, eng::GameObject* parent, const char* name, const world::TriangleMesh& tm, int layer) {
  if (tm.indices.empty()) return;
  eng::GameObject* o = w.create(name, parent);
  o->set_layer(layer);
  auto* c = o->add<eng::MeshCollider>();
  c->vertices.assign(tm.positions.begin(), tm.positions.end());
  c->indices = tm.indices;
  c->friction = 1.0f;
  c->refresh();
}

}  // namespace

eng::GameObject* BuildWorld(eng::World& w) {
  auto& service = w.service<world::WorldService>();
  const world::WorldGeometry* geo = service.geometry();
  if (!geo) return nullptr;
  eng::GameObject* root = w.create("World");

  // Sky, fog and the sun.
  auto& look = eng::RenderSettings::get(w);
  look.fog_start = 150.0f;
  look.fog_end = 900.0f;
  eng::GameObject* sun = w.create("Sun", root);
  sun->set_euler({50.0f, -35.0f, 0.0f});
  auto* light = sun->add<eng::Light>();
  light->type = eng::LightType::Directional;
  light->intensity = 1.1f;

  // Render chunks: one mesh per material kind.
  auto mats = Materials();
  static const char* const kNames[] = {"Asphalt", "LaneMarking", "Kerb", "Sidewalk", "Building", "Ground"};
  eng::GameObject* render_root = w.create("Chunks", root);
  for (std::size_t ci = 0; ci < geo->chunks.size(); ++ci) {
    const auto& chunk = geo->chunks[ci];
    eng::GameObject* co = w.create("Chunk" + std::to_string(ci), render_root);
    for (std::size_t k = 0; k < world::kMaterialKinds; ++k) {
      if (chunk.meshes[k].empty()) continue;
      eng::GameObject* part = w.create(kNames[k], co);
      auto* r = part->add<eng::MeshRenderer>();
      r->mesh = ToMesh(chunk.meshes[k], kNames[k]);
      r->set_material(mats[k]);
      r->cast_shadows = k == static_cast<std::size_t>(world::MaterialKind::Building);
    }
  }

  // Static colliders: the paved surfaces and the ground, and the buildings as one mesh.
  eng::GameObject* solid = w.create("Colliders", root);
  AddStaticMesh(w, solid, "RoadSurface", geo->road_collider, kLayerGround);
  AddStaticMesh(w, solid, "GroundSurface", geo->ground_collider, kLayerGround);
  world::TriangleMesh blocks;
  blocks.positions.reserve(geo->building_colliders.size() * 8);
  blocks.indices.reserve(geo->building_colliders.size() * 30);
  static const std::uint32_t kFaces[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                         1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  for (const auto& b : geo->building_colliders) {
    eng::Quat q = glm::angleAxis(glm::radians(b.heading), eng::kUp);
    auto base = static_cast<std::uint32_t>(blocks.positions.size());
    for (int i = 0; i < 8; ++i) {
      eng::Vec3 corner((i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f, i < 4 ? -1.0f : 1.0f,
                       (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f);
      blocks.positions.push_back(b.centre + q * (corner * b.half_extents));
    }
    for (std::uint32_t f : kFaces) blocks.indices.push_back(base + f);
  }
  AddStaticMesh(w, solid, "Buildings", blocks, kLayerBuildings);
  w.log().info("World: " + std::to_string(geo->chunks.size()) + " chunks, " +
               std::to_string(geo->building_colliders.size()) + " buildings");
  return root;
}

}  // namespace scenes
