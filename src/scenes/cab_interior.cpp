#include "scenes/cab_interior.h"

#include <cmath>

#include "cameras/camera_cabin.h"
#include "content/status.h"
#include "gameplay/cab_dials.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "scenes/scene_models.h"
#include "vehicle/vehicles.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vec3;

constexpr eng::Color kPlastic{0.16f, 0.17f, 0.19f, 1};
constexpr eng::Color kTrim{0.32f, 0.33f, 0.36f, 1};
constexpr eng::Color kLining{0.62f, 0.6f, 0.56f, 1};
constexpr eng::Color kSeat{0.2f, 0.22f, 0.3f, 1};

eng::Quat Pitch(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(1, 0, 0)); }

eng::MaterialPtr Plain() { return eng::make_material({1, 1, 1, 1}); }

eng::MeshRenderer* Model(GameObject* o, eng::MeshPtr mesh, std::vector<eng::MaterialPtr> mats) {
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  r->cast_shadows = false;
  return r;
}

GameObject* Child(eng::World& w, GameObject* parent, const std::string& name, Vec3 at) {
  GameObject* o = w.create(name, parent);
  o->set_local_position(at);
  return o;
}

// The cab shell seen from inside (the outside model's faces point away from
// the driver): floor, roof lining, back wall, doors, pillars, dashboard and
// seats. Sub-mesh 0 is lit, 1 the glowing route screen.
// Laid out for a cab-over whose driver's eye is at z 3.0; `back` is how far behind the eye the
// cab's back wall stands (a long-nose's cab is shorter).
eng::MeshPtr CabShell(Vec3 eye, float back) {
  eng::MeshBuilder b("cab_interior");
  const float x = eye.x;
  const float wall = std::max(0.95f, 3.0f - back + 0.06f);
  b.color(kTrim).box({0, 1.55f, (3.25f + wall) / 2}, {2.3f, 0.08f, 3.25f - wall});  // floor
  b.color(kLining).box({0, 3.28f, (3.3f + wall) / 2}, {2.4f, 0.06f, 3.3f - wall});  // roof lining
  b.color(kLining).box({0, 2.3f, wall}, {2.4f, 2.6f, 0.06f});  // back wall
  for (float side : {-1.0f, 1.0f}) {
    b.color(kTrim).box({side * 1.2f, 1.85f, 2.1f}, {0.06f, 0.65f, 2.3f});   // door panel below the window
    b.color(kPlastic).box({side * 1.17f, 2.2f, 2.3f}, {0.08f, 0.06f, 1.6f});  // arm rest
    b.color(kLining).box({side * 1.2f, 3.18f, 2.1f}, {0.06f, 0.18f, 2.3f});  // above the window
    b.color(kLining).box({side * 1.2f, 2.6f, (wall + 1.7f) / 2}, {0.06f, 1.2f, 1.7f - wall});  // behind the window
    // A-pillar, leaning back toward the roof.
    b.color(kPlastic).box({side * 1.12f, 2.7f, 3.18f}, {0.12f, 1.1f, 0.12f}, Pitch(-14.0f));
  }
  b.color(kPlastic).box({0, 3.08f, 3.22f}, {2.3f, 0.1f, 0.12f});  // windscreen header
  // Dashboard with its sloping top.
  b.color(kPlastic).box({0, 2.0f, 3.05f}, {2.3f, 0.5f, 0.5f});
  b.color(kPlastic).box({0, 2.27f, 3.02f}, {2.3f, 0.06f, 0.56f}, Pitch(-10.0f));
  b.color(kTrim).box({0.05f, 2.0f, 2.78f}, {0.42f, 0.44f, 0.06f});  // centre stack
  // Seats.
  for (float sx : {x, -x}) {
    b.color(kSeat).box({sx, 1.92f, 2.0f}, {0.56f, 0.14f, 0.56f});
    b.color(kSeat).box({sx, 2.38f, 1.72f}, {0.56f, 0.8f, 0.12f}, Pitch(-8.0f));
    b.color(kSeat).box({sx, 2.9f, 1.68f}, {0.32f, 0.2f, 0.1f});  // head rest
  }
  b.color(kPlastic).box({0, 1.75f, 2.4f}, {0.3f, 0.35f, 0.7f});  // gear tunnel
  b.next_submesh();
  // The route screen in the centre stack, lit from within.
  b.color({0.25f, 0.6f, 0.95f, 1}).box({0.05f, 2.12f, 2.748f}, {0.32f, 0.16f, 0.01f});
  b.next_submesh();
  return b.build();
}

