#include "scenes/scenery_scene.h"

#include <cmath>
#include <map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "content/status.h"
#include "platform/packages/sky_weather.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "settings/quality_setting.h"
#include "world/road_network.h"
#include "scenes/scene_models.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::Vec3;

constexpr float kCell = 200.0f;  // metres: one instanced draw per cell, so distance culling still bites
constexpr float kLodDistance = 140.0f;  // metres from the camera to a cell's edge
// A lamp's pool of light: its middle ahead of the post (over the road), its width, its height
// just above the asphalt.
constexpr float kPoolAhead = 2.5f, kPoolSize = 15.0f, kPoolHeight = 0.03f;

// The model of a kind: two sub-meshes, drawn with the kind's two materials.
eng::MeshPtr PropMesh(const std::string& model) {
  // Few sides each: there are thousands of them.
  eng::MeshBuilder b(model);
  if (model == "tree") {
    b.color({1, 1, 1, 1}).box({0, 1.4f, 0}, {0.3f, 2.8f, 0.3f});
    b.next_submesh();
    b.color({1, 1, 1, 1}).cone({0, 2.0f, 0}, 2.0f, 3.2f, 6).cone({0, 3.8f, 0}, 1.4f, 3.0f, 6);
  } else if (model == "lamp_post") {
    b.color({1, 1, 1, 1}).box({0, 4.0f, 0}, {0.16f, 8.0f, 0.16f}).box({0, 7.95f, 0.6f}, {0.1f, 0.1f, 1.3f});
    b.next_submesh();
    b.color({1, 1, 1, 1}).box({0, 7.85f, 1.2f}, {0.35f, 0.12f, 0.5f});
  } else if (model == "bush") {
    b.color({1, 1, 1, 1}).cone({0, 0, 0}, 0.9f, 1.1f, 5);
    b.next_submesh();
    b.color({1, 1, 1, 1}).cone({0.3f, 0.4f, 0.2f}, 0.5f, 0.9f, 5);
  } else {  // bench
    for (float x : {-0.7f, 0.7f}) b.color({1, 1, 1, 1}).box({x, 0.22f, 0}, {0.08f, 0.44f, 0.45f});
    b.next_submesh();
    b.color({1, 1, 1, 1}).box({0, 0.46f, 0}, {1.7f, 0.06f, 0.45f}).box({0, 0.75f, -0.2f}, {1.7f, 0.35f, 0.05f});
  }
  b.next_submesh();
  return b.build();
}

// The same kind seen from far off: a few faces each, the same two sub-meshes.
eng::MeshPtr PropLodMesh(const std::string& model) {
  eng::MeshBuilder b(model + " far");
  if (model == "tree") {
    b.color({1, 1, 1, 1}).box({0, 1.0f, 0}, {0.3f, 2.0f, 0.3f});
    b.next_submesh();
    b.color({1, 1, 1, 1}).cone({0, 2.0f, 0}, 2.0f, 4.8f, 4);
  } else if (model == "lamp_post") {
    b.color({1, 1, 1, 1}).box({0, 4.0f, 0}, {0.16f, 8.0f, 0.16f});
    b.next_submesh();
    b.color({1, 1, 1, 1}).box({0, 7.85f, 0.9f}, {0.3f, 0.14f, 1.0f});
  } else if (model == "bush") {
    b.color({1, 1, 1, 1}).cone({0, 0, 0}, 0.9f, 1.1f, 4);
    b.next_submesh();
  } else {  // bench
    b.color({1, 1, 1, 1}).box({0, 0.4f, 0}, {1.7f, 0.8f, 0.45f});
    b.next_submesh();
  }
  b.next_submesh();
  return b.build();
}

std::vector<eng::MaterialPtr> PropMaterials(const std::string& model) {
  auto mat = [](eng::Color c, eng::Color glow = {0, 0, 0, 1}) {
    auto m = eng::make_material(c);
    m->emission = glow;
    return m;
  };
  if (model == "tree") return {mat({0.4f, 0.28f, 0.16f, 1}), mat({0.2f, 0.45f, 0.2f, 1})};
  if (model == "lamp_post") return {mat({0.35f, 0.36f, 0.38f, 1}), mat({1.0f, 0.95f, 0.8f, 1}, {0.6f, 0.55f, 0.4f, 1})};
  if (model == "bush") return {mat({0.16f, 0.36f, 0.16f, 1}), mat({0.25f, 0.5f, 0.22f, 1})};
  return {mat({0.2f, 0.2f, 0.22f, 1}), mat({0.55f, 0.38f, 0.2f, 1})};
}

