/*
 * Dresses a world as an evening street with a truck and trailer standing in it, and adds the
 * camera that looks at them. BuildMenuBackdrop sets the sky, fog and ambient light on the world
 * itself, then hangs ground, street, buildings, lamps, trees and parked cars under one root. Rig
 * adds the truck and trailer and returns the truck, because the camera's orbit, added last, takes
 * it as its target. Shapes come either from procedural meshes or from named models through
 * AddModel.
 */
#include "scenes/menu_backdrop.h"

#include <cmath>
#include <string>

#include "frontend/menu_scenery.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/render/surface_textures.h"
#include "platform/vehicle/templates.h"
#include "scenes/scene_models.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vec3;

// Each call makes a new material, so parts meant to share one are handed the same pointer.
eng::MaterialPtr Mat(eng::Color c, eng::TexturePtr tex = nullptr, float smooth = 0.2f) {
  auto m = eng::make_material(c, std::move(tex));
  m->smoothness = smooth;
  return m;
}

// Position and yaw are local to `parent`, so the rig's parts are placed from the truck's or
// trailer's own origin.
GameObject* Piece(eng::World& w, GameObject* parent, const std::string& name, Vec3 at, float yaw = 0.0f) {
  GameObject* o = w.create(name, parent);
  o->set_local_position(at);
  o->set_local_euler({0.0f, yaw, 0.0f});
  return o;
}

// A wheel at `at` (hub outwards on both sides), a rim set over the tyre when given.
void Wheel(eng::World& w, GameObject* parent, Vec3 at, const std::string& rim, const eng::MaterialPtr& rim_paint) {
  // The half turn for negative x lets one tyre model serve both sides; the rim is a child of the
  // tyre and turns with it.
  GameObject* t = Piece(w, parent, "Tyre", at, at.x < 0.0f ? 180.0f : 0.0f);
  AddModel(t, "tyre");
  if (!rim.empty()) AddModel(Piece(w, t, "Rim", Vec3(0.0f)), rim, {{"Rim", rim_paint}});
}

// The rig on show: a high-roofed cab-over in blue with chrome rims, a flatbed of containers.
GameObject* Rig(eng::World& w, GameObject* root) {
  GameObject* truck = Piece(w, root, "MenuTruck", {1.9f, 0.0f, 6.5f});
  AddModel(Piece(w, truck, "Model", Vec3(0.0f)), "truck_3", {{"Paint", Mat({0.12f, 0.28f, 0.66f, 1}, nullptr, 0.7f)}});
  const auto chrome = Mat({0.85f, 0.85f, 0.88f, 1}, nullptr, 0.8f);
  // The range binds to a member of the temporary, which keeps the whole TruckParams alive until
  // the loop ends.
  for (const eng::WheelSpec& s : eng::TruckParams{}.wheels) Wheel(w, truck, s.position, "wheel_star", chrome);
  // The trailer's kingpin over the fifth wheel.
  GameObject* trailer = Piece(w, root, "MenuTrailer", {1.9f, 0.0f, 6.5f - 1.9f - 5.0f});
  // The trailer's origin works out at z = 6.5 - 1.9 - 5.0 = -0.4. It is a sibling of the truck,
  // not a child, so moving the truck means changing both positions.
  AddModel(Piece(w, trailer, "Model", Vec3(0.0f)), "trailer_chassis", {{"Paint", Mat({0.55f, 0.56f, 0.6f, 1})}});
  AddModel(Piece(w, trailer, "Legs", {0.0f, 0.6f, 3.0f}), "landing_legs");
  const auto steel = Mat({0.62f, 0.63f, 0.66f, 1});
  for (const eng::WheelSpec& s : eng::TrailerParams{}.wheels) Wheel(w, trailer, s.position, "wheel_disc", steel);
  const eng::Color boxes[] = {{0.7f, 0.2f, 0.14f, 1}, {0.15f, 0.35f, 0.6f, 1}, {0.85f, 0.6f, 0.15f, 1}, {0.2f, 0.5f, 0.3f, 1}};
  // The containers stand at z = -4.0, -1.38, 1.24 and 3.86. The bound must not exceed the number
  // of colours in `boxes`.
  for (int i = 0; i < 4; ++i)
    AddModel(Piece(w, trailer, "Container", {0.0f, 1.45f, -4.0f + 2.62f * static_cast<float>(i)}), "cargo_container",
             {{"Paint", Mat(boxes[i], nullptr, 0.3f)}});
  return truck;
}

}  // namespace