// The instrument cluster, in its own frame: +z away from the driver, the two
// dials in the xy plane. Sub-mesh 0 is the housing, 1 the dial faces, 2 the
// scale marks; the needles are separate objects.
constexpr float kDialRadius = 0.046f;
constexpr float kDialSpacing = 0.064f;  // each dial's centre from the cluster's middle

eng::MeshPtr ClusterShell(float speed_sweep, float fuel_sweep) {
  eng::MeshBuilder b("cab_cluster");
  b.color(kPlastic).box({0, -0.05f, 0.04f}, {0.27f, 0.24f, 0.08f});  // housing down to the dash top
  b.color(kPlastic).box({0, 0.075f, -0.02f}, {0.29f, 0.02f, 0.11f});  // visor against the sun
  for (float side : {-1.0f, 1.0f})
    b.color(kTrim).cylinder({side * kDialSpacing, 0, -0.001f}, {0, 0, 1}, kDialRadius + 0.006f, 0.002f, 28);  // bezel
  b.next_submesh();
  for (float side : {-1.0f, 1.0f})
    b.color({0.05f, 0.06f, 0.08f, 1}).cylinder({side * kDialSpacing, 0, -0.003f}, {0, 0, 1}, kDialRadius, 0.002f, 28);
  b.next_submesh();
  // Scale marks from the lowest reading (left) round to the highest (right).
  struct Scale {
    float cx, sweep;
    int marks;
  };
  for (Scale sc : {Scale{-kDialSpacing, speed_sweep, 13}, Scale{kDialSpacing, fuel_sweep, 5}}) {
    for (int i = 0; i < sc.marks; ++i) {
      float a = glm::radians(sc.sweep * (static_cast<float>(i) / static_cast<float>(sc.marks - 1) - 0.5f));
      eng::Quat turn = glm::angleAxis(-a, Vec3(0, 0, 1));
      bool major = i % 2 == 0;
      // Empty on the fuel gauge in red.
      b.color(sc.marks == 5 && i == 0 ? eng::Color{1.0f, 0.25f, 0.2f, 1} : eng::Color{0.85f, 0.9f, 0.95f, 1});
      Vec3 at = Vec3(sc.cx, 0, -0.0045f) + turn * Vec3(0, kDialRadius - (major ? 0.009f : 0.006f), 0);
      b.box(at, {0.0035f, major ? 0.011f : 0.006f, 0.001f}, turn);
    }
  }
  b.next_submesh();
  return b.build();
}

// A needle pointing up its object's y from the dial's centre.
eng::MeshPtr Needle() {
  eng::MeshBuilder b("cab_needle");
  b.color({1.0f, 0.45f, 0.12f, 1}).box({0, kDialRadius * 0.38f, 0}, {0.004f, kDialRadius * 0.95f, 0.0015f});
  b.color({0.2f, 0.2f, 0.22f, 1}).cylinder({0, 0, -0.001f}, {0, 0, 1}, 0.0065f, 0.003f, 12);
  b.next_submesh();
  return b.build();
}

