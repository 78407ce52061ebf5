// The living world of the gameplay scene: signals and turn zones at the junctions, toll plazas
// with barriers, the AI traffic (the spawner on the camera and the app's own groups),
// pedestrians on the city's pavements, station zones, the sky and weather.
#include "scenes/traffic_scene.h"

#include <algorithm>
#include <cmath>

#include "core/game_play_info.h"
#include "driving/lights_handling.h"
#include "core/run.h"
#include "gameplay/level_designing.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/packages/sky_weather.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/vehicle/templates.h"
#include "scenes/scene_models.h"
#include "scenes/world_scene.h"
#include "traffic/activation_zones.h"
#include "traffic/junction_hurdles.h"
#include "traffic/junction_streamer.h"
#include "traffic/lane_graph.h"
#include "traffic/pavement_routes.h"
#include "traffic/pedestrians.h"
#include "traffic/signals_and_turn_rules.h"
#include "traffic/signals_handling.h"
#include "traffic/toll_plaza.h"
#include "traffic/traffic_groups.h"
#include "traffic/traffic_lamps.h"
#include "traffic/traffic_setup.h"
#include "traffic/vehicle_junction_setup.h"
#include "settings/weather_controller.h"
#include "vehicle/vehicles.h"
#include "world/collider_streamer.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::MaterialPtr;
using eng::Vec3;
using glm::vec2;

constexpr int kLayerProps = 14;    // poles, booths: a knock, no damage
constexpr int kLayerBarrier = 16;  // barrier arms: no damage, AI cars pass
constexpr float kGreenTime = 5.0f;

// Plan points keep world x in x and world z in y, so a `p.y` in this code is a distance on the
// ground and height is the separate argument.
Vec3 V3(vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }

// One set of meshes and materials that many objects share, so changing a material here at run time
// changes each object that wears it.
struct Looks {
  eng::MeshPtr cube = eng::meshes::box({1, 1, 1});
  eng::MeshPtr wheel = eng::meshes::wheel(0.33f, 0.22f);
  eng::MeshPtr post = eng::meshes::lamp_post(8.0f);
  MaterialPtr metal = eng::make_material({0.22f, 0.23f, 0.25f, 1});
  MaterialPtr black = eng::make_material({0.05f, 0.05f, 0.06f, 1});
  MaterialPtr paint = eng::make_material({0.95f, 0.95f, 0.92f, 1});
  MaterialPtr concrete = eng::make_material({0.7f, 0.69f, 0.66f, 1});
  MaterialPtr booth = eng::make_material({0.85f, 0.82f, 0.62f, 1});
  MaterialPtr roof = eng::make_material({0.2f, 0.38f, 0.62f, 1});
  MaterialPtr stripes = eng::make_material({0.92f, 0.15f, 0.12f, 1});
  MaterialPtr pad = eng::make_material({0.36f, 0.36f, 0.38f, 1});
  MaterialPtr lamp_head = eng::make_material({1.0f, 0.95f, 0.8f, 1});
  MaterialPtr glass = eng::make_material({0.15f, 0.18f, 0.22f, 1});
  std::vector<MaterialPtr> signals;  // green lit, green dark, red lit, red dark, yellow lit, yellow dark
  MaterialPtr red_on, red_off, green_on, green_off;

  Looks() {
    // A dark lamp keeps 18% of its colour and a lit one also glows at 1.3 times it: a red channel
    // of 1.0 becomes 0.18 when dark and emits 1.3 when lit.
    auto lamp = [](eng::Color c, bool lit) {
      auto m = eng::make_material(lit ? c : eng::Color{c.r * 0.18f, c.g * 0.18f, c.b * 0.18f, 1});
      if (lit) m->emission = {c.r * 1.3f, c.g * 1.3f, c.b * 1.3f, 1};
      m->smoothness = 0.8f;
      return m;
    };
    eng::Color g{0.15f, 1.0f, 0.35f, 1}, r{1.0f, 0.12f, 0.08f, 1}, y{1.0f, 0.72f, 0.1f, 1};
    // BuildSignals picks from this list by number, and the list is also handed to SignalsHandling,
    // so the order must not change.
    signals = {lamp(g, true), lamp(g, false), lamp(r, true), lamp(r, false), lamp(y, true), lamp(y, false)};
    // The toll lamps get materials of their own, so a change to them does not reach the junction
    // signals.
    red_on = lamp(r, true);
    red_off = lamp(r, false);
    green_on = lamp(g, true);
    green_off = lamp(g, false);
    pad->texture = eng::textures::asphalt();
    pad->main_texture_scale = {6, 10};
  }
};

// Shared meshes and materials, made once per run of the app.
const Looks& SharedLooks() {
  // Allocated once and not deleted, so references to it stay valid until the process ends,
  // including those taken when a car template runs later.
  static const Looks* looks = new Looks();
  return *looks;
}

// A visible box: a leaf object, so its scale never reaches other objects.
GameObject* Block(eng::World& w, GameObject* parent, const std::string& name, const Looks& k, Vec3 at, Vec3 size,
                  const MaterialPtr& m, float yaw = 0.0f) {
  GameObject* o = w.create(name, parent);
  // Position and rotation are given in world space, so callers pass world points even when the
  // parent is moved or turned.
  o->set_position(at);
  o->set_rotation(eng::euler_degrees({0, yaw, 0}));
  o->set_local_scale(size);
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = k.cube;
  r->set_material(m);
  return o;
}

GameObject* Solid(eng::World& w, GameObject* parent, const std::string& name, const Looks& k, Vec3 at, Vec3 size,
                  const MaterialPtr& m, float yaw, int layer) {
  GameObject* o = Block(w, parent, name, k, at, size, m, yaw);
  o->set_layer(layer);
  // The collider is one unit a side because the object's scale already carries the size; passing
  // `size` here would apply it twice.
  o->add<eng::BoxCollider>(Vec3(1.0f));
  return o;
}

GameObject* Volume(eng::World& w, GameObject* parent, const std::string& name, Vec3 at, Vec3 size, float yaw,
                   const std::string& tag) {
  GameObject* o = w.create(name, parent);
  o->set_position(at);
  o->set_rotation(eng::euler_degrees({0, yaw, 0}));
  o->set_tag(tag);
  // The object keeps its scale of one and the collider carries the size, the reverse of Solid, and
  // there is nothing to draw.
  o->add<eng::BoxCollider>(size, Vec3(0.0f), true);
  return o;
}