// A prop from content/models/prop_<model>.glb with its far version; its leaves take the snow.
struct PropModel {
  eng::MeshPtr mesh, far;
  std::vector<eng::MaterialPtr> materials;
};
const PropModel* PropFromFile(eng::World& w, const std::string& model) {
  if (model == "tree" || model == "lamp_post" || model == "bush" || model == "bench") return nullptr;
  static std::map<std::string, PropModel> cache;
  if (auto it = cache.find(model); it != cache.end()) return &it->second;
  PropModel p;
  std::vector<eng::MaterialPtr> mats;
  if (!ModelMeshes(w, "prop_" + model, p.mesh, p.far, mats)) return nullptr;
  if (!p.far) p.far = p.mesh;
  for (const eng::MaterialPtr& m : mats) {
    auto own = std::make_shared<eng::Material>(*m);
    if (own->name == "Leaves") own->snow_response = 0.75f;
    p.materials.push_back(own);
  }
  return &cache.emplace(model, std::move(p)).first->second;
}

bool TakesRoad(const content::SceneryKind& k, world::RoadKind kind) {
  static const char* const kNames[] = {"Highway", "Ramp", "Arterial", "Street", "Industrial", "Port", "Driveway"};
  if (k.roads.empty()) return true;
  const std::string name = kNames[static_cast<int>(kind)];
  for (const std::string& r : k.roads)
    if (r == name) return true;
  return false;
}

struct Prop {
  Vec3 at;
  float yaw;  // radians
};

// Both sides of every road the kind takes, every `spacing` metres, clear of junctions.
std::vector<Prop> Places(const content::SceneryKind& k, const world::RoadNetwork& net) {
  std::vector<Prop> out;
  const auto& nodes = net.nodes();
  for (const world::Segment& s : net.segments()) {
    if (!TakesRoad(k, s.kind) || s.points.size() < 2) continue;
    const float side_off = s.profile.width() * 0.5f + k.offset;
    const float y = k.offset > 0.0f && k.offset < s.profile.sidewalk ? s.profile.kerb_height : 0.0f;
    std::vector<glm::vec2> ends;
    for (int n : {s.from, s.to})
      if (n >= 0 && n < static_cast<int>(nodes.size())) ends.push_back(nodes[static_cast<std::size_t>(n)].pos);
    float carry = std::fmod(k.start, k.spacing);  // where the first prop stands
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
      glm::vec2 a = s.points[i], b = s.points[i + 1];
      float len = glm::length(b - a);
      if (len < 1e-3f) continue;
      glm::vec2 dir = (b - a) / len;
      glm::vec2 normal{dir.y, -dir.x};
      for (float d = carry; d < len; d += k.spacing) {
        glm::vec2 p = a + dir * d;
        bool near_end = false;
        for (const glm::vec2& e : ends) near_end |= glm::length(p - e) < k.clear;
        if (near_end) continue;
        for (float side : {-1.0f, 1.0f}) {
          glm::vec2 q = p + normal * side * side_off;
          out.push_back({Vec3(q.x, y, q.y), std::atan2(-normal.x * side, -normal.y * side)});
        }
      }
      carry = std::fmod(carry - len, k.spacing);
      if (carry < 0.0f) carry += k.spacing;
    }
  }
  return out;
}