// The cluster above the wheel's rim, facing the driver's eye `eye` from
// `down` degrees below the eye's level; a CabDials turns its needles.
void Cluster(eng::World& w, GameObject* cab, Vec3 eye, float down) {
  const float dist = 0.62f;
  const Vec3 toward{0.0f, -std::sin(glm::radians(down)), std::cos(glm::radians(down))};
  GameObject* cluster = Child(w, cab, "InstrumentCluster", eye + toward * dist);
  cluster->set_local_rotation(glm::quatLookAtLH(toward, eng::kUp));
  auto* dials = cluster->add<CabDials>();
  auto face = eng::make_material({1, 1, 1, 1});
  face->emission = {0.03f, 0.035f, 0.045f, 1};
  auto marks = eng::make_material({1, 1, 1, 1});
  marks->emission = {0.3f, 0.32f, 0.34f, 1};
  Model(cluster, ClusterShell(dials->speed_sweep, dials->fuel_sweep), {Plain(), face, marks});
  auto lit_needle = eng::make_material({1, 1, 1, 1});
  lit_needle->emission = {0.45f, 0.18f, 0.05f, 1};
  for (float side : {-1.0f, 1.0f}) {
    GameObject* needle = Child(w, cluster, side < 0 ? "SpeedNeedle" : "FuelPointer", {side * kDialSpacing, 0, -0.006f});
    Model(needle, Needle(), {lit_needle});
    (side < 0 ? dials->speed_needle : dials->fuel_pointer) = needle;
  }
}

// A rim with a hub and three spokes, facing along the object's z (its steering axis).
eng::MeshPtr WheelRim() {
  eng::MeshBuilder b("cab_steering_wheel");
  constexpr int kPieces = 18;
  constexpr float kRadius = 0.2f;
  b.color({0.1f, 0.1f, 0.11f, 1});
  for (int i = 0; i < kPieces; ++i) {
    float a = static_cast<float>(i) * 2.0f * 3.14159265f / kPieces;
    eng::Quat turn = glm::angleAxis(a, Vec3(0, 0, 1));
    b.box(turn * Vec3(kRadius, 0, 0), {0.035f, 0.075f, 0.035f}, turn);
  }
  b.cylinder({0, 0, 0}, {0, 0, 1}, 0.06f, 0.06f, 12);
  for (float deg : {0.0f, 180.0f, 270.0f}) {
    eng::Quat turn = glm::angleAxis(glm::radians(deg), Vec3(0, 0, 1));
    b.box(turn * Vec3(kRadius * 0.5f, 0, 0), {kRadius, 0.03f, 0.02f}, turn);
  }
  b.next_submesh();
  return b.build();
}

bool HasModel(GameObject* o) {
  if (o->get<eng::MeshRenderer>()) return true;
  for (GameObject* c : o->children())
    if (HasModel(c)) return true;
  return false;
}

// A mirror: the glass facing the driver shows what a camera under it sees
// behind the truck, flipped left to right as a mirror shows it.
void MirrorView(eng::World& w, GameObject* mirror, Vec3 eye, float side) {
  Vec3 at = mirror->local_position();
  auto target = eng::textures::render_target(192, 256, mirror->name() + "View");
  GameObject* glass = Child(w, mirror, "Glass", Vec3(0.0f));
  glass->set_local_rotation(glm::quatLookAtLH(glm::normalize(eye - at), eng::kUp));
  eng::MeshBuilder b("mirror_glass");
  const float hw = 0.13f, hh = 0.2f;
  b.color({1, 1, 1, 1}).quad({-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0});
  b.next_submesh();
  auto mat = eng::make_material({1, 1, 1, 1}, target);
  mat->unlit = true;
  mat->double_sided = true;
  mat->set_texture_scale("_MainTex", {-1, 1});
  mat->main_texture_offset = {1, 0};
  Model(glass, b.build(), {mat});
  GameObject* cam_obj = Child(w, mirror, "MirrorCamera", {side * 0.1f, 0.0f, -0.1f});
  // Backward along the truck, turned a little outward.
  cam_obj->set_local_euler({4.0f, 180.0f - side * 12.0f, 0.0f});
  auto* cam = cam_obj->add<eng::Camera>();
  cam->field_of_view = 32.0f;
  cam->near_clip = 0.5f;
  cam->far_clip = 400.0f;
  cam->depth = -1.0f;
  cam->allow_msaa = false;
  cam->target_texture = target;
}

}  // namespace