// One pole per approach: lamps on the mast and over the incoming lanes, the stop-line volume as
// child 6, then the mast, the arm and the painted stop line.
void BuildSignals(eng::World& w, const world::RoadNetwork& net, int node, const std::vector<int>& gates,
                  const std::shared_ptr<eng::TrafficLanes>& lanes, GameObject* parent, GameObject* dressing,
                  const Looks& k) {
  const world::Node& n = net.nodes()[static_cast<std::size_t>(node)];
  auto* signals = w.create("Signals " + n.id, parent)->add<SignalsHandling>();
  signals->signals_materials = k.signals;
  signals->green_light_time = kGreenTime;
  // Has to agree with the loop below, which lights pole 0 green and tags its stop line "Green"
  // while the others start red.
  signals->green_index = 0;
  signals->lanes = lanes;
  signals->gates = gates;
  std::vector<world::Approach> ap = net.approaches(node);
  for (std::size_t i = 0; i < ap.size(); ++i) {
    const world::Approach& a = ap[i];
    vec2 d = world::heading_direction(a.heading);
    // The right-hand side of the direction of travel: for d = (0, 1), r is (1, 0). The poles,
    // lamps and stop lines are placed with this pair.
    vec2 r(d.y, -d.x);
    const float half = a.road_width * 0.5f;
    vec2 s{a.stop_line.x, a.stop_line.z};
    // For a road 12 m wide, `half` is 6, so the mast stands 8 m right of the road's middle and the
    // overhead lamps hang 3 m right of it, over the middle of the incoming half.
    vec2 base = s + r * (half + 2.0f);  // back on the pavement, clear of a turning trailer
    vec2 over = s + r * (half * 0.5f);
    const float face = a.heading + 180.0f;
    GameObject* pole = w.create("Pole " + std::to_string(i), dressing);
    pole->set_position(V3(base));
    pole->set_rotation(eng::euler_degrees({0, face, 0}));
    const bool green = static_cast<int>(i) == 0;
    // The heights follow the order of `names`: green lowest, red highest, and yellow between them
    // although it comes last.
    const float mast[] = {3.1f, 3.9f, 3.5f}, overhead[] = {5.5f, 6.3f, 5.9f};
    // Indices into the shared signal materials: a green pole takes 0, 3 and 5 (green lit, red
    // dark, yellow dark), a red one 1, 2 and 5.
    const int lit[] = {green ? 0 : 1, green ? 3 : 2, 5};
    const char* names[] = {"Green", "Red", "Yellow"};
    // Each pass adds the mast lamp and then the overhead one, so the lamps are children 0 to 5 and
    // the stop line made next is child 6. Anything created on the pole before or inside this loop
    // would shift those positions.
    for (int lamp = 0; lamp < 3; ++lamp) {
      const MaterialPtr& m = k.signals[static_cast<std::size_t>(lit[lamp])];
      Block(w, pole, std::string(names[lamp]) + "Lamp", k, V3(base - d * 0.22f, mast[lamp]), Vec3(0.3f), m, face);
      Block(w, pole, std::string(names[lamp]) + "LampOver", k, V3(over - d * 0.22f, overhead[lamp]), Vec3(0.34f), m, face);
    }
    // Across the incoming lanes a few metres before the junction, clear of the road's middle and of
    // what a rig turning in the junction sweeps.
    GameObject* line = Volume(w, pole, "StopLine " + n.id + "/" + std::to_string(i),
                              V3(s + r * ((half + 1.6f) * 0.5f) - d * 7.0f, 2.5f), {half - 1.6f, 5.0f, 3.0f}, a.heading,
                              green ? "Green" : "Red");
    (void)line;
    // Made after the stop line so that the child numbers above hold. The mast is 6.6 m high and
    // centred at 3.3, so it stands on the ground.
    Solid(w, pole, "Mast", k, V3(base, 3.3f), {0.22f, 6.6f, 0.22f}, k.metal, face, kLayerProps);
    Block(w, pole, "Arm", k, V3((base + over) * 0.5f, 6.75f), {glm::length(base - over) + 0.6f, 0.16f, 0.16f}, k.metal,
          a.heading + 90.0f);
    Block(w, pole, "Housing", k, V3(base, 3.5f), {0.46f, 1.25f, 0.3f}, k.black, face);
    Block(w, pole, "HousingOver", k, V3(over, 5.9f), {0.5f, 1.3f, 0.32f}, k.black, face);
    // Centred on the incoming half and as wide as it, so the paint runs from the road's middle to
    // its edge; it sits slightly above the ground so that it is not hidden by the surface.
    Block(w, pole, "StopPaint", k, V3(s + r * (half * 0.5f) - d * 0.4f, 0.03f), {half, 0.02f, 0.45f}, k.paint, a.heading);
    // Poles are added in the order of the approaches, which is the order `green_index` counts in.
    signals->poles.push_back(pole->ref());
  }
}

