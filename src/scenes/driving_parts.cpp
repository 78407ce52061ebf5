#include "scenes/driving_parts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "gameplay/collision_damage.h"
#include "gameplay/fuel_station.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "scenes/world_scene.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vec3;

GameObject* Part(eng::World& w, GameObject* parent, const std::string& name, Vec3 at, eng::MeshPtr mesh,
                 eng::MaterialPtr mat) {
  GameObject* o = w.create(name, parent);
  o->set_local_position(at);
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->set_material(std::move(mat));
  return o;
}

// Station layout, in the station's frame (+z into the lot from its entrance).
constexpr float kCanopyHeight = 6.0f;
constexpr Vec3 kCanopySize{18.0f, 0.6f, 16.0f};
constexpr float kPumpOffset = 4.5f;            // pump islands either side of the lane
constexpr Vec3 kRefuelVolume{5.0f, 4.0f, 10.0f};  // over the lane between the pumps

void Station(eng::World& w, GameObject* holder, const world::Anchor& a, int n) {
  static auto white = eng::make_material({0.92f, 0.93f, 0.95f, 1});
  static auto green = [] {
    auto m = eng::make_material({0.1f, 0.65f, 0.3f, 1});
    m->emission = {0.05f, 0.4f, 0.15f, 1};
    return m;
  }();
  static auto grey = eng::make_material({0.35f, 0.36f, 0.4f, 1});
  static auto red = eng::make_material({0.8f, 0.15f, 0.12f, 1});

  GameObject* st = w.create("FuelStation" + std::to_string(n), holder);
  st->set_position(a.position);
  st->set_euler({0.0f, a.heading, 0.0f});

  Part(w, st, "Canopy", {0, kCanopyHeight, 0}, eng::meshes::box(kCanopySize), white);
  Part(w, st, "CanopyBand", {0, kCanopyHeight - 0.5f, 0}, eng::meshes::box({kCanopySize.x + 0.1f, 0.4f, kCanopySize.z + 0.1f}),
       green);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      // The pillars stand on the islands, clear of the lane: solid like any building.
      GameObject* pillar = Part(w, st, "Pillar", {sx * kPumpOffset, kCanopyHeight * 0.5f, sz * 5.0f},
                                eng::meshes::box({0.5f, kCanopyHeight, 0.5f}), grey);
      pillar->set_layer(kLayerBuildings);
      pillar->add<eng::BoxCollider>(Vec3(0.5f, kCanopyHeight, 0.5f));
    }
  for (float sx : {-1.0f, 1.0f}) {
    GameObject* island = Part(w, st, "PumpIsland", {sx * kPumpOffset, 0.1f, 0}, eng::meshes::box({1.4f, 0.2f, 12.0f}), grey);
    island->set_layer(kLayerIslands);
    island->add<eng::BoxCollider>(Vec3(1.4f, 0.2f, 12.0f));
    for (float sz : {-2.0f, 2.0f}) {
      GameObject* pump = Part(w, st, "Pump", {sx * kPumpOffset, 1.0f, sz}, eng::meshes::box({0.8f, 1.8f, 1.0f}), red);
      pump->set_layer(kLayerBuildings);
      pump->add<eng::BoxCollider>(Vec3(0.8f, 1.8f, 1.0f));
    }
  }

  GameObject* refuel = w.create("RefuelPoint", st);
  refuel->set_local_position({0, kRefuelVolume.y * 0.5f, 0});
  refuel->add<eng::BoxCollider>(kRefuelVolume, Vec3(0.0f), true);
  refuel->add<FuelRefillTrigger>();

  // A spinning sign high over the canopy, seen from the road.
  GameObject* pointer = Part(w, st, "FuelPointer", {0, kCanopyHeight + 3.0f, -kCanopySize.z * 0.5f},
                             eng::meshes::box({2.2f, 2.2f, 0.3f}), green);
  pointer->set_local_euler({0.0f, 0.0f, 45.0f});
  pointer->add<FuelPointerRotation>();
}

}  // namespace

GameObject* BuildFuelStations(eng::World& w, GameObject* parent) {
  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  if (!net) return nullptr;
  GameObject* holder = w.create("FuelStations", parent);
  int n = 0;
  for (const world::Anchor* a : net->anchors_of(world::AnchorKind::FuelStation)) Station(w, holder, *a, n++);
  return holder;
}

