#include "scenes/driving_parts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <string>

#include "driving/wipers.h"
#include "gameplay/collision_damage.h"
#include "gameplay/fuel_station.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "scenes/scene_models.h"
#include "scenes/world_scene.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vec3;

// Makes a child with a mesh but no collider, placed in the parent's frame; callers add the layer
// and collider where it must be solid.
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
// The islands' inner faces are at 4.5 - 0.7 = 3.8 m, so the lane is 7.6 m wide and this 5 m volume
// keeps 1.3 m clear of them on either side.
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
  // Position and heading are set in the world, so the station stands on its anchor wherever the
  // holder is; everything below is local to the station.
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
  // Turned on its corner, the 2.2 m square reaches about 1.56 m below its centre at 9 m, well
  // clear of the canopy's top at 6.3 m.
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

GameObject* BuildCargoLoad(eng::World& w, GameObject* parent, const std::string& name, const std::string& model, int count) {
  // How a kind's pieces lie: in a row along the deck (each stretched to its share of it), stacked
  // the deck's whole length (logs nest into the layer below), or on the carrier's two decks.
  enum class Lay { Row, Stack, Decks };
  struct Kind {
    const char* model;
    Lay lay;
    float step;  // of a piece's height, from one layer to the next
  };
  static const Kind kKinds[] = {{"logs", Lay::Stack, 0.86f}, {"beams", Lay::Stack, 1.0f}, {"cars", Lay::Decks, 0.0f}};
  Kind kind{"", Lay::Row, 1.0f};
  for (const Kind& k : kKinds)
    if (model == k.model) kind = k;
  constexpr float kLoadLength = 10.5f;  // of the 12 m deck, clear of its ends
  constexpr float kUpperDeck = 2.0f;    // the car carrier's upper deck above the trailer's
  constexpr float kGap = 0.08f;
  constexpr float kPieceMass = 200.0f;
  constexpr float kPieceFriction = 0.85f;  // loose on the deck's 0.7: it slides beyond about 0.6 g
  // Straps of different strength: abuse loosens the weakest first (not always the front piece).
  constexpr float kWeakestStrap = 0.9f, kStrapStep = 1.4f;
  const int n = std::max(count, 1);
  // Ranks i * stride + 1 (mod n) go round every piece once only for a stride prime to n (3 pieces
  // with stride 3 were all one strength and gave together).
  int stride = 3;
  while (std::gcd(stride, n) != 1) ++stride;
  const std::string file = "cargo_" + model;
  Vec3 lo{-1.1f, 0.0f, -0.7f}, hi{1.1f, 1.6f, 0.7f};  // a plain crate when the model is missing
  const bool has_model = ModelBounds(w, file, lo, hi);
  const Vec3 size = hi - lo;
  static const eng::MeshPtr kFallback = eng::meshes::box({1, 1, 1});
  static const eng::MaterialPtr kFallbackMat = eng::make_material({0.65f, 0.5f, 0.3f, 1});

  GameObject* load = w.create(name, parent);
  load->set_active(false);
  const int per_deck = kind.lay == Lay::Decks ? (n + 1) / 2 : n;
  for (int i = 0; i < n; ++i) {
    float length = kLoadLength / static_cast<float>(per_deck) - kGap;
    float z = -kLoadLength * 0.5f + (static_cast<float>(i % per_deck) + 0.5f) * (kLoadLength / static_cast<float>(per_deck));
    float base = 0.0f, x = 0.0f;
    if (kind.lay == Lay::Stack) {
      length = kLoadLength;
      z = 0.0f;
      base = static_cast<float>(i) * size.y * kind.step;
      if (kind.step < 1.0f) x = (i % 2 ? 0.5f : -0.5f) * size.x / 8.0f;  // a layer sits in the hollows of the one below
    } else if (kind.lay == Lay::Decks && i >= per_deck) {
      base = kUpperDeck;
    }
    // Pieces as long as the model's own stay as they are; a row's pieces stretch to their share.
    const float stretch = kind.lay == Lay::Decks ? 1.0f : length / std::max(size.z, 0.1f);
    const Vec3 box{size.x, size.y, kind.lay == Lay::Decks ? std::min(size.z, length) : length};
    GameObject* piece = w.create("Piece" + std::to_string(i), load);
    piece->set_local_position({x, base + box.y * 0.5f + 0.01f, z});
    GameObject* look = w.create("Model", piece);
    look->set_local_position({-(lo.x + hi.x) * 0.5f, -box.y * 0.5f - lo.y, -(lo.z + hi.z) * 0.5f * stretch});
    look->set_local_scale({1.0f, 1.0f, stretch});
    if (has_model) {
      AddModel(look, file, {}, nullptr, 35.0f);
    } else {
      look->set_local_position(Vec3(0.0f));
      look->set_local_scale(box);
      auto* r = look->add<eng::MeshRenderer>();
      r->mesh = kFallback;
      r->set_material(kFallbackMat);
    }
    auto* collider = piece->add<eng::BoxCollider>(box);
    collider->friction = kPieceFriction;
    // Strapped down: part of the trailer until its straps give; they do not all give at once.
    auto* lashing = piece->add<CargoLashing>();
    lashing->piece_mass = kPieceMass;
    lashing->strap_strength = kWeakestStrap + kStrapStep * static_cast<float>((i * stride + 1) % n);
    piece->add<ItemDamageHandling>();
  }
  return load;
}