// A toll plaza across the road at `a`: a wide pad, booths and a canopy beside the lanes, and per
// direction a barrier with its arm, lamps and signs, the notice at the booth before it, and the
// closing volume beyond it.
void BuildTollPlaza(eng::World& w, const world::Anchor& a, GameObject* parent, const Looks& k,
                    std::vector<MaterialPtr>&) {
  GameObject* root = w.create("TollPlaza " + a.name, parent);
  const float width = a.width > 0.0f ? a.width : 18.0f;
  const vec2 c{a.position.x, a.position.z};
  vec2 d = world::heading_direction(a.heading);
  vec2 r(d.y, -d.x);
  Block(w, root, "Pad", k, V3(c, 0.012f), {width + 14.0f, 0.02f, 80.0f}, k.pad, a.heading);
  for (float side : {-1.0f, 1.0f}) {
    vec2 b = c + r * side * (width * 0.5f + 2.6f);
    Solid(w, root, "Booth", k, V3(b, 1.4f), {2.4f, 2.8f, 4.5f}, k.booth, a.heading, kLayerProps);
    Block(w, root, "BoothWindow", k, V3(b - r * side * 1.22f, 1.9f), {0.05f, 0.9f, 3.0f}, k.glass, a.heading);
    Solid(w, root, "Pillar", k, V3(c + r * side * (width * 0.5f + 4.8f), 3.3f), {0.6f, 6.6f, 0.6f}, k.concrete, a.heading,
          kLayerProps);
  }
  Block(w, root, "Canopy", k, V3(c, 6.9f), {width + 11.0f, 0.6f, 12.0f}, k.roof, a.heading);
  Block(w, root, "CanopyStripe", k, V3(c, 6.5f), {width + 11.2f, 0.22f, 12.2f}, k.paint, a.heading);

  // Both directions: `dir` the way of travel through the barrier, `right` its right.
  for (int way = 0; way < 2; ++way) {
    vec2 dir = way == 0 ? d : -d;
    vec2 right(dir.y, -dir.x);
    const float yaw = way == 0 ? a.heading : a.heading + 180.0f;
    const float half = width * 0.5f;
    vec2 mid = c + right * (half * 0.5f);  // middle of this direction's half
    const std::string tag = way == 0 ? "A" : "B";

    // The notice at the booth, inside the barrier's opening volume: the truck stops there, pays,
    // and is released as the arm comes up, so a throttle held throughout drives on through it.
    GameObject* notice = Volume(w, root, "TollNotice " + tag, V3(mid - dir * 9.0f, 2.0f), {half, 4.0f, 8.0f}, yaw, "Untagged");
    notice->add<TollPlazaNotification>();

    GameObject* gate = w.create("Barrier " + tag, root);
    gate->set_position(V3(mid, 0.0f));
    gate->set_rotation(eng::euler_degrees({0, yaw, 0}));
    // Each over this direction's half alone: a truck keeping to its side never opens (and pays at)
    // the other direction's barrier too.
    gate->add<eng::BoxCollider>(Vec3(half, 4.0f, 14.0f), Vec3(0, 2, -8.0f), true);   // opening volume
    gate->add<eng::BoxCollider>(Vec3(half, 4.0f, 8.0f), Vec3(0, 2, 28.0f), true);    // closing volume
    auto* barrier = gate->add<EnteranceHandling>();
    barrier->enterance_state = EnteranceState::Both;

    // The arm hinges at the outer kerb and lies across the half.
    GameObject* hinge = w.create("ArmHinge", gate);
    hinge->set_position(V3(mid + right * (half * 0.5f + 0.3f), 1.1f));
    hinge->set_rotation(eng::euler_degrees({0, yaw, 0}));
    auto* arm = hinge->add<BarrierArm>();
    arm->open_angle = -84.0f;
    barrier->anim.push_back(arm);
    GameObject* bar = w.create("Arm", hinge);
    bar->set_local_position({-(half * 0.5f + 0.3f), 0.0f, 0.0f});
    bar->set_layer(kLayerBarrier);
    bar->add<eng::BoxCollider>(Vec3(half + 0.6f, 0.22f, 0.22f));
    Block(w, bar, "ArmLook", k, bar->position(), {half + 0.6f, 0.18f, 0.18f}, k.stripes, yaw);
    Block(w, root, "Post " + tag, k, V3(mid + right * (half * 0.5f + 0.3f), 0.55f), {0.4f, 1.1f, 0.4f}, k.metal, yaw);

    // Lamps and signs on the booth facing the driver.
    vec2 lamp_at = mid + right * (half * 0.5f + 1.0f) - dir * 2.6f;
    auto* red = Block(w, gate, "RedLamp", k, V3(lamp_at, 3.3f), Vec3(0.35f), k.red_on, yaw)->get<eng::MeshRenderer>();
    auto* green = Block(w, gate, "GreenLamp", k, V3(lamp_at, 2.8f), Vec3(0.35f), k.green_off, yaw)->get<eng::MeshRenderer>();
    barrier->red_signal = {k.red_on, k.red_off, {red}};
    barrier->green_signal = {k.green_on, k.green_off, {green}};
    GameObject* stop = Block(w, root, "StopSign " + tag, k, V3(mid - dir * 6.1f, 6.0f), {half - 1.0f, 0.9f, 0.08f}, k.red_on, yaw);
    GameObject* go = Block(w, root, "GoSign " + tag, k, V3(mid - dir * 6.1f, 6.0f), {half - 1.0f, 0.9f, 0.08f}, k.green_on, yaw);
    barrier->stop_text.push_back(stop->ref());
    barrier->go_text.push_back(go->ref());
  }

  // A sign revealed the first time the truck arrives.
  GameObject* welcome = Block(w, root, "TollWelcome", k, V3(c - d * 70.0f + r * (width * 0.5f + 3.0f), 3.0f),
                              {0.15f, 2.0f, 5.0f}, k.roof, a.heading);
  welcome->set_active(false);
  GameObject* reveal = Volume(w, root, "TollReveal", V3(c - d * 110.0f, 2.0f), {width, 4.0f, 8.0f}, a.heading, "Untagged");
  reveal->add<ActiveObject>()->active_object = welcome->ref();
}

