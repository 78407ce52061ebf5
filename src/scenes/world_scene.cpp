#include "scenes/world_scene.h"

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "world/collider_streamer.h"
#include "world/world_service.h"

namespace scenes {

namespace {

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

// An empty mesh collider; the streamer fills it from `tm` while its chunk is shown.
eng::GameObject* AddStaticMesh(eng::World& w, eng::GameObject* parent, const char* name, const world::TriangleMesh& tm,
                               int layer) {
  if (tm.indices.empty()) return nullptr;
  eng::GameObject* o = w.create(name, parent);
  o->set_layer(layer);
  auto* c = o->add<eng::MeshCollider>();
  c->friction = 1.0f;
  return o;
}

}  // namespace

eng::GameObject* BuildWorld(eng::World& w) {
  auto& service = w.service<world::WorldService>();
  const world::WorldGeometry* geo = service.geometry();
  const std::vector<world::RenderChunk>* chunks = service.render_chunks();
  if (!geo || !chunks) return nullptr;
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
  for (std::size_t ci = 0; ci < chunks->size(); ++ci) {
    const auto& chunk = (*chunks)[ci];
    eng::GameObject* co = w.create("Chunk" + std::to_string(ci), render_root);
    for (std::size_t k = 0; k < world::kMaterialKinds; ++k) {
      if (!chunk.meshes[k]) continue;
      eng::GameObject* part = w.create(kNames[k], co);
      auto* r = part->add<eng::MeshRenderer>();
      r->mesh = chunk.meshes[k];
      r->set_material(mats[k]);
      r->cast_shadows = k == static_cast<std::size_t>(world::MaterialKind::Building);
    }
  }

  // Static colliders, one object per chunk and kind: no single mesh spans the whole world.
  static const char* const kColliderNames[] = {"Surface", "Buildings", "LargeSurface", "LargeBuildings"};
  static const int kColliderLayers[] = {kLayerGround, kLayerBuildings, kLayerGround, kLayerBuildings};
  // The streamer keeps only the chunks near rigid bodies in the physics world.
  eng::GameObject* solid = w.create("Colliders", root);
  auto* streamer = solid->add<world::ColliderStreamer>();
  for (std::size_t ci = 0; ci < geo->collider_chunks.size(); ++ci) {
    const auto& chunk = geo->collider_chunks[ci];
    eng::GameObject* co = w.create("ColliderChunk" + std::to_string(ci), solid);
    co->set_active(false);  // the streamer shows what is needed before the first step
    world::ColliderStreamer::Chunk entry{chunk.min, chunk.max, co->ref(), {}, {}};
    for (std::size_t k = 0; k < world::kColliderKinds; ++k)
      if (eng::GameObject* part = AddStaticMesh(w, co, kColliderNames[k], chunk.meshes[k], kColliderLayers[k])) {
        entry.parts.push_back(part->ref());
        entry.sources.push_back(&chunk.meshes[k]);
      }
    streamer->chunks.push_back(std::move(entry));
  }
  w.log().info("World: " + std::to_string(geo->chunks.size()) + " chunks, " +
               std::to_string(geo->building_colliders.size()) + " buildings, " +
               std::to_string(geo->collider_triangles()) + " collider triangles in " +
               std::to_string(geo->collider_chunks.size()) + " collider chunks");
  return root;
}

}  // namespace scenes