GameObject* BuildCargoLoad(eng::World& w, GameObject* parent, const std::string& name, const std::string& model,
                          eng::Color color, int count) {
  // Cross-section of a piece (width, height) and whether it is round.
  struct Kind {
    const char* model;
    float width, height;
    bool round;
  };
  static const Kind kKinds[] = {{"crates", 2.2f, 1.6f, false},  {"cars", 2.0f, 1.5f, false},
                                {"pipes", 1.8f, 1.8f, true},    {"logs", 1.8f, 1.8f, true},
                                {"tank", 1.8f, 1.8f, true},     {"drums", 1.8f, 1.8f, true},
                                {"panels", 2.3f, 0.6f, false},  {"container", 2.45f, 2.5f, false},
                                {"beams", 2.0f, 0.8f, false},   {"machine", 2.2f, 2.0f, false}};
  Kind kind = kKinds[std::size(kKinds) - 1];
  for (const Kind& k : kKinds)
    if (model == k.model) kind = k;
  constexpr float kLoadLength = 10.5f;  // of the 12 m deck, clear of its ends
  constexpr float kGap = 0.08f;
  constexpr float kPieceMass = 200.0f;
  constexpr float kPieceFriction = 0.85f;  // loose on the deck's 0.7: it slides beyond about 0.6 g
  // Straps of different strength: abuse loosens the weakest first (not always the front piece).
  constexpr float kWeakestStrap = 0.9f, kStrapStep = 1.4f;
  const int n = std::max(count, 1);
  const float length = kLoadLength / static_cast<float>(n) - kGap;

  GameObject* load = w.create(name, parent);
  load->set_active(false);
  auto mat = eng::make_material(color);
  for (int i = 0; i < n; ++i) {
    float z = -kLoadLength * 0.5f + (static_cast<float>(i) + 0.5f) * (kLoadLength / static_cast<float>(n));
    GameObject* piece = w.create("Piece" + std::to_string(i), load);
    piece->set_local_position({0.0f, kind.height * 0.5f + 0.01f, z});
    GameObject* look = w.create("Model", piece);
    look->set_local_position({0.0f, -kind.height * 0.5f, 0.0f});
    auto* r = look->add<eng::MeshRenderer>();
    if (kind.round) {
      r->mesh = eng::meshes::cylinder(kind.width * 0.5f, length, 16);
      look->set_local_position(Vec3(0.0f));
      look->set_local_euler({0.0f, 90.0f, 0.0f});  // the cylinder's axis along the deck
    } else if (model == "crates") {
      r->mesh = eng::meshes::cargo_crate({kind.width, kind.height, length});
    } else {
      r->mesh = eng::meshes::box({kind.width, kind.height, length});
      look->set_local_position(Vec3(0.0f));
    }
    r->set_material(mat);
    auto* box = piece->add<eng::BoxCollider>(Vec3(kind.width, kind.height, length));
    box->friction = kPieceFriction;
    // Strapped down: part of the trailer until its straps give; they do not all give at once.
    auto* lashing = piece->add<CargoLashing>();
    lashing->piece_mass = kPieceMass;
    lashing->strap_strength = kWeakestStrap + kStrapStep * static_cast<float>((i * 3 + 1) % n);
    piece->add<ItemDamageHandling>();
  }
  return load;
}

void CabSteeringWheel(eng::World& w, GameObject* steering_wheel) {
  if (!steering_wheel) return;
  // The column leans back toward the driver: its axis (the wheel's y) points up and rearward.
  steering_wheel->set_local_euler({-60.0f, 0.0f, 0.0f});
  static auto rim = eng::make_material({0.24f, 0.22f, 0.2f, 1});
  static auto hub_mat = eng::make_material({0.3f, 0.3f, 0.33f, 1});
  GameObject* model = w.create("Model", steering_wheel);
  const float radius = 0.22f;
  const int segments = 16;
  for (int i = 0; i < segments; ++i) {
    float ang = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
    GameObject* seg = Part(w, model, "Rim", {radius * std::cos(ang), 0.0f, radius * std::sin(ang)},
                           eng::meshes::box({0.04f, 0.04f, 2.0f * 3.14159265f * radius / segments + 0.01f}), rim);
    seg->set_local_euler({0.0f, -glm::degrees(ang), 0.0f});
  }
  Part(w, model, "Hub", Vec3(0.0f), eng::meshes::box({0.09f, 0.05f, 0.09f}), hub_mat);
  for (float side : {-1.0f, 1.0f})
    Part(w, model, "Spoke", {side * radius * 0.5f, 0.0f, 0.0f}, eng::meshes::box({radius, 0.025f, 0.04f}), hub_mat);
  Part(w, model, "Spoke", {0.0f, 0.0f, radius * 0.5f}, eng::meshes::box({0.04f, 0.025f, radius}), hub_mat);
}

}  // namespace scenes