// A yard's gate: a rod across the driveway at the yard's entrance that lifts as the truck comes up
// to it from either side and drops once it is well past, with a red lamp lit while it is down.
// Each side has a near volume that lifts it and a far one that drops it; the rod has no collider
// (a truck that outruns it is not stopped dead in the gate).
void BuildYardGate(eng::World& w, const world::Lot& lot, GameObject* parent, const Looks& k) {
  GameObject* gate = w.create("YardGate " + lot.id, parent);
  const vec2 f = world::heading_direction(lot.heading), r(f.y, -f.x);
  const vec2 at = lot.entrance;
  constexpr float kHalf = 4.8f;  // the driveway's half width and a little
  vec2 post = at + r * (kHalf + 0.4f);
  Block(w, gate, "GatePost", k, V3(post, 0.6f), {0.35f, 1.2f, 0.35f}, k.metal, lot.heading);
  // As a toll barrier's arm: the hinge faces the way in, the rod along its left, turning up about it.
  GameObject* hinge = w.create("RodHinge", gate);
  hinge->set_position(V3(post, 1.05f));
  hinge->set_rotation(eng::euler_degrees({0, lot.heading, 0}));
  auto* rod = hinge->add<BarrierArm>();
  rod->open_angle = -84.0f;
  rod->speed = 120.0f;
  GameObject* arm = w.create("Rod", hinge);
  arm->set_local_position({-(kHalf + 0.2f), 0.0f, 0.0f});
  Block(w, arm, "RodLook", k, arm->position(), {2.0f * kHalf + 0.4f, 0.16f, 0.16f}, k.stripes, lot.heading);
  GameObject* lamp = Block(w, gate, "GateLamp", k, V3(post, 1.4f), Vec3(0.3f), k.red_on, lot.heading);
  // Near volumes lift it (trigger_state false), far ones drop it again and light the lamp.
  struct Place {
    float along, depth;
    bool drops;
  };
  for (const Place& p : {Place{-8.0f, 14.0f, false}, Place{8.0f, 14.0f, false}, Place{-24.0f, 6.0f, true},
                         Place{26.0f, 8.0f, true}}) {
    GameObject* v = Volume(w, gate, p.drops ? "RodDrop" : "RodLift", V3(at + f * p.along, 2.0f),
                           {2.0f * kHalf + 2.0f, 4.0f, p.depth}, lot.heading, "Untagged");
    auto* trigger = v->add<EnteranceRodTrigger>();
    trigger->animator = rod;
    trigger->anim_name = "IsOpen";
    trigger->other_trigger = lamp->ref();
    trigger->trigger_state = p.drops;
  }
}

// Road blocks round a junction: a striped barricade with a cone at each end across the lanes that
// leave it by each road, all open (hidden) until the truck drives in; then the roads away from
// where the route leads close. They only show the way: nothing in them is solid.
void BuildRoadBlocks(eng::World& w, const world::RoadNetwork& net, int node, GameObject* parent, const Looks& k,
                     eng::TrafficSpawner* spawner) {
  const std::vector<traffic::RoadBlockPlace> places = traffic::RoadBlockPlaces(net, node);
  if (places.size() < 3) return;
  const world::Node& n = net.nodes()[static_cast<std::size_t>(node)];
  GameObject* root = w.create("RoadBlocks " + n.id, parent);
  auto* blocks = root->add<JunctionHurdles>();
  static const MaterialPtr cone = [] {
    auto m = eng::make_material({1.0f, 0.45f, 0.05f, 1});
    m->smoothness = 0.4f;
    return m;
  }();
  for (const traffic::RoadBlockPlace& p : places) {
    GameObject* block = w.create("Barricade", root);
    block->set_position(V3(p.at));
    block->set_rotation(eng::euler_degrees({0, p.heading, 0}));
    const vec2 dir = world::heading_direction(p.heading), right{dir.y, -dir.x};
    Block(w, block, "Board", k, V3(p.at, 1.0f), {p.width - 0.6f, 0.32f, 0.08f}, k.stripes, p.heading);
    for (float side : {-1.0f, 1.0f}) {
      const vec2 at = p.at + right * (side * (p.width * 0.5f - 0.5f));
      Block(w, block, "Leg", k, V3(at, 0.5f), {0.08f, 1.0f, 0.5f}, k.paint, p.heading);
      Block(w, block, "Cone", k, V3(at + dir * 0.9f, 0.35f), {0.4f, 0.7f, 0.4f}, cone, p.heading);
    }
    block->set_active(false);
    blocks->dynamic_hurdles.push_back(block->ref());
    if (spawner) spawner->closures.push_back(block->ref());
  }
  const float r = net.junction_radius(node);
  GameObject* volume = Volume(w, root, "JunctionVolume", V3(n.pos, 3.0f), {2.0f * r + 6.0f, 6.0f, 2.0f * r + 6.0f}, 0.0f, "Untagged");
  volume->add<JunctionHandling>()->junction = blocks;
}

}  // namespace

