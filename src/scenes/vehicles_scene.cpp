#include "scenes/vehicles_scene.h"
#include "scenes/driving_parts.h"

#include "scenes/cab_interior.h"

#include <algorithm>

#include "cameras/camera_info.h"
#include "driving/engine_sound.h"
#include "gameplay/collision_damage.h"
#include "gameplay/parking.h"

#include "cargo/trailer_items.h"
#include "driving/mobile_input_manager.h"
#include "navigation/map_geometry.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/templates.h"
#include "scenes/scene_models.h"
#include "ui/ui_manager.h"
#include "gameplay/vehicle_setting.h"

namespace scenes {

namespace {

using content::CargoSpec;
using content::PaintSpec;
using content::TrailerSpec;
using content::TruckRims;
using content::TruckSpec;
using eng::GameObject;
using eng::Vec3;

// Emission defaults to black, so a part glows only when the caller passes a second colour.
eng::MaterialPtr Mat(eng::Color c, eng::Color emission = {0, 0, 0, 1}) {
  auto m = eng::make_material(c);
  m->emission = emission;
  return m;
}

// The position is in the parent's space. Passing active = false still builds the object and its
// place in the tree, leaving it switched off until something activates it.
GameObject* Child(eng::World& w, GameObject* parent, const std::string& name, Vec3 at = Vec3(0.0f), bool active = true) {
  GameObject* o = w.create(name, parent);
  o->set_local_position(at);
  o->set_active(active);
  return o;
}

// The route finder on the truck with its two lines: the arrow trail on the
// road and the route line the mini-map draws.
void RouteFinder(eng::World& w, GameObject* truck) {
  auto* route = Child(w, truck, "Navigation", {0.0f, 0.0f, 4.0f})->add<ShortestPathHandling>();
  static eng::TexturePtr arrows = eng::textures::arrows();
  for (int i = 0; i < 2; ++i) {
    GameObject* o = w.create(i == 0 ? "RouteTrail" : "RouteMapLine");
    o->set_euler({90.0f, 0.0f, 0.0f});  // lying flat, facing up
    // The map line is only read by the mini-map (which copies its points): on the maps' layer it is
    // never drawn under the road by the player's camera.
    if (i == 1) o->set_layer(maps::kMapLayer);
    auto* line = o->add<eng::LineRenderer>();
    line->alignment = eng::LineAlignment::TransformZ;
    line->use_world_space = true;
    line->start_width = line->end_width = i == 0 ? 2.2f : 6.0f;
    eng::Material& m = line->own_material();
    m.unlit = true;
    m.transparent = true;
    if (i == 0) {
      m.texture = arrows;
      line->texture_mode = eng::LineTextureMode::Tile;
      line->start_color = line->end_color = {1, 1, 1, 0.85f};
    } else {
      line->start_color = line->end_color = {0.1f, 0.6f, 1.0f, 1.0f};
    }
    route->lineR[static_cast<std::size_t>(i)] = line;
  }
}

// A camera anchor; chase anchors carry how far behind and how high the camera rides.
GameObject* CameraAnchor(eng::World& w, GameObject* parent, int slot, Vec3 at, float chase_height = 0.0f,
                         float chase_distance = 0.0f) {
  GameObject* o = Child(w, parent, "View" + std::to_string(slot), at);
  // Fixed views look back at the vehicle's middle.
  eng::Vec3 to_middle = eng::Vec3(0.0f, 1.5f, 0.0f) - at;
  // The length test keeps normalize from dividing by zero. The truck's chase anchors at (0, 1.5,
  // 0) are exactly on the middle, so they get no rotation of their own and keep the parent's.
  if (glm::length(to_middle) > 0.1f) o->set_local_rotation(glm::quatLookAtLH(glm::normalize(to_middle), eng::kUp));
  // A positive distance is what marks a chase anchor. Without it no CameraInfo is added, so the
  // absence of that component tells a plain view from a chase view.
  if (chase_distance > 0.0f) {
    auto* info = o->add<CameraInfo>();
    info->height = chase_height;
    info->distance = chase_distance;
  }
  return o;
}

// The truck's seven views: 0 cab, 1 orbit centre, 2-4 fixed, 5 chase, 6 far chase.
GameObject* TruckCameraAnchors(eng::World& w, GameObject* truck) {
  // The anchors are added in slot order starting at 0, so the order of creation and the slot
  // number agree here.
  GameObject* angles = Child(w, truck, "CameraAngles");
  CameraAnchor(w, angles, 0, {-0.55f, 2.75f, 3.0f});
  CameraAnchor(w, angles, 1, {0.0f, 2.0f, 0.0f});
  CameraAnchor(w, angles, 2, {-6.0f, 2.5f, 9.0f});
  CameraAnchor(w, angles, 3, {9.0f, 2.0f, -1.0f});
  // From 14 up and 12 behind, the line to the middle is (0, -12.5, 12), a view down at about 46
  // degrees.
  CameraAnchor(w, angles, 4, {0.0f, 14.0f, -12.0f});
  CameraAnchor(w, angles, 5, {0.0f, 1.5f, 0.0f}, 4.5f, 13.0f);
  CameraAnchor(w, angles, 6, {0.0f, 1.5f, 0.0f}, 6.0f, 19.0f);
  return angles;
}

// The trailer's views, taken over once it is coupled, and the level-complete rise point.
void TrailerCameraAnchors(eng::World& w, GameObject* trailer) {
  // There is no cab view on a trailer, so the slots start at 1. The first anchor created is View1,
  // and creation order runs one behind the slot number, unlike on the truck.
  GameObject* views = Child(w, trailer, "CameraView");
  CameraAnchor(w, views, 1, {0.0f, 2.5f, 0.0f});
  CameraAnchor(w, views, 2, {0.0f, 2.5f, 0.0f});
  CameraAnchor(w, views, 3, {-7.0f, 3.0f, -12.0f});
  CameraAnchor(w, views, 4, {0.0f, 18.0f, -18.0f});
  // High enough that the cargo never sweeps over the HUD wheel on bends.
  CameraAnchor(w, views, 5, {0.0f, 2.0f, 3.0f}, 9.0f, 25.0f);
  CameraAnchor(w, views, 6, {0.0f, 2.0f, 3.0f}, 11.0f, 30.0f);
  // Hangs on the trailer itself rather than under CameraView, so it does not count among the
  // numbered views.
  Child(w, trailer, "GameOverView", {0.0f, 6.0f, -4.0f});
}

// Hands back the renderer so that callers such as Lamps can keep it and swap its materials later.
eng::MeshRenderer* Model(GameObject* o, eng::MeshPtr mesh, std::vector<eng::MaterialPtr> mats) {
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  return r;
}


// Gives the colour for both the lens material and the light source, so the two match. Headlights
// and the roof bar fall through to the warm white default.
eng::Color LampColor(VehicleLightType t) {
  switch (t) {
    case VehicleLightType::BrakeLight: return {1.0f, 0.1f, 0.05f, 1};
    case VehicleLightType::ReverseLight: return {1, 1, 1, 1};
    case VehicleLightType::LeftIndicator:
    case VehicleLightType::RightIndicator: return {1.0f, 0.6f, 0.05f, 1};
    default: return {1.0f, 0.97f, 0.85f, 1};
  }
}

// A lamp group: lens models at each point and the (switched-off) lights.
VehicleLights Lamps(eng::World& w, GameObject* parent, VehicleLightType type, std::vector<Vec3> points, bool spot,
                    const std::vector<LightMaterials>& mats) {
  VehicleLights group;
  group.light_type = type;
  GameObject* holder = Child(w, parent, std::string(eng::enum_name(type)));
  eng::MaterialPtr off = mats[static_cast<std::size_t>(type)].light_off_material;
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject* lens = Child(w, holder, "Lens" + std::to_string(i), points[i]);
    static const eng::MeshPtr kLens = eng::meshes::box({0.3f, 0.2f, 0.06f});
    group.renderers.push_back(Model(lens, kLens, {off}));
    GameObject* light_obj = Child(w, lens, "Light", Vec3(0.0f), false);
    auto* l = light_obj->add<eng::Light>();
    l->type = spot ? eng::LightType::Spot : eng::LightType::Point;
    l->color = LampColor(type);
    l->range = spot ? 40.0f : 4.0f;
    l->spot_angle = 50.0f;
    l->shadows = false;
    if (points[i].z < 0) light_obj->set_local_euler({0, 180, 0});
    group.lights.push_back(light_obj);
  }
  return group;
}

// A lamp's glow over the model's own lamp when it is on; when off the lens draws nothing (a black
// additive glow is skipped), and the model's lamp glass shows as it is.
std::vector<LightMaterials> LampMaterials() {
  std::vector<LightMaterials> out;
  for (VehicleLightType t : eng::enum_values<VehicleLightType>()) {
    eng::Color c = LampColor(t);
    auto off = Mat({0, 0, 0, 1});
    off->transparent = true;
    off->additive = true;
    off->unlit = true;
    out.push_back({t, Mat(c, c), off});
  }
  return out;
}

// Besides returning the texture, this registers it as a sprite under the paint's name so it can be
// found by that name later. A paint with an empty name is not registered.
eng::TexturePtr PaintTexture(const PaintSpec& p) {
  eng::TexturePtr tex = eng::textures::solid(p.color);
  tex->name = p.texture;
  if (!p.texture.empty()) eng::register_sprite(p.texture, tex);
  return tex;
}

}  // namespace