GameObject* BuildMenuBackdrop(eng::World& w) {
  GameObject* root = w.create("MenuScenery");
  // An evening: a low warm sun, the sky going from gold at the horizon to deep blue.
  auto& look = eng::RenderSettings::get(w);
  look.sky_top = {0.16f, 0.26f, 0.5f, 1};
  look.sky_horizon = {0.96f, 0.64f, 0.42f, 1};
  look.sky_ground = {0.2f, 0.2f, 0.22f, 1};
  look.fog = true;
  look.fog_start = 80.0f;
  look.fog_end = 420.0f;
  look.fog_color = {0.78f, 0.6f, 0.5f, 1};
  look.ambient_sky = {0.42f, 0.42f, 0.52f, 1};
  look.ambient_ground = {0.22f, 0.2f, 0.2f, 1};
  GameObject* sun = Piece(w, root, "Sun", Vec3(0.0f));
  sun->set_euler({16.0f, -62.0f, 0.0f});
  auto* light = sun->add<eng::Light>();
  light->type = eng::LightType::Directional;
  light->color = {1.0f, 0.74f, 0.5f, 1};
  light->intensity = 1.0f;

  namespace tx = eng::textures;
  // Ground, the street and its pavements.
  auto* grass = Piece(w, root, "Ground", {0.0f, -0.02f, 0.0f})->add<eng::MeshRenderer>();
  // The ground lies 0.02 below the street, so the two surfaces do not fight for the same depth.
  grass->mesh = eng::meshes::plane({600, 600}, 16.0f);
  grass->set_material(Mat({1, 1, 1, 1}, tx::grain(128, {0.36f, 0.5f, 0.28f, 1}, 0.25f, 4)));
  auto* street = Piece(w, root, "Street", {0.0f, 0.0f, -200.0f})->add<eng::MeshRenderer>();
  street->mesh = eng::meshes::road_strip(400.0f, 12.0f, 2, 0.4f);
  // Materials pair with the mesh's sub-meshes by position, so their order matters.
  street->materials = {Mat({0.42f, 0.42f, 0.44f, 1}, tx::asphalt(), 0.25f), Mat({0.66f, 0.66f, 0.63f, 1}),
                       Mat({0.95f, 0.95f, 0.9f, 1})};
  const auto paving = Mat({1, 1, 1, 1}, tx::paving(128, {0.62f, 0.6f, 0.56f, 1}, 2));
  // Each pavement is 6 wide around x = 9.4, so it spans 6.4 to 12.4 and ends where the building
  // fronts begin. Lamps and trees share its height of 0.14.
  for (float side : {-1.0f, 1.0f}) {
    auto* walk = Piece(w, root, "Pavement", {side * 9.4f, 0.14f, 0.0f})->add<eng::MeshRenderer>();
    walk->mesh = eng::meshes::plane({6.0f, 400.0f}, 2.0f);
    walk->set_material(paving);
  }
  // Buildings along both sides, their windows lit for the evening.
  const auto glass = Mat({0.32f, 0.38f, 0.46f, 1}, nullptr, 0.9f);
  glass->emission = {0.32f, 0.26f, 0.16f, 1};
  const auto roof = Mat({0.35f, 0.35f, 0.37f, 1});
  const eng::Color walls[] = {{0.78f, 0.74f, 0.66f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.8f, 0.62f, 0.5f, 1}, {0.7f, 0.7f, 0.72f, 1}};
  // Even indices go left and odd ones right. The integer division gives each pair one z: -150 for
  // 0 and 1, -108.2 for 2 and 3, up to 100.8 for 12 and 13.
  for (int i = 0; i < 14; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float z = -150.0f + 22.0f * static_cast<float>(i / 2) * 1.9f;
    // The remainder runs from 0 to 4, so heights lie between 12 and 48 in a scattered order: 12,
    // 30, 48, 21, 39.
    const float h = 12.0f + 9.0f * static_cast<float>((i * 7) % 5);
    const Vec3 size{14.0f, h, 18.0f};
    auto* b = Piece(w, root, "Building", {side * (12.4f + size.x * 0.5f), 0.0f, z})->add<eng::MeshRenderer>();
    b->mesh = eng::meshes::building(size, 3.4f);
    b->materials = {Mat(walls[i % 4]), glass, roof};
  }
  // Street lamps, lit, and trees between them.
  const auto pole = Mat({0.32f, 0.33f, 0.36f, 1});
  const auto head = Mat({1.0f, 0.95f, 0.8f, 1});
  head->emission = {0.9f, 0.75f, 0.45f, 1};
  for (int i = 0; i < 8; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float z = -60.0f + 18.0f * static_cast<float>(i);
    GameObject* post = Piece(w, root, "StreetLamp", {side * 7.2f, 0.14f, z}, side > 0 ? -90.0f : 90.0f);
    auto* r = post->add<eng::MeshRenderer>();
    r->mesh = eng::meshes::lamp_post(8.0f);
    r->materials = {pole, head};
    // Lamps stand at z = -60, -42 and so on to 66, and just those at -6, 12 and 30 pass this test.
    // The others glow by their emission alone; -24 is exactly 30 away and fails.
    if (std::abs(z - 6.0f) < 30.0f) {
      GameObject* glow = Piece(w, root, "LampLight", {side * 6.0f, 7.6f, z});
      auto* l = glow->add<eng::Light>();
      l->type = eng::LightType::Point;
      l->color = {1.0f, 0.8f, 0.55f, 1};
      l->intensity = 1.4f;
      l->range = 22.0f;
    }
    AddModel(Piece(w, root, "Tree", {side * 10.5f, 0.14f, z + 9.0f}, static_cast<float>(i * 47)), i % 3 ? "prop_broadleaf" : "prop_fir");
  }
  // A car or two parked across the street.
  AddModel(Piece(w, root, "Car", {-3.0f, 0.0f, 30.0f}, 180.0f), "car_saloon", {{"Paint", Mat({0.75f, 0.1f, 0.1f, 1}, nullptr, 0.7f)}});
  AddModel(Piece(w, root, "Car", {-3.0f, 0.0f, -34.0f}, 180.0f), "car_van", {{"Paint", Mat({0.9f, 0.9f, 0.88f, 1}, nullptr, 0.7f)}});

  GameObject* truck = Rig(w, root);
  GameObject* cam_obj = Piece(w, root, "Main Camera", Vec3(0.0f));
  cam_obj->set_tag("MainCamera");
  auto* cam = cam_obj->add<eng::Camera>();
  cam->field_of_view = 42.0f;
  // The far plane lies beyond the end of the fog at 420, so distant things fade out before they
  // are cut off.
  cam->far_clip = 600.0f;
  // The camera swings round the rig's front quarter, clear of the buildings either side.
  auto* orbit = cam_obj->add<MenuCameraOrbit>();
  orbit->target = truck;
  orbit->look_offset = {0.0f, 1.6f, -5.0f};
  orbit->radius = 16.0f;
  orbit->height = 3.4f;
  orbit->angle = 328.0f;
  orbit->turn_left = 16.0f;
  orbit->sweep = 24.0f;
  orbit->degrees_per_second = 3.0f;
  return root;
}

}  // namespace scenes