// The AI car: body collider (tag "Traffic"), front volume with the car stop (child 0), wheels
// (child 1), the looks (child 2).
eng::ObjectTemplate TrafficCarTemplate() {
  static const eng::Color kPaint[] = {{0.75f, 0.1f, 0.1f, 1}, {0.1f, 0.25f, 0.65f, 1}, {0.9f, 0.9f, 0.88f, 1},
                                      {0.12f, 0.12f, 0.13f, 1}, {0.55f, 0.57f, 0.6f, 1}, {0.9f, 0.7f, 0.1f, 1},
                                      {0.15f, 0.45f, 0.25f, 1}};
  auto counter = std::make_shared<int>(0);
  return {"TrafficCar", [counter](GameObject& root) {
            const Looks& k = SharedLooks();
            eng::World& w = root.world();
            root.set_tag("Traffic");
            root.set_layer(kLayerTraffic);
            auto* rb = root.add<eng::Rigidbody>();
            rb->mass = 1200.0f;
            rb->use_gravity = false;
            rb->never_sleep = true;
            // The body type and paint of this car, and its solid box from the type's model.
            static const char* const kTypes[] = {"hatchback", "saloon", "van", "pickup"};
            const int n = (*counter)++;
            const std::string model = std::string("car_") + kTypes[(n / 7 + n) % 4];
            Vec3 lo{-0.9f, 0.35f, -2.15f}, hi{0.9f, 1.65f, 2.15f};
            ModelBounds(w, model, lo, hi);
            auto* body_col = root.add<eng::BoxCollider>(Vec3(hi.x - lo.x, hi.y - 0.3f, hi.z - lo.z),
                                                        Vec3(0, (hi.y + 0.3f) * 0.5f, (lo.z + hi.z) * 0.5f));
            body_col->friction = 0.3f;
            root.add<eng::TrafficCar>();
            root.add<TrafficCollision>();
            auto* hum = root.add<eng::AudioSource>();
            hum->clip = eng::builtin_clip("engine");
            hum->loop = true;
            hum->pitch = 1.6f;
            hum->spatial_blend = 1.0f;
            hum->rolloff = eng::AudioRolloff::Linear;
            hum->min_distance = 5.0f;
            hum->max_distance = 20.0f;
            hum->volume = TrafficPathsHandling::HumVolume();
            hum->play_on_awake = true;

            GameObject* front = w.create("FrontVolume", &root);
            front->set_layer(kLayerTraffic);
            front->add<eng::BoxCollider>(Vec3(1.6f, 1.4f, 10.0f), Vec3(0, 1.0f, std::max(hi.z, 2.15f) + 5.15f), true);
            front->add<TrafficStop>();
            // Child 1, the wheels the car stop turns: pivots at the model's wheels (its tyres are part
            // of the body's model, so nothing visible spins; a model with loose wheels hangs them here).
            GameObject* wheels = w.create("Wheels", &root);
            for (float x : {lo.x + 0.3f, hi.x - 0.3f})
              for (float z : {hi.z - 0.8f, lo.z + 0.8f}) w.create("Wheel", wheels)->set_local_position({x, 0.33f, z});

            // The body in the car's own paint, its lamps its own to switch.
            const eng::Color paint = kPaint[n % 7];
            auto body_mat = eng::make_material(paint);
            body_mat->name = "Paint";
            body_mat->smoothness = 0.7f;
            GameObject* shape = w.create("Body", &root);
            GameObject* look = w.create("Model", shape);
            MaterialOverrides own{{"Paint", body_mat}};
            for (const char* lamp : {"HeadLamp", "TailLamp", "BrakeLamp", "IndicatorLeft", "IndicatorRight"})
              if (eng::MaterialPtr m = ModelMaterial(w, model, lamp)) own[lamp] = std::make_shared<eng::Material>(*m);
            eng::MeshRenderer* lr = AddModel(look, model, own, nullptr, 30.0f);
            if (!lr) {  // no model file: a box of the car's size
              look->set_local_position({0, 0.75f, 0});
              look->set_local_scale({1.8f, 0.9f, 4.3f});
              lr = look->add<eng::MeshRenderer>();
              lr->mesh = k.cube;
              lr->set_material(body_mat);
            }

            // Each lamp's glow, seen from afar at night: a soft additive patch over the lamp glass.
            auto* lamps = root.add<TrafficCarLamps>();
            GameObject* glows = w.create("LampGlows", &root);
            auto flare = [&]() {
              auto m = eng::make_material({0, 0, 0, 1});
              m->transparent = m->additive = m->unlit = true;
              return m;
            };
            lamps->head_flare = flare();
            lamps->tail_flare = flare();
            lamps->brake_flare = flare();
            lamps->left_flare = flare();
            lamps->right_flare = flare();
            static const eng::MeshPtr kGlow = eng::meshes::box({0.42f, 0.26f, 0.04f});
            auto glow = [&](const char* name, Vec3 at, const MaterialPtr& m) {
              GameObject* o = w.create(name, glows);
              o->set_local_position(at);
              auto* r = o->add<eng::MeshRenderer>();
              r->mesh = kGlow;
              r->set_material(m);
              r->cast_shadows = r->receive_shadows = false;
            };
            const float side = (hi.x - lo.x) * 0.5f - 0.32f, y = lo.y + 0.35f;
            for (float x : {-side, side}) {
              glow("HeadGlow", {x, y, hi.z + 0.03f}, lamps->head_flare);
              glow("TailGlow", {x, y + 0.12f, lo.z - 0.03f}, lamps->tail_flare);
              glow("BrakeGlow", {x * 0.8f, y + 0.12f, lo.z - 0.05f}, lamps->brake_flare);
              for (float z : {hi.z + 0.04f, lo.z - 0.06f})
                glow(x < 0 ? "IndicatorGlowLeft" : "IndicatorGlowRight", {x + (x < 0 ? -0.12f : 0.12f), y + 0.05f, z},
                     x < 0 ? lamps->left_flare : lamps->right_flare);
            }
            auto* fade = root.add<TV_Deactive>();
            fade->body_colliders = {body_col};
            fade->meshes = {lr};
            fade->traffic_mat = body_mat;
            fade->reference_mat = body_mat;
            fade->set_enabled(false);
          }};
}