void CabWipers(eng::World& w, GameObject* wipers) {
  if (!wipers) return;
  static auto rubber = eng::make_material({0.04f, 0.04f, 0.045f, 1});
  // The glass leans back about 12 degrees from upright; the blades lie on its outer face.
  GameObject* glass = w.create("WiperPlane", wipers);
  glass->set_local_euler({-12.0f, 0.0f, 0.0f});
  auto* blades = wipers->add<WiperBlades>();
  blades->animator = wipers->get<eng::ui::Animator>();
  for (float x : {-0.62f, 0.36f}) {
    GameObject* pivot = w.create("WiperPivot", glass);
    pivot->set_local_position({x, 0.03f, 0.07f});
    Part(w, pivot, "Arm", {0.0f, 0.36f, 0.0f}, eng::meshes::box({0.025f, 0.72f, 0.02f}), rubber);
    Part(w, pivot, "Blade", {0.0f, 0.4f, 0.015f}, eng::meshes::box({0.035f, 0.7f, 0.025f}), rubber);
    blades->blades.push_back(pivot);
  }
  // Inside the glass, so the driver sees the drops over the road.
  static eng::TexturePtr drop_picture = eng::textures::raindrops(512, 168);
  auto drops = eng::make_material({1, 1, 1, 0}, drop_picture);
  drops->transparent = true;
  drops->unlit = true;
  drops->double_sided = true;
  GameObject* layer = Part(w, glass, "RainDrops", {0.0f, 0.37f, -0.05f}, eng::meshes::box({2.15f, 0.7f, 0.004f}), drops);
  auto* r = layer->get<eng::MeshRenderer>();
  r->cast_shadows = false;
  r->set_enabled(false);
  auto* rain = layer->add<WindscreenRain>();
  rain->drops = r;
  rain->wipers = blades;
}

// Gives the wheel its mesh children. When this runs before BuildCabInterior, HasModel finds a
// renderer there and no second rim is added.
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
    // Each box is as long as its share of the ring, 2 * pi * 0.22 / 16 = 0.086 m, plus 1 cm, so
    // that neighbours overlap and no gaps show.
    GameObject* seg = Part(w, model, "Rim", {radius * std::cos(ang), 0.0f, radius * std::sin(ang)},
                           eng::meshes::box({0.04f, 0.04f, 2.0f * 3.14159265f * radius / segments + 0.01f}), rim);
    // The yaw turns the box's long z side onto the ring's tangent; it is negative because the
    // ring's angle runs from x toward z, against the sense of yaw.
    seg->set_local_euler({0.0f, -glm::degrees(ang), 0.0f});
  }
  Part(w, model, "Hub", Vec3(0.0f), eng::meshes::box({0.09f, 0.05f, 0.09f}), hub_mat);
  for (float side : {-1.0f, 1.0f})
    Part(w, model, "Spoke", {side * radius * 0.5f, 0.0f, 0.0f}, eng::meshes::box({radius, 0.025f, 0.04f}), hub_mat);
  Part(w, model, "Spoke", {0.0f, 0.0f, radius * 0.5f}, eng::meshes::box({0.04f, 0.025f, radius}), hub_mat);
}

}  // namespace scenes
