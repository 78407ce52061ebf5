#include "scenes/scenery_scene.h"

#include <cmath>
#include <map>
#include <utility>

#include "content/status.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "settings/quality_setting.h"
#include "world/road_network.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::Vec3;

constexpr float kCell = 400.0f;  // metres: props merge into one mesh per cell, so distance culling still bites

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
    float carry = k.spacing * 0.5f;  // the first prop half a spacing in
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

// The props merged into one mesh per cell (sub-mesh by sub-mesh).
void BuildKind(eng::GameObject& root, const content::SceneryKind& k, const std::vector<Prop>& props) {
  eng::MeshPtr model = PropMesh(k.model);
  std::vector<eng::MaterialPtr> mats = PropMaterials(k.model);
  const std::size_t subs = static_cast<std::size_t>(model->submesh_count());
  // Each sub-mesh on its own, indexed from 0, once.
  std::vector<std::vector<eng::Vertex>> part_v(subs);
  std::vector<std::vector<std::uint32_t>> part_i(subs);
  for (std::size_t s = 0; s < subs; ++s) {
    eng::SubMesh sm = model->submesh(static_cast<int>(s));
    std::map<std::uint32_t, std::uint32_t> remap;
    for (std::uint32_t n = 0; n < sm.count; ++n) {
      std::uint32_t src = model->indices[sm.first + n];
      auto [it, fresh] = remap.emplace(src, static_cast<std::uint32_t>(part_v[s].size()));
      if (fresh) part_v[s].push_back(model->vertices[src]);
      part_i[s].push_back(it->second);
    }
  }
  struct Parts {
    std::vector<std::vector<eng::Vertex>> v;
    std::vector<std::vector<std::uint32_t>> i;
  };
  std::map<std::pair<int, int>, Parts> cells;
  for (const Prop& p : props) {
    auto key = std::make_pair(static_cast<int>(std::floor(p.at.x / kCell)), static_cast<int>(std::floor(p.at.z / kCell)));
    Parts& c = cells[key];
    c.v.resize(subs);
    c.i.resize(subs);
    eng::Quat turn = glm::angleAxis(p.yaw, Vec3(0, 1, 0));
    for (std::size_t s = 0; s < subs; ++s) {
      const std::uint32_t base = static_cast<std::uint32_t>(c.v[s].size());
      for (eng::Vertex v : part_v[s]) {
        v.position = p.at + turn * (v.position * k.scale);
        v.normal = turn * v.normal;
        c.v[s].push_back(v);
      }
      for (std::uint32_t i : part_i[s]) c.i[s].push_back(base + i);
    }
  }
  int n = 0;
  for (auto& [key, c] : cells) {
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = "Scenery " + k.name;
    for (std::size_t s = 0; s < subs; ++s) {
      eng::SubMesh sm;
      sm.first = static_cast<std::uint32_t>(mesh->indices.size());
      const std::uint32_t base = static_cast<std::uint32_t>(mesh->vertices.size());
      for (std::uint32_t i : c.i[s]) mesh->indices.push_back(base + i);
      mesh->vertices.insert(mesh->vertices.end(), c.v[s].begin(), c.v[s].end());
      sm.count = static_cast<std::uint32_t>(mesh->indices.size()) - sm.first;
      mesh->submeshes.push_back(sm);
    }
    mesh->changed();
    eng::GameObject* o = root.world().create("Cell" + std::to_string(n++), &root);
    auto* r = o->add<eng::MeshRenderer>();
    r->mesh = mesh;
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