// The props of a cell drawn as copies of one model: a few matrices each in place of a merged mesh,
// and a cheaper model for cells far off.
void BuildKind(eng::GameObject& root, const content::SceneryKind& k, const std::vector<Prop>& props) {
  // Trees and bushes of the model files, the street furniture made here.
  eng::MeshPtr model, far_model;
  std::vector<eng::MaterialPtr> mats;
  if (const PropModel* m = PropFromFile(root.world(), k.model)) {
    model = m->mesh;
    far_model = m->far;
    mats = m->materials;
  } else {
    model = PropMesh(k.model);
    far_model = PropLodMesh(k.model);
    model->keep_cpu_copy = far_model->keep_cpu_copy = false;
    mats = PropMaterials(k.model);
  }
  std::map<std::pair<int, int>, std::shared_ptr<eng::InstanceSet>> cells;
  for (const Prop& p : props) {
    auto key = std::make_pair(static_cast<int>(std::floor(p.at.x / kCell)), static_cast<int>(std::floor(p.at.z / kCell)));
    auto& set = cells[key];
    if (!set) set = std::make_shared<eng::InstanceSet>();
    set->matrices.push_back(glm::scale(glm::rotate(glm::translate(eng::Mat4(1.0f), p.at), p.yaw, Vec3(0, 1, 0)),
                                       Vec3(k.scale)));
  }
  // Street lamps light the road under them at night: a pool of their light on the asphalt,
  // drawn as copies too, and their heads glow.
  const bool lamp = k.model == "lamp_post";
  eng::MeshPtr pool_mesh;
  eng::MaterialPtr pool_mat;
  if (lamp) {
    eng::MeshBuilder pb("lamp light pool");
    pb.plane({0, 0, kPoolAhead}, {kPoolSize, kPoolSize});
    pool_mesh = pb.build();
    pool_mesh->keep_cpu_copy = false;
    pool_mat = eng::make_material({0, 0, 0, 1}, eng::textures::light_pool(64, 0.75f));
    pool_mat->unlit = pool_mat->transparent = pool_mat->additive = pool_mat->double_sided = true;
    auto* sky = dynamic_cast<eng::SkyWeather*>(root.world().find_component_by_type("SkyWeather", true));
    if (sky) {
      sky->add_night_material(pool_mat);
      sky->add_night_material(mats[1]);
    }
  }
  int n = 0;
  for (auto& [key, set] : cells) {
    set->fit(model->bounds_min, model->bounds_max);
    if (lamp) {
      auto pools = std::make_shared<eng::InstanceSet>(*set);
      for (eng::Mat4& m : pools->matrices) m[3].y = kPoolHeight;
      pools->fit(pool_mesh->bounds_min, pool_mesh->bounds_max);
      auto* pr = root.world().create("Pools" + std::to_string(n), &root)->add<eng::MeshRenderer>();
      pr->mesh = pool_mesh;
      pr->instances = pools;
      pr->set_material(pool_mat);
      pr->cast_shadows = false;
    }
    eng::GameObject* o = root.world().create("Cell" + std::to_string(n++), &root);
    auto* r = o->add<eng::MeshRenderer>();
    r->mesh = model;
    r->instances = set;
    r->lod_mesh = far_model;
    r->lod_distance = kLodDistance;
    r->materials = mats;
    r->cast_shadows = k.model == "tree" || k.model == "lamp_post";
  }
}

}  // namespace

std::vector<eng::ObjectTemplate> SceneryTemplates(const content::SceneryTable& table, const world::RoadNetwork& network) {
  std::vector<eng::ObjectTemplate> out;
  for (const content::SceneryKind& k : table.kinds) {
    const world::RoadNetwork* net = &network;  // the app-wide world service keeps it
    out.push_back({"Scenery " + k.name, [k, net](eng::GameObject& root) { BuildKind(root, k, Places(k, *net)); }});
  }
  return out;
}

void BuildQualitySetting(eng::World& w, eng::GameObject* root, eng::GameObject* sun) {
  eng::GameObject* o = w.create("QualitySetting", root);
  o->set_active(false);  // it applies the quality when created: fields first
  auto* quality = o->add<QualitySetting>();
  content::Loaded<content::SceneryTable> table = content::LoadScenery(content::Dir() + "/world/scenery.json");
  if (!table.status.ok) w.log().error("Scenery: " + table.status.message());
  if (const world::RoadNetwork* net = w.service<world::WorldService>().network()) {
    quality->scenery_templates = SceneryTemplates(table.data, *net);
    for (const auto& row : table.data.levels) quality->scenery_levels.push_back(row);
  }
  quality->directional_light = sun;
  o->set_active(true);
}

}  // namespace scenes
