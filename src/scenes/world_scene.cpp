#include "scenes/world_scene.h"

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/render/surface_textures.h"
#include "world/collider_streamer.h"
#include "world/world_service.h"

namespace scenes {

namespace {

// The world's materials by kind, made once per run (the textures are the bigger part) and
// shared by every scene load.
const std::array<eng::MaterialPtr, world::kMaterialKinds>& Materials() {
  static const std::array<eng::MaterialPtr, world::kMaterialKinds> kMaterials = [] {
    namespace tx = eng::textures;
    std::array<eng::MaterialPtr, world::kMaterialKinds> m;
    using K = world::MaterialKind;
    auto set = [&](K k, eng::Color c, eng::TexturePtr t = nullptr, float smooth = 0.1f) {
      auto mat = eng::make_material(c, std::move(t));
      mat->name = world::kMaterialNames[static_cast<std::size_t>(k)];
      mat->smoothness = smooth;
      m[static_cast<std::size_t>(k)] = mat;
      return mat;
    };
    set(K::Asphalt, {0.42f, 0.42f, 0.44f, 1}, tx::asphalt(), 0.15f);
    set(K::LaneMarking, {0.95f, 0.95f, 0.9f, 1});
    set(K::Kerb, {1, 1, 1, 1}, tx::grain(64, {0.66f, 0.66f, 0.63f, 1}, 0.15f, 2));
    set(K::Sidewalk, {1, 1, 1, 1}, tx::paving(128, {0.64f, 0.62f, 0.58f, 1}, 2));
    // City towers: two bays of glass by two floors per tile.
    set(K::Building, {1, 1, 1, 1},
        tx::window_grid(256, {0.78f, 0.76f, 0.72f, 1}, {0.32f, 0.45f, 0.58f, 1}, {0.35f, 0.36f, 0.38f, 1}, 2, 2, 0.7f, 0.6f, 3), 0.35f);
    set(K::Office, {1, 1, 1, 1}, tx::office_bands(256, {0.82f, 0.8f, 0.76f, 1}, {0.22f, 0.36f, 0.42f, 1}), 0.45f);
    set(K::Shopfront, {1, 1, 1, 1}, tx::shopfronts(512, 128), 0.35f);
    set(K::Ground, {1, 1, 1, 1}, tx::grain(128, {0.40f, 0.56f, 0.30f, 1}, 0.25f, 4));
    set(K::Roof, {1, 1, 1, 1}, tx::grain(64, {0.42f, 0.42f, 0.43f, 1}, 0.2f, 6));
    set(K::HouseWall, {1, 1, 1, 1},
        tx::window_grid(128, {0.92f, 0.86f, 0.74f, 1}, {0.35f, 0.42f, 0.5f, 1}, {0.95f, 0.95f, 0.93f, 1}, 1, 1, 0.45f, 0.45f, 7));
    set(K::HouseRoof, {1, 1, 1, 1}, tx::roof_tiles(128, {0.62f, 0.28f, 0.2f, 1}));
    set(K::Shed, {1, 1, 1, 1}, tx::corrugated(128, {0.62f, 0.67f, 0.7f, 1}, {0.35f, 0.45f, 0.55f, 1}), 0.3f);
    set(K::Container, {1, 1, 1, 1},
        tx::container_stack(128, {eng::Color{0.7f, 0.2f, 0.15f, 1}, {0.15f, 0.35f, 0.6f, 1}, {0.85f, 0.6f, 0.15f, 1}, {0.2f, 0.5f, 0.3f, 1}}),
        0.25f);
    // Leaves and bark take each tree's own colour (its vertices'): the textures are grey.
    set(K::Foliage, {1, 1, 1, 1}, tx::grain(64, {0.5f, 0.5f, 0.5f, 1}, 0.35f, 8));
    set(K::Trunk, {1, 1, 1, 1});
    set(K::Metal, {0.62f, 0.64f, 0.66f, 1}, nullptr, 0.5f);
    auto glow = set(K::LampGlow, {1.0f, 0.95f, 0.8f, 1});
    glow->emission = {0.6f, 0.55f, 0.4f, 1};
    set(K::Water, {1, 1, 1, 1}, tx::grain(128, {0.16f, 0.34f, 0.48f, 1}, 0.18f, 13), 0.9f);
    set(K::Crane, {0.92f, 0.45f, 0.12f, 1}, nullptr, 0.3f);
    set(K::Concrete, {1, 1, 1, 1}, tx::paving(128, {0.5f, 0.49f, 0.47f, 1}, 2));
    auto sign = set(K::Sign, {1, 1, 1, 1}, tx::sign_boards(64, {0.85f, 0.15f, 0.1f, 1}, {0.1f, 0.35f, 0.8f, 1}));
    sign->emission = {0.25f, 0.25f, 0.25f, 1};
    // What the weather does to each: rain wets the paved ground most; snow lies on grass, roofs and
    // pavements, less on the driven road.
    struct Weathering {
      K kind;
      float wet, snow;
    };
    for (const Weathering& e : {Weathering{K::Asphalt, 1.0f, 0.45f}, {K::LaneMarking, 0.8f, 0.4f}, {K::Kerb, 0.8f, 0.9f},
                                {K::Sidewalk, 0.9f, 0.95f}, {K::Ground, 0.35f, 1.0f}, {K::Roof, 0.6f, 1.0f},
                                {K::HouseRoof, 0.5f, 1.0f}, {K::Shed, 0.5f, 1.0f}, {K::Container, 0.5f, 0.9f},
                                {K::Concrete, 0.9f, 0.85f}, {K::Foliage, 0.2f, 0.7f}, {K::Building, 0.4f, 0.9f},
                                {K::HouseWall, 0.3f, 0.8f}, {K::Crane, 0.3f, 0.6f}, {K::Metal, 0.3f, 0.5f},
                                {K::Office, 0.4f, 0.9f}, {K::Shopfront, 0.3f, 0.6f}}) {
      m[static_cast<std::size_t>(e.kind)]->wet_response = e.wet;
      m[static_cast<std::size_t>(e.kind)]->snow_response = e.snow;
    }
    m[static_cast<std::size_t>(K::Metal)]->metallic = 0.6f;
    return m;
  }();
  return kMaterials;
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

  // Render chunks: what stands up and what lies flat, each one renderer with a material per kind.
  auto mats = Materials();
  eng::GameObject* render_root = w.create("Chunks", root);
  for (std::size_t ci = 0; ci < chunks->size(); ++ci) {
    const auto& chunk = (*chunks)[ci];
    eng::GameObject* co = w.create("Chunk" + std::to_string(ci), render_root);
    for (const world::RenderChunk::Part* part : {&chunk.solids, &chunk.surfaces}) {
      if (!part->mesh) continue;
      auto* r = w.create(part->mesh->name, co)->add<eng::MeshRenderer>();
      r->mesh = part->mesh;
      for (world::MaterialKind k : part->kinds) r->materials.push_back(mats[static_cast<std::size_t>(k)]);
      // Walls and roofs cast shadows; flat surfaces and the thin street furniture (whole chunks of
      // it per draw) only take them, which keeps the shadow pass cheap.
      r->cast_shadows = part == &chunk.solids;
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