namespace {

// A walker: legs, torso and head in its clothes, solid (a kinematic body on the traffic layer: a
// truck that hits it is hurt as by a car). Cars stop for it while it is out on a crossing.
GameObject* Walker(eng::World& w, GameObject* parent, const Looks& k, Vec3 at, const MaterialPtr& cloth) {
  static const MaterialPtr skin = eng::make_material({0.85f, 0.68f, 0.55f, 1});
  GameObject* walker = w.create("Pedestrian", parent);
  walker->set_position(at);
  walker->set_tag("Pedestrian");
  walker->set_layer(kLayerTraffic);
  auto* rb = walker->add<eng::Rigidbody>();
  rb->is_kinematic = true;
  rb->mass = 70.0f;
  walker->add<eng::BoxCollider>(Vec3(0.5f, 1.8f, 0.4f), Vec3(0, 0.9f, 0));
  Block(w, walker, "Legs", k, at + Vec3(0, 0.45f, 0), {0.36f, 0.9f, 0.25f}, k.black);
  Block(w, walker, "Torso", k, at + Vec3(0, 1.2f, 0), {0.46f, 0.62f, 0.28f}, cloth);
  Block(w, walker, "Head", k, at + Vec3(0, 1.66f, 0), {0.24f, 0.26f, 0.24f}, skin);
  return walker;
}

// Walkers round a city block on the middle of its pavements, half each way, and a few who cross
// its corners' zebras to and fro, waiting at the kerb for the road to be clear.
void BuildPedestrians(eng::World& w, const world::RoadNetwork& net, const world::Block& b, GameObject* parent,
                      const Looks& k, eng::TrafficSpawner* spawner, int& seed) {
  const traffic::WalkRoutes routes = traffic::PavementRoutes(net, b);
  if (routes.ring.size() < 3) return;
  GameObject* ring = w.create("Waypoints", parent);
  std::vector<eng::ObjectRef> points;
  for (std::size_t i = 0; i < routes.ring.size(); ++i) {
    GameObject* p = w.create("Corner " + std::to_string(i), ring);
    p->set_position(V3(routes.ring[i]));
    points.push_back(p->ref());
  }
  static const eng::Color kCloth[] = {{0.2f, 0.3f, 0.6f, 1}, {0.6f, 0.2f, 0.2f, 1}, {0.25f, 0.5f, 0.3f, 1},
                                      {0.8f, 0.7f, 0.3f, 1}, {0.3f, 0.3f, 0.32f, 1}};
  const int n = static_cast<int>(routes.ring.size());
  for (int i = 0; i < 12; ++i) {
    const int start = (i * n / 4) % n;
    const vec2 a = routes.ring[static_cast<std::size_t>(start)], bnext = routes.ring[static_cast<std::size_t>((start + 1) % n)];
    GameObject* walker = Walker(w, parent, k, V3(a + (bnext - a) * (0.15f + 0.23f * static_cast<float>(i / 4))),
                                eng::make_material(kCloth[seed++ % 5]));
    auto* walk = walker->add<PedestrainsHandling>();
    walk->targets = points;
    walk->speed = 1.1f + 0.1f * static_cast<float>(seed % 5);
    walk->add_index = i % 2 == 0;
    walk->current_index = walk->add_index ? (start + 1) % n : start;
    walk->y_position = 0.15f;  // on the pavement, a kerb's height up
    walk->traffic = spawner;
  }
  // Two crossers a block, on different zebras.
  for (std::size_t c = 0; c < 2 && c < routes.crossings.size(); ++c) {
    const traffic::WalkRoutes::Crossing& x = routes.crossings[(static_cast<std::size_t>(seed) * 3 + c * 5) % routes.crossings.size()];
    GameObject* kerbs = w.create("Crossing " + std::to_string(c), parent);
    std::vector<eng::ObjectRef> ends;
    for (vec2 e : {x.near_kerb, x.far_kerb}) {
      GameObject* o = w.create("Kerb", kerbs);
      o->set_position(V3(e));
      ends.push_back(o->ref());
    }
    GameObject* walker = Walker(w, parent, k, V3(x.near_kerb), eng::make_material(kCloth[seed++ % 5]));
    auto* walk = walker->add<PedestrainsHandling>();
    walk->targets = ends;
    walk->kerbs = {0, 1};
    walk->speed = 1.2f;
    walk->current_index = 1;
    walk->y_position = 0.05f;  // between the kerbs' height and the road's
    walk->traffic = spawner;
  }
}

// The app's own traffic group at a junction: cars waiting on its incoming lanes, shown while
// the truck is near.
void BuildGroup(eng::World& w, const world::RoadNetwork& net, int node, const traffic::LaneGraph& g,
                const eng::ObjectTemplate& car, eng::TrafficSpawner& spawner, GameObject* parent) {
  const world::Node& n = net.nodes()[static_cast<std::size_t>(node)];
  GameObject* zone = w.create("TrafficPath " + n.id, parent);
  zone->set_position(V3(n.pos, 3.0f));
  // The zone reaches 120 m each way from the node and from 1 m below the ground to 7 m above it.
  zone->add<eng::BoxCollider>(Vec3(240.0f, 8.0f, 240.0f), Vec3(0.0f), true);
  auto* paths = zone->add<TrafficPathsHandling>();
  GameObject* group = w.create("Traffic", zone);
  paths->traffic = group->ref();
  // Lanes that end at this node, 35 to 90 m before their end.
  const auto& lanes = g.lanes->lanes;
  int made = 0;
  // The limit is checked once per lane and each lane adds two cars, so a group ends at exactly
  // eight or fewer, from at most four lanes.
  for (std::size_t li = 0; li < lanes.size() && made < 8; ++li) {
    const eng::TrafficLane& l = lanes[li];
    // The empty test comes first because the next line reads the last point. A lane of at least
    // 100 m leaves 25 m or more behind the car placed 75 m from its end.
    if (l.points.empty() || l.length() < 100.0f) continue;
    // Keeps lanes whose last point is within 40 m of the node on the ground plane, which leaves
    // out lanes leaving the junction for somewhere further away.
    if (glm::length(vec2(l.points.back().x, l.points.back().z) - n.pos) > 40.0f) continue;
    for (float back : {40.0f, 75.0f}) {
      GameObject* c = w.instantiate(car, group);
      auto* tc = c->get<eng::TrafficCar>();
      // Place gets just a lane number and a distance, so the car is attached first to the spawner
      // that holds the lanes. The same pair is kept as the car's home.
      tc->Attach(&spawner);
      tc->home_lane = static_cast<int>(li);
      tc->home_s = l.length() - back;
      tc->Place(tc->home_lane, tc->home_s);
      ++made;
    }
  }
}

// A parked truck for show: catalogue truck `index`'s cab on its wheels, solid; its child "Body"
// takes the paint the junction draws for it.
eng::ObjectTemplate ParkedTruckTemplate(int index) {
  // The index is captured by value because this function runs later, when a truck is instantiated.
  return {"ParkedTruck" + std::to_string(index), [index](GameObject& root) {
            eng::World& w = root.world();
            GameObject* body = w.create("Body", &root);
            static const MaterialPtr glass = eng::make_material({0.15f, 0.2f, 0.25f, 1}),
                                     trim = eng::make_material({0.1f, 0.1f, 0.1f, 1}),
                                     chrome = eng::make_material({0.8f, 0.8f, 0.82f, 1});
            eng::MeshRenderer* r = AddModel(body, "truck_" + std::to_string(index % 5), {},
                                            eng::meshes::truck_cab(traffic::kParkedTruckLength, 2.5f, 3.6f));
            // A model with one material is given glass, trim and chrome after its paint; one that
            // brings several keeps them, and a missing renderer is skipped.
            if (r && r->materials.size() == 1) r->materials = {r->materials[0], glass, trim, chrome};
            // The tyre places come from the default truck parameters, so a parked truck changes
            // along with them.
            for (const eng::WheelSpec& place : eng::TruckParams{}.wheels) {
              GameObject* tyre = w.create("Tyre", &root);
              tyre->set_local_position(place.position);
              // Tyres on the left are turned half round, so the same model shows its outer face on
              // both sides.
              if (place.position.x < 0.0f) tyre->set_local_euler({0, 180, 0});
              AddModel(tyre, "tyre");
            }
            root.add<eng::BoxCollider>(Vec3(2.5f, 3.4f, traffic::kParkedTruckLength), Vec3(0, 1.7f, 0));
          }};
}

// What stands behind a parked truck: a flatbed trailer, bare or with a box container.
eng::ObjectTemplate ParkedTrailerTemplate(bool container, eng::Color colour) {
  return {container ? "ParkedContainerTrailer" : "ParkedFlatbed", [container, colour](GameObject& root) {
            eng::World& w = root.world();
            GameObject* chassis = w.create("Model", &root);
            AddModel(chassis, "trailer_chassis", {{"Paint", eng::make_material({0.55f, 0.56f, 0.6f, 1})}},
                     eng::meshes::trailer(traffic::kParkedTrailerLength, 2.5f, false));
            for (const eng::WheelSpec& place : eng::TrailerParams{}.wheels) {
              GameObject* tyre = w.create("Tyre", &root);
              tyre->set_local_position(place.position);
              if (place.position.x < 0.0f) tyre->set_local_euler({0, 180, 0});
              AddModel(tyre, "tyre");
            }
            if (container) {
              GameObject* box = w.create("Container", &root);
              // The box spans 1.45 m to 4.05 m in height, on top of the flatbed and just inside
              // the 4.1 m collider used when there is a container.
              box->set_local_position({0, 2.75f, 0});
              box->set_local_scale({2.45f, 2.6f, traffic::kParkedTrailerLength - 0.4f});
              auto* br = box->add<eng::MeshRenderer>();
              br->mesh = SharedLooks().cube;
              br->set_material(eng::make_material(colour));
            }
            // The collider's centre is half its height in both cases, 2.05 of 4.1 or 0.75 of 1.5,
            // so it rests on the ground.
            root.add<eng::BoxCollider>(Vec3(2.5f, container ? 4.1f : 1.5f, traffic::kParkedTrailerLength),
                                       Vec3(0, container ? 2.05f : 0.75f, 0));
          }};
}

// Parked rigs beside a junction's roads, made when the junction is first shown.
void BuildParkedRigs(eng::World& w, const world::RoadNetwork& net, int node, GameObject* dressing) {
  const std::vector<traffic::ParkedRigPlace> places = traffic::ParkedRigPlaces(net, node);
  // Without places no holder is made, so the junction carries no idle VehicleJunctionSetup.
  if (places.empty()) return;
  GameObject* holder = w.create("ParkedRigs", dressing);
  auto* setup = holder->add<VehicleJunctionSetup>();
  // The template lists are built on the first call and then reused by each junction.
  static const std::vector<eng::ObjectTemplate> fronts = [] {
    std::vector<eng::ObjectTemplate> t;
    for (int i = 0; i < 5; ++i) t.push_back(ParkedTruckTemplate(i));
    return t;
  }();
  static const std::vector<eng::ObjectTemplate> backs = {
      ParkedTrailerTemplate(false, {}), ParkedTrailerTemplate(true, {0.72f, 0.2f, 0.14f, 1}),
      ParkedTrailerTemplate(true, {0.15f, 0.35f, 0.6f, 1}), ParkedTrailerTemplate(true, {0.85f, 0.85f, 0.82f, 1})};
  // As many truck fronts as the catalogue has trucks (the paint comes from the catalogue).
  const Vehicles* catalogue = Vehicles::instance.get();
  // With no catalogue, or an empty one, the five fronts themselves set the count.
  const std::size_t trucks = catalogue && !catalogue->vehicleInfos.empty() ? catalogue->vehicleInfos.size() : fronts.size();
  // The fronts repeat when there are more trucks than models: truck 5 uses front 0 again and truck
  // 6 front 1.
  for (std::size_t i = 0; i < trucks; ++i) setup->front_dummy_truck.push_back(fronts[i % fronts.size()]);
  setup->back_dummy_part = backs;
  // Adds one front and one back per rig, so equal indices in the two lists belong together. These
  // are empty marker objects; no truck is created here.
  for (const traffic::ParkedRigPlace& p : places) {
    GameObject* front = w.create("FrontPlace", holder);
    front->set_position(V3(p.front));
    front->set_euler({0.0f, p.heading, 0.0f});
    setup->front_part_position.push_back(front->ref());
    GameObject* back = w.create("BackPlace", holder);
    back->set_position(V3(p.back));
    back->set_euler({0.0f, p.heading, 0.0f});
    setup->back_part_position.push_back(back->ref());
  }
}

}  // namespace