eng::ObjectTemplate GameTrailerTemplate(const TrailerSpec& catalogue_entry) {
  eng::TrailerParams p;
  p.name = catalogue_entry.name;
  p.mass = catalogue_entry.mass;
  // A flatbed: the deck's top is where the cargo stands.
  p.deck_size = {2.5f, 0.2f, 12.0f};
  p.deck_center = {0.0f, 1.35f, 0.0f};
  eng::ObjectTemplate physics = eng::trailer_template(p);
  eng::ObjectTemplate t;
  t.name = catalogue_entry.name;
  t.build = [physics, catalogue_entry](GameObject& root) {
    physics.build(root);
    eng::World& w = root.world();
    AddModel(Child(w, &root, "Model"), "trailer_chassis", {{"Paint", Mat({0.55f, 0.56f, 0.6f, 1})}},
             eng::meshes::trailer(12.0f, 2.5f, false), 50.0f);
    if (GameObject* legs = root.find_child("LandingLegs"))
      AddModel(Child(w, legs, "Model"), "landing_legs", {}, eng::meshes::box({2.0f, 1.2f, 0.3f}));
    // Tyres on the trailer's wheels, hub outwards.
    if (GameObject* holder = root.find_child("WheelColliders"))
      for (GameObject* wheel : holder->children())
        if (GameObject* m = wheel->find_child("Model")) {
          GameObject* tyre = Child(w, m, "Tyre");
          if (wheel->local_position().x < 0.0f) tyre->set_local_euler({0, 180, 0});
          AddModel(tyre, "tyre", {}, nullptr, 25.0f);
          static const eng::MaterialPtr steel = Mat({0.62f, 0.63f, 0.66f, 1});
          AddModel(Child(w, tyre, "Rim"), "wheel_disc", {{"Rim", steel}}, nullptr, 25.0f);
        }

    // Cargo: every model hidden until the job's kind is chosen.
    GameObject* cargo = Child(w, &root, "Cargo", {0, 1.45f, -0.5f});
    TrailerCameraAnchors(w, &root);
    root.add<TargetSet>();  // the distance read-out leads to the trailer first
    root.add<TruckCollision>();
    root.add<TrailerCollisionDamage>();
    auto* items = root.add<TrailerItems>();
    for (const CargoSpec& c : catalogue_entry.cargo) {
      TrailerItemInfo info;
      info.item_name = c.item_name;
      // Loose pieces, enough that losing the cargo's limit of them leaves some aboard.
      info.item = BuildCargoLoad(w, cargo, c.model + std::to_string(static_cast<int>(c.item_name)), c.model,
                                 std::clamp(c.damage_limit + 1, 2, 8));
      if (c.rod) {
        // What holds the load: the car carrier's upper deck, or stakes in the rails' pockets.
        GameObject* rod = Child(w, cargo, "Stakes" + std::to_string(static_cast<int>(c.item_name)), Vec3(0.0f), false);
        if (c.model != "cars" || !AddModel(rod, "cargo_car_deck", {}, nullptr, 50.0f)) {
          static const eng::MeshPtr kStake = eng::meshes::box({0.1f, 2.0f, 0.1f});
          static const eng::MaterialPtr kSteel = Mat({0.22f, 0.22f, 0.24f, 1});
          for (int i = 0; i < 4; ++i)
            for (float side : {-1.25f, 1.25f})
              Model(Child(w, rod, "Stake", {side, 1.0f, -4.5f + 3.0f * static_cast<float>(i)}), kStake, {kSteel});
        }
        info.rod = rod;
      }
      if (c.has_container_color) info.container_texture = eng::textures::solid(c.container_color);
      info.item_damage_limit = c.damage_limit;
      info.damage_message = c.damage_message;
      items->trailer_items.push_back(info);
    }

    // The lamps, switched along with the truck's.
    auto mats = LampMaterials();
    auto* lights = root.add<TrailerLights>();
    GameObject* lamps = Child(w, &root, "Lamps");
    lights->trailer_lights.push_back(Lamps(w, lamps, VehicleLightType::BrakeLight, {{-1.0f, 1.1f, -6.0f}, {1.0f, 1.1f, -6.0f}}, false, mats));
    lights->trailer_lights.push_back(Lamps(w, lamps, VehicleLightType::ReverseLight, {{-0.7f, 1.1f, -6.0f}, {0.7f, 1.1f, -6.0f}}, false, mats));
    lights->trailer_lights.push_back(Lamps(w, lamps, VehicleLightType::LeftIndicator, {{-1.2f, 1.1f, -6.0f}}, false, mats));
    lights->trailer_lights.push_back(Lamps(w, lamps, VehicleLightType::RightIndicator, {{1.2f, 1.1f, -6.0f}}, false, mats));

    // Its mini-map marker waits for the engine start.
    auto* marker = root.add<eng::MapMarker>();
    marker->icon = "MapTargetTrailer";
    marker->set_enabled(false);
    if (GameObject* pointers = root.find_child("AttachmentPointers"))
      for (GameObject* pointer : pointers->children())
        Model(Child(w, pointer, "Model"), eng::meshes::box({0.6f, 0.6f, 0.6f}), {Mat({0.1f, 0.6f, 1.0f, 1}, {0.1f, 0.6f, 1.0f, 1})});
  };
  return t;
}