content::CabView LoadCabView(eng::World& w) {
  content::Loaded<content::CabView> v = content::LoadCabView(content::Dir() + "/vehicles/cab.json");
  if (!v.status.ok) w.log().error("Cab view: " + v.status.message());
  return v.data;
}

void BuildCabInterior(eng::World& w, GameObject* truck, VehicleInfo& info, Vec3 anchor, const content::CabView& view,
                      float cab_back) {
  const Vec3 eye = anchor + Vec3(view.eye_offset[0], view.eye_offset[1], view.eye_offset[2]);
  // Always there: from outside the cab body hides it. The shell is laid out round an eye at z 3
  // (a cab-over's); a driver further back (a long-nose) takes it along.
  const Vec3 shift{0.0f, 0.0f, anchor.z - 3.0f};
  GameObject* cab = Child(w, truck, "CabInterior", shift);
  auto glow = eng::make_material({1, 1, 1, 1});
  glow->emission = {0.12f, 0.16f, 0.2f, 1};
  Model(cab, CabShell(eye - shift, anchor.z - cab_back), {Plain(), glow});
  Cluster(w, cab, eye - shift, 17.0f);
  // The cab's windows are see-through tinted glass, so the road shows from the seat.
  bool own_mirrors = false;
  if (GameObject* body = truck->find_child("Model"))
    if (auto* r = body->get<eng::MeshRenderer>(); r && r->materials.size() > 1) {
      eng::MaterialPtr glass = ModelMaterial(r, "Glass");
      own_mirrors = static_cast<bool>(glass);  // a truck model brings its mirrors
      if (!glass) glass = r->materials[1];
      if (glass) {
        glass->transparent = true;
        glass->color.a = 0.35f;
        glass->smoothness = 0.9f;
      }
    }

  GameObject* pivot = Child(w, truck, "CabinPivot", eye);
  GameObject* cam = Child(w, pivot, "DashboardCamera", Vec3(0.0f));
  auto* look = cam->add<CameraCabin>();
  look->stableY = view.rest_pitch;
  look->stableX = view.rest_yaw;
  look->stableX_mirror = view.rest_yaw_mirror;
  look->minY = view.min_pitch;
  look->maxY = view.max_pitch;
  look->minX = view.min_yaw;
  look->maxX = view.max_yaw;
  look->sensiticity = view.sensitivity;
  look->smoothing = view.smoothing;
  look->mouseLook = {view.rest_yaw, view.rest_pitch};
  cam->set_active(false);
  info.dashboard_camera = cam;

  if (GameObject* wheel = truck->find_child("SteeringWheel"); wheel && !HasModel(wheel)) {
    // The rim sits on the steering axis, a hand's reach in front of the driver.
    GameObject* rim = Child(w, wheel, "Rim", {0.0f, 0.0f, -0.62f});
    Model(rim, WheelRim(), {Plain()});
  }

  int side = -1;
  for (GameObject* mirror : {info.side_mirrors_left.get(), info.side_mirrors_right.get()}) {
    if (mirror) {
      MirrorView(w, mirror, eye, static_cast<float>(side));
      if (own_mirrors) {
        side = 1;
        continue;
      }
      // The housing and arm stay on the truck in every view.
      Vec3 at = mirror->local_position();
      GameObject* housing = Child(w, truck, mirror->name() + "Housing", at);
      eng::MeshBuilder b("mirror_housing");
      b.color({0.12f, 0.12f, 0.13f, 1}).box({0, 0, 0.06f}, {0.32f, 0.46f, 0.08f});
      b.box({-static_cast<float>(side) * 0.18f, -0.15f, 0.02f}, {0.3f, 0.04f, 0.04f});
      b.next_submesh();
      Model(housing, b.build(), {Plain()});
    }
    side = 1;
  }
}

}  // namespace scenes