void BuildTraffic(eng::World& w, GamePlayInfo& hub, GameObject* root, GameObject* camera) {
  auto& service = w.service<world::WorldService>();
  const world::RoadNetwork* net = service.network();
  GameObject* traffic_root = w.create("Traffic", root);
  const Looks& k = SharedLooks();

  // AI cars keep their height without the ground: the world's collider chunks stream around the
  // rig and the rest of what needs ground, not around every car.
  for (GameObject* r : w.roots())
    if (auto* streamer = r->get_in_children<world::ColliderStreamer>(true)) streamer->body_layers &= ~eng::layer_bit(kLayerTraffic);
  if (auto* physics = eng::PhysicsSystem::of(w)) {
    physics->set_layer_collision(kLayerTraffic, kLayerGround, false);  // cars hold their height themselves
    physics->set_layer_collision(kLayerTraffic, kLayerBarrier, false);
  }

  // The sky and weather: the package on its own object, the controller beside the ambience.
  GameObject* sky_obj = w.create("Sky", traffic_root);
  auto* sky = sky_obj->add<eng::SkyWeather>();
  if (auto* lamps = hub.lights_handling.get()) lamps->sky = sky;  // its headlights come on at dusk
  // The world's sun, beside this scene's root: still being built, so not found among the active.
  GameObject* sun = root->parent() ? root->parent()->find("World/Sun") : nullptr;
  if (!sun) sun = w.find("Sun");
  if (sun) sky->sun = sun->ref();
  // The hub's weather controller (beside the weather's sounds) drives this sky.
  if (!hub.weather_maker) hub.weather_maker = w.create("WeatherMaker", root)->add<WeatherController>();
  WeatherController* weather = hub.weather_maker.get();
  weather->sky = sky;

  auto* setup = traffic_root->add<TrafficSetup>();
  setup->weather = weather;
  setup->apply_weather = !run::IsModeRun();  // a mode run draws its own (FreeModeHandling)
  if (LevelDesigning* lv = hub.levels_designing.get(); lv && !run::IsModeRun() && run::current_level >= 0 &&
                                                          run::current_level < static_cast<int>(lv->levels.size()))
    setup->weather_type = lv->levels[static_cast<std::size_t>(run::current_level)].weather_type;

  w.create("IndicatorHandling", traffic_root)->add<IndicatorHandling>();
  w.create("TrafficCount", traffic_root)->add<TrafficCountHandling>()->traffic_percent = 0.5f;
  if (!net) return;

  traffic::LaneGraph graph = traffic::BuildLaneGraph(*net);

  // The spawner on the main camera's child 0.
  if (camera) {
    GameObject* holder = w.create("TrafficSpawner", camera);
    for (GameObject* other : std::vector<GameObject*>(camera->children()))
      if (other != holder) other->set_as_last_sibling();
    auto* spawner = holder->add<eng::TrafficSpawner>();
    spawner->lanes = graph.lanes;
    spawner->car_template = TrafficCarTemplate();
    spawner->view = camera->ref();
    setup->spawner = spawner;
  }

  auto* streamer = w.create("TrafficDressing", traffic_root)->add<traffic::JunctionStreamer>();
  GameObject* junctions = w.create("Junctions", traffic_root);
  for (std::size_t i = 0; i < net->nodes().size(); ++i) {
    const world::Node& n = net->nodes()[i];
    if (n.kind != world::NodeKind::Junction && n.kind != world::NodeKind::Interchange) continue;
    if (!n.signalised && !n.turn_zone) continue;
    GameObject* dressing = w.create("Dressing " + n.id, junctions);
    if (n.signalised)
      BuildSignals(w, *net, static_cast<int>(i), graph.approach_gates[i], graph.lanes, junctions, dressing, k);
    if (n.turn_zone) {
      const float r = net->junction_radius(static_cast<int>(i)) + 2.0f;
      Volume(w, dressing, "TurnZone " + n.id, V3(n.pos, 3.0f), {2 * r, 6.0f, 2 * r}, 0.0f, "TurnIndicator");
    }
    BuildParkedRigs(w, *net, static_cast<int>(i), dressing);
    // A street light over the junction, on from dusk.
    GameObject* post = w.create("StreetLight", dressing);
    vec2 corner = n.pos + vec2(1, 1) * (net->junction_radius(static_cast<int>(i)) + 1.5f);
    post->set_position(V3(corner));
    auto* pr = post->add<eng::MeshRenderer>();
    pr->mesh = k.post;
    pr->materials = {k.metal, k.lamp_head};
    GameObject* glow = w.create("Glow", post);
    glow->set_position(V3(n.pos, 7.5f));
    auto* light = glow->add<eng::Light>();
    light->type = eng::LightType::Point;
    light->color = {1.0f, 0.82f, 0.55f, 1};
    light->intensity = 1.6f;
    light->range = 38.0f;
    sky->night_lights.push_back(light);
    dressing->set_active(false);
    streamer->items.push_back({n.pos, dressing->ref()});
  }
  sky->night_materials.push_back(k.lamp_head);

  std::vector<MaterialPtr> unused;
  GameObject* plazas = w.create("TollPlazas", traffic_root);
  for (const world::Anchor* a : net->anchors_of(world::AnchorKind::TollPlaza)) BuildTollPlaza(w, *a, plazas, k, unused);
  GameObject* gates = w.create("YardGates", traffic_root);
  for (const world::Lot& lot : net->lots())
    if (lot.kind == world::LotKind::Yard) BuildYardGate(w, lot, gates, k);
  // Road blocks at the junctions by the yards, where a rig leaving with its trailer picks its way.
  GameObject* road_blocks = w.create("RoadBlocks", traffic_root);
  std::vector<int> blocked;
  for (const world::Lot& lot : net->lots())
    if (lot.kind == world::LotKind::Yard)
      for (int node : traffic::LotRoadJunctions(*net, lot))
        if (std::find(blocked.begin(), blocked.end(), node) == blocked.end()) {
          blocked.push_back(node);
          BuildRoadBlocks(w, *net, node, road_blocks, k, setup->spawner.get());
        }

  // Station zones: the station's sign and pointer show while the truck is at it.
  for (const world::Anchor* a : net->anchors_of(world::AnchorKind::ServiceStation)) {
    GameObject* zone = Volume(w, traffic_root, "StationZone " + a->name, a->position + Vec3(0, 2, 0), {40, 6, 40},
                              a->heading, "Untagged");
    auto* assets = zone->add<ActiveDeactiveAssets>();
    GameObject* sign = Block(w, traffic_root, "StationSign", k, a->position + Vec3(6, 4, 0), {0.2f, 2.0f, 4.0f}, k.roof);
    GameObject* pointer = Block(w, traffic_root, "StationPointer", k, a->position + Vec3(0, 6, 0), {1.2f, 1.2f, 1.2f},
                                k.green_on, 45.0f);
    sign->set_active(false);
    pointer->set_active(false);
    assets->assets_list = {sign->ref(), pointer->ref()};
  }

  // Pedestrians round the city blocks and over their zebras, shown near the truck.
  GameObject* people = w.create("Pedestrians", traffic_root);
  int seed = 0;
  for (const world::Block& b : net->blocks()) {
    if (b.district != "city") continue;
    GameObject* block = w.create("Block " + b.id, people);
    BuildPedestrians(w, *net, b, block, k, setup->spawner.get(), seed);
    block->set_active(false);
    streamer->items.push_back({(b.min + b.max) * 0.5f, block->ref()});
  }

  // The app's own traffic groups at the city's signalised junctions.
  if (eng::TrafficSpawner* spawner = setup->spawner.get()) {
    eng::ObjectTemplate car = spawner->car_template;
    GameObject* groups = w.create("TrafficGroups", traffic_root);
    int made = 0;
    for (std::size_t i = 0; i < net->nodes().size() && made < 12; ++i) {
      const world::Node& n = net->nodes()[i];
      if (!n.signalised) continue;
      bool city = false;
      for (const world::Block& b : net->blocks())
        if (b.district == "city" && n.pos.x > b.min.x - 30 && n.pos.x < b.max.x + 30 && n.pos.y > b.min.y - 30 &&
            n.pos.y < b.max.y + 30)
          city = true;
      if (!city) continue;
      BuildGroup(w, *net, static_cast<int>(i), graph, car, *spawner, groups);
      ++made;
    }
  }
}

}  // namespace scenes