namespace {

// A truck for show only (the garage's turntable): the drivable truck's object
// names and wheel places, without physics.
GameObject* ShowroomTruck(eng::World& w, GameObject* parent, const eng::TruckParams& p) {
  GameObject* truck = Child(w, parent, p.name);
  GameObject* holder = Child(w, truck, "WheelColliders");
  int i = 0;
  for (const eng::WheelSpec& place : p.wheels) {
    GameObject* wheel = Child(w, holder, "Wheel " + std::to_string(i++), place.position);
    // BuildTruck hangs tyres and rims on this child; a wheel without it would be skipped and stay
    // bare.
    Child(w, wheel, "Model");
  }
  return truck;
}

VehicleInfo BuildTruck(eng::World& w, GameObject* parent, const TruckSpec& s, int index,
                       const std::vector<LightMaterials>& lamp_mats, bool drivable, const content::CabView& cab_view) {
  eng::TruckParams p;
  p.name = "Truck" + std::to_string(index);
  p.mass = s.mass;
  // The same service-brake deceleration whatever the truck weighs.
  p.max_brake_force = eng::TruckParams{}.max_brake_force * s.mass / eng::TruckParams{}.mass;
  if (!s.engine.empty() && !s.engine[0].property.empty()) p.max_engine_power = s.engine[0].property[0].physics_value;
  p.low_speed_steer_angle = s.steering_values.low_speed_angle;
  p.high_speed_steer_angle = s.steering_values.high_speed_angle;
  p.crossover_speed = s.steering_values.crossover_speed;
  GameObject* truck = drivable
                          ? w.instantiate(eng::truck_template(p), Vec3(0.0f, 0.05f, 0.0f), eng::Quat(1, 0, 0, 0), parent)
                          : ShowroomTruck(w, parent, p);
  if (drivable) {
    truck->add<EngineSound>();
    truck->add<CollisionDetection>();
  }

  VehicleInfo info;
  info.vehicle_name = s.vehicle_name;
  info.vehicle = truck;
  info.vehicle_price = s.vehicle_price;
  info.fuel_limit = s.fuel_limit;
  info.steering_values = s.steering_values;
  info.engine = s.engine;
  info.rent_packages = s.rent_packages;
  for (const PaintSpec& paint : s.customizations) info.customizations.push_back({paint.texture, paint.price});
  info.body_material = Mat({1, 1, 1, 1});
  info.body_material->name = "TruckBody" + std::to_string(index);
  info.body_material->texture = PaintTexture(s.customizations.front());
  for (std::size_t i = 1; i < s.customizations.size(); ++i) PaintTexture(s.customizations[i]);

  // Each truck its own cab (content/models/truck_N.glb); the paint is the body material.
  eng::MeshRenderer* body =
      AddModel(Child(w, truck, "Model"), "truck_" + std::to_string(index % 5), {{"Paint", info.body_material}},
               eng::meshes::truck_cab(6.6f, 2.5f, 3.6f), 50.0f);
  if (body && body->materials.size() == 1)  // the procedural fallback: paint, glass, trim, chrome
    body->materials = {info.body_material, Mat({0.15f, 0.2f, 0.25f, 1}),
                       Mat({0.1f, 0.1f, 0.1f, 1}), Mat({0.8f, 0.8f, 0.82f, 1})};
  const CabShape cab = CabShapeOf(body);

  // Rim sets: one rim per wheel, riding on the wheel's model; all hidden.
  std::vector<GameObject*> wheel_models;
  if (GameObject* holder = truck->find_child("WheelColliders"))
    for (GameObject* wheel : holder->children())
      if (GameObject* m = wheel->find_child("Model")) wheel_models.push_back(m);
  // Every wheel shows its tyre; a chosen rim set draws over it.
  for (GameObject* m : wheel_models) {
    GameObject* tyre = Child(w, m, "Tyre");
    if (m->parent() && m->parent()->local_position().x < 0.0f) tyre->set_local_euler({0, 180, 0});
    AddModel(tyre, "tyre", {}, nullptr, 25.0f);
  }
  static const char* const kRimModels[] = {"wheel_star", "wheel_spoke", "wheel_disc"};
  for (std::size_t ri = 0; ri < s.wheels.size(); ++ri) {
    const TruckRims& r = s.wheels[ri];
    WheelRim set;
    set.price = r.price;
    eng::MaterialPtr rim_paint = Mat(r.color);
    rim_paint->smoothness = 0.8f;
    rim_paint->metallic = 0.5f;  // polished metal in the set's colour
    for (GameObject* m : wheel_models) {
      GameObject* rim = Child(w, m, "Rim " + r.name, Vec3(0.0f), false);
      // The hub faces outwards on both sides.
      if (m->parent() && m->parent()->local_position().x < 0.0f) rim->set_local_euler({0, 180, 0});
      if (!AddModel(rim, kRimModels[ri % 3], {{"Rim", rim_paint}}, nullptr, 25.0f))
        Model(rim, eng::meshes::wheel(0.56f, 0.5f), {Mat({0.08f, 0.08f, 0.08f, 1}), rim_paint});
      set.rim.push_back(rim);
    }
    info.wheels.push_back(set);
  }

  // Accessory slots: 0 roof horns, 1 the light bar, 2 the exhaust (children are smoke).
  GameObject* acc_root = Child(w, truck, "Accessories");
  std::vector<LightMaterials> mats = lamp_mats;
  for (std::size_t a = 0; a < s.accessories.size(); ++a) {
    const auto& [name, price] = s.accessories[a];
    GameObject* acc = Child(w, acc_root, name, Vec3(0.0f), false);
    GameObject* outline = Child(w, acc_root, name + " Outline", Vec3(0.0f), false);
    // Mounted on this cab: the bar on the roof's front edge, horns on the roof, stacks behind the cab.
    const float bar_y = cab.roof + 0.15f, bar_z = std::min(cab.roof_front, 3.1f) - 0.1f;
    const float stack_z = cab.back - 0.15f;
    if (a == 1) {
      AddModel(Child(w, acc, "Bar", {0, bar_y, bar_z}), "light_bar", {},
               eng::meshes::box({2.2f, 0.15f, 0.25f}));
      info.vehicle_lights.push_back(Lamps(w, acc, VehicleLightType::TopBarLights,
                                          {{-0.75f, bar_y, bar_z + 0.17f}, {-0.25f, bar_y, bar_z + 0.17f},
                                           {0.25f, bar_y, bar_z + 0.17f}, {0.75f, bar_y, bar_z + 0.17f}},
                                          true, mats));
    } else if (a == 2) {
      for (float side : {-1.0f, 1.0f}) {
        GameObject* stack = Child(w, acc, "Stack", {side * 1.0f, 2.6f, stack_z});
        AddModel(stack, "exhaust_stack", {}, eng::meshes::box({0.18f, 2.6f, 0.18f}));
      }
      for (float side : {-1.0f, 1.0f}) Child(w, acc, "Smoke", {side * 1.0f, 4.0f, stack_z}, false);
    } else {
      AddModel(Child(w, acc, "Horns", {0, cab.roof + 0.12f, std::max(cab.back + 0.6f, 1.2f)}), "horns", {},
               eng::meshes::box({1.0f, 0.15f, 0.15f}));
    }
    // The preview's glow sits just under the part it marks.
    const Vec3 glow_at = a == 1 ? Vec3(0, 3.6f, 3.0f) : (a == 2 ? Vec3(0, 1.35f, 1.0f) : Vec3(0, 3.55f, 1.8f));
    Model(Child(w, outline, "Highlight", glow_at), eng::meshes::box({2.6f, 0.08f, 0.4f}), {Mat({1, 1, 0.2f, 1}, {1, 1, 0.2f, 1})});
    info.accessories.push_back({acc, outline, price});
  }

  // Lamps, their glows just in front of the model's own lamps.
  GameObject* lamps = Child(w, truck, "Lamps");
  auto pair = [](Vec3 right, float ahead) {
    right.z += ahead;
    return std::vector<Vec3>{{-right.x, right.y, right.z}, right};
  };
  const Vec3 head = cab.head_lamp, ind = cab.front_indicator, rear = cab.rear_lamp;
  info.vehicle_lights.push_back(Lamps(w, lamps, VehicleLightType::HeadLight, pair(head, 0.02f), true, mats));
  info.vehicle_lights.push_back(Lamps(w, lamps, VehicleLightType::BrakeLight, pair(rear, -0.02f), false, mats));
  info.vehicle_lights.push_back(
      Lamps(w, lamps, VehicleLightType::ReverseLight, pair({rear.x - 0.45f, rear.y, rear.z}, -0.02f), false, mats));
  info.vehicle_lights.push_back(Lamps(w, lamps, VehicleLightType::LeftIndicator,
                                      {{-ind.x, ind.y, ind.z + 0.02f}, {-(rear.x - 0.27f), rear.y, rear.z - 0.02f}}, false, mats));
  info.vehicle_lights.push_back(Lamps(w, lamps, VehicleLightType::RightIndicator,
                                      {{ind.x, ind.y, ind.z + 0.02f}, {rear.x - 0.27f, rear.y, rear.z - 0.02f}}, false, mats));

  // Cabin and camera anchors.
  info.driver = Child(w, truck, "Driver", s.driver);
  info.hands = Child(w, info.driver.get(), "Hands", {0, 0.1f, 0.35f});
  info.steering_wheel = Child(w, truck, "SteeringWheel", s.steering_wheel);
  CabSteeringWheel(w, info.steering_wheel.get());
  info.camera_angles = TruckCameraAnchors(w, truck);
  info.side_mirrors_left = Child(w, truck, "SideMirrorLeft", s.side_mirrors_left, false);
  info.side_mirrors_right = Child(w, truck, "SideMirrorRight", s.side_mirrors_right, false);
  BuildCabInterior(w, truck, info, s.dashboard_camera, cab_view, cab.back);
  info.vehicle_glass = Child(w, truck, "Glass", {0, 2.6f, 3.2f});
  GameObject* wipers = Child(w, truck, "Wipers", {0, 2.3f, 3.3f});
  info.wiper_animator = wipers->add<eng::ui::Animator>();
  CabWipers(w, wipers);
  GameObject* workshop = Child(w, truck, "WorkshopTargets");
  info.workshop_targets = workshop;
  for (int i = 0; i < 3; ++i) Child(w, workshop, "Mechanic" + std::to_string(i), {i == 0 ? -2.5f : (i == 1 ? 2.5f : 0.0f), 0, i == 2 ? 5.0f : 1.0f});
  // The garage's close-ups, in the order of the close-up buttons: the painted cab, the front rim,
  // and the roof with the parts fitted on it and behind it. Each stands off the truck's front
  // right, outside it and above the floor, and aims a little under the part, so that the part
  // sits in the middle of the screen's free part, above the tab's options along the bottom.
  struct CloseUp {
    const char* name;
    Vec3 part, from;  // the part; where the camera stands, from the part
  };
  const float cab_mid = (cab.back + std::max(cab.roof_front, cab.back + 1.0f)) * 0.5f + 0.4f;
  for (const CloseUp& c : {CloseUp{"PaintView", {0.0f, cab.roof * 0.6f, cab_mid}, {5.0f, 1.6f, 6.2f}},
                           CloseUp{"WheelView", {1.05f, 0.6f, 2.3f}, {4.6f, 1.3f, 4.1f}},
                           CloseUp{"AccessoryView", {0.0f, cab.roof - 0.3f, cab.back + 0.8f}, {4.4f, 3.4f, 5.8f}}}) {
    const Vec3 at = c.part + c.from;
    const Vec3 aim = c.part - Vec3(0.0f, glm::length(c.from) * 0.09f, 0.0f);
    GameObject* view = Child(w, truck, c.name, at);
    view->set_local_rotation(glm::quatLookAtLH(glm::normalize(aim - at), eng::kUp));
    info.parts_camera_view.push_back(view);
  }
  info.full_screen_map_icon = Child(w, truck, "FullScreenMapIcon", s.full_screen_map_icon);
  // The route finder rides on the truck.
  if (drivable) RouteFinder(w, truck);
  return info;
}

}  // namespace

// Builds the whole catalogue under root and fills in the hub's trailer template and input
// controls. Every truck is left active at the same starting place; choosing one is not done here.
Vehicles* BuildVehicles(eng::World& w, GamePlayInfo& hub, GameObject* root, const content::VehicleCatalogueData& data) {
  auto* cat = root->add<Vehicles>();
  // Must be filled before the loop, as each truck's lamps take their materials from it.
  cat->light_materials = LampMaterials();
  GameObject* holder = Child(w, root, "Vehicles");
  const content::CabView cab_view = LoadCabView(w);
  // The position in vehicleInfos equals the position in the catalogue.
  for (std::size_t i = 0; i < data.trucks.size(); ++i)
    cat->vehicleInfos.push_back(BuildTruck(w, holder, data.trucks[i], static_cast<int>(i), cat->light_materials, true, cab_view));

  // The template keeps its own copy of the trailer entry, so the catalogue data need not outlive
  // this call.
  if (auto* setting = hub.vehicle_setting.get()) setting->trailer = GameTrailerTemplate(data.trailer);

  // The on-screen steering wheel, unless the HUD brought its own.
  if (!hub.steering_wheel) {
    // Without a UI manager the wheel hangs under root, so the hub still gets a steering control.
    GameObject* canvas = hub.ui_manager ? &hub.ui_manager->object() : root;
    GameObject* wheel_obj = Child(w, canvas, "SteeringWheelControl");
    wheel_obj->add<eng::ui::RectTransform>()->anchored_position = {-520.0f, -200.0f};
    auto* wheel = wheel_obj->add<eng::SteeringWheelWidget>();
    wheel->center = {120.0f, 520.0f};
    GameObject* graphic = Child(w, wheel_obj, "SteeringWheelGraphic");
    graphic->add<eng::ui::RectTransform>();
    graphic->add<eng::ui::Image>()->sprite = "SteeringWheel";
    wheel->graphic = graphic;
    hub.steering_wheel = wheel;
  }

  auto* keys = Child(w, root, "KeyboardInput")->add<eng::KeyboardInputManager>();
  // Starts switched off; it is only registered with the hub here, and steering by keys needs it
  // enabled later.
  keys->set_enabled(false);
  hub.desktop_Input = keys;

  if (auto* touch = hub.mobile_Input.get()) {
    // The gear's state; the HUD's D/R button shows it, so the slider itself takes no room.
    GameObject* slider_obj = Child(w, &touch->object(), "GearSlider");
    auto* rect = slider_obj->add<eng::ui::RectTransform>();
    rect->anchored_position = {560.0f, -60.0f};
    rect->size = {0.0f, 0.0f};
    auto* slider = slider_obj->add<eng::ui::Slider>();
    // Whole steps from -1 to 1 leave three gear states: -1, 0 and 1.
    slider->min_value = -1.0f;
    slider->max_value = 1.0f;
    slider->whole_numbers = true;
    // Set after the range so that the value lies inside it, and without notifying so that no gear
    // change is reported while the scene is still being built.
    slider->set_value_without_notify(1.0f);
    touch->gear_slider = slider;
  }
  return cat;
}

Vehicles* BuildShowroomVehicles(eng::World& w, GameObject* root, GameObject* holder,
                                const content::VehicleCatalogueData& data) {
  auto* cat = root->add<Vehicles>();
  cat->light_materials = LampMaterials();
  const content::CabView cab_view = LoadCabView(w);
  for (std::size_t i = 0; i < data.trucks.size(); ++i) {
    cat->vehicleInfos.push_back(BuildTruck(w, holder, data.trucks[i], static_cast<int>(i), cat->light_materials, false, cab_view));
    // Where the camera presents the truck while its parts are chosen: beside its front
    // quarter, a little above the cab, looking at its middle.
    if (GameObject* truck = cat->vehicleInfos.back().vehicle.get()) {
      GameObject* view = w.create("SelectionView", truck);
      view->set_local_position({7.6f, 3.8f, 8.2f});
      view->look_at(truck->position() + truck->rotation() * Vec3(0.0f, 1.3f, -1.2f));
    }
  }
  return cat;
}

}  // namespace scenes
