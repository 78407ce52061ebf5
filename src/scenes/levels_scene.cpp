/*
 * Turns the road network's named anchors into the objects a career level is played around, and
 * stores them in each level's item_info. BuildLevelMarkers goes through the level records and
 * calls BuildParking for the drop bay and FlightPoints for the closing camera path.
 * BuildDeliveryFlight comes later: it reads the points left in item_info.delivery_flight and
 * chains them into an animation on the gameplay camera, so it adds nothing if the markers were not
 * built first. Bays and arrows start inactive and the camera animation starts disabled, so
 * building them changes nothing on screen until they are switched on.
 */
#include "scenes/levels_scene.h"

#include <cstdio>

#include "cameras/cam_animator.h"
#include "cameras/camera_control.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "gameplay/game_manager.h"
#include "gameplay/parking.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/ui/widgets.h"
#include "scenes/world_scene.h"
#include "world/world_service.h"

namespace scenes {

namespace {

// Pads to at least two digits to match the anchor names exactly: 7 gives "truck_start_07" and 12
// gives "truck_start_12". The buffer holds 63 characters, and snprintf cuts off anything longer.
std::string numbered(const char* prefix, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
  return buf;
}

eng::GameObject* Marker(eng::World& w, eng::GameObject* parent, const std::string& name, eng::Vec3 p, float heading) {
  eng::GameObject* o = w.create(name, parent);
  o->set_position(p);
  o->set_euler({0.0f, heading, 0.0f});
  return o;
}

// The arrow is hidden and gets no position here, so it must be placed as well as activated before
// it can guide anyone.
eng::GameObject* MapArrow(eng::World& w, eng::GameObject* parent, const std::string& name, const char* icon) {
  eng::GameObject* o = w.create(name, parent);
  auto* m = o->add<eng::MapMarker>();
  m->icon = icon;
  m->color = {1.0f, 0.8f, 0.1f, 1.0f};
  o->set_active(false);
  return o;
}

}  // namespace

// Child order is flight order: BuildDeliveryFlight walks the parent's children by index, so the
// parent should hold nothing but these points.
std::vector<eng::ObjectRef> FlightPoints(eng::World& w, eng::GameObject* parent, const content::CameraFlight& flight) {
  std::vector<eng::ObjectRef> out;
  for (std::size_t i = 0; i < flight.points.size(); ++i) {
    eng::GameObject* p = w.create("FlightPoint" + std::to_string(i), parent);
    p->set_local_position(flight.points[i]);
    // look_at is given in the parent's space while the target is needed in world space, so it is
    // turned and then shifted. With the parent at (100, 0, 50), a look_at of (0, 1, 0) becomes
    // (100, 1, 50) at any heading.
    const eng::Vec3 at = parent->position() + parent->rotation() * flight.look_at;
    p->look_at(at);
    out.push_back(p);
  }
  return out;
}

void BuildDeliveryFlight(GamePlayInfo& hub, const content::CameraFlight& flight) {
  CameraControl* cam = hub.camera_control.get();
  LevelDesigning* levels = hub.levels_designing.get();
  const int level = run::current_level;
  // current_level indexes the list from zero and is checked at both ends before use; the anchor
  // names use the record's own level_number instead.
  if (!cam || !levels || run::IsModeRun() || level < 0 || level >= static_cast<int>(levels->levels.size())) return;
  eng::GameObject* points = levels->levels[static_cast<std::size_t>(level)].item_info.delivery_flight.get();
  // A leg needs a start and an end, so fewer than two points make no flight. This also covers
  // levels whose markers were skipped.
  if (!points || points->child_count() < 2) return;
  auto* animator = cam->object().add<CamAnimator>();
  animator->set_enabled(false);
  animator->framesPerSecond = 1.0f / 60.0f;  // a step each frame: a smooth glide, not ten hops a second
  CamAnimation a;
  // Each pair of neighbouring points makes one leg: four points give legs 0-1, 1-2 and 2-3, and i
  // = 2 is the last. Only that last leg hands control back, so the player's camera stays off
  // between legs.
  for (int i = 0; i + 1 < points->child_count(); ++i) {
    CamAnimationFrame f;
    f.startTransform = points->child(i);
    f.endTransform = points->child(i + 1);
    f.animationSpeed = flight.speed;
    // The player's camera keeps off the camera while it flies; it takes the result's view after.
    f.disableAtStart = {"CameraRig", "CameraControl"};
    if (i + 2 == points->child_count()) f.enableAtEnd = {"CameraControl"};
    a.animationFrames.push_back(f);
  }
  animator->animations.push_back(a);
  // The callback keeps a Ref and looks it up when the flight ends, so it does nothing if the game
  // manager is gone by then.
  eng::Ref<GameManager> game = hub.game_manager;
  animator->level_complete = [game] {
    if (GameManager* g = game.get()) g->LevelComplete();
  };
  hub.cam_animator = animator;
}

eng::GameObject* BuildParking(eng::World& w, eng::GameObject* parent, const std::string& name, eng::Vec3 position,
                              float heading, eng::Vec2 spot_size, int parking_type) {
  eng::GameObject* parking = Marker(w, parent, name, position, heading);
  parking->add<TargetSet>();  // then to the bay, once it is shown
  eng::GameObject* spot = w.create("Spot", parking);

  // The painted bay: yellow while free, green while the truck is in it.
  eng::GameObject* marking = w.create("Marking", spot);
  // Raised slightly so that the painted plane does not flicker against a surface at the same
  // height.
  marking->set_local_position({0.0f, 0.03f, 0.0f});
  auto* r = marking->add<eng::MeshRenderer>();
  r->mesh = eng::meshes::plane(spot_size);
  r->cast_shadows = false;
  // The box is centred at half its height, so it stands on the marking from 0 to 3. The spot's y
  // is its length along z.
  auto* bay = marking->add<eng::BoxCollider>(eng::Vec3(spot_size.x, 3.0f, spot_size.y), eng::Vec3(0, 1.5f, 0), true);
  (void)bay;
  auto* colour = marking->add<ParkingColor>();
  auto free_look = eng::make_material({1.0f, 0.82f, 0.1f, 0.75f});
  auto inside_look = eng::make_material({0.15f, 0.9f, 0.3f, 0.75f});
  free_look->transparent = inside_look->transparent = true;
  free_look->unlit = inside_look->unlit = true;
  colour->mat = {free_look, inside_look};
  w.create("Pulse", marking)->add<eng::ui::Animator>();

  // Accepts the truck's trigger where the truck stands when the rig fills the bay.
  eng::GameObject* gate = w.create("ParkingTrigger", spot);
  // Offset along the bay's own z axis, so it turns with the heading. At 4.5 ahead, the 1.5 deep
  // box covers z from 3.75 to 5.25.
  gate->set_local_position({0.0f, 1.5f, kTruckAheadOfBayCentre});
  gate->add<eng::BoxCollider>(eng::Vec3(1.5f, 3.0f, 1.5f), eng::Vec3(0.0f), true);
  auto* accept = gate->add<ParkingHandling>();
  accept->angle = kSpotAngle;
  accept->speed = kSpotSpeed;
  // The cast is unchecked, so callers must pass a number that is a valid ParkingType.
  accept->parking_type = static_cast<ParkingType>(parking_type);
  eng::GameObject* icon = w.create("MapIcon", spot);
  auto* marker = icon->add<eng::MapMarker>();
  marker->icon = "spot";
  marker->color = {0.15f, 0.9f, 0.3f, 1.0f};
  accept->map_icon = icon;

  // Around the bay: the offer to park automatically, made once when the truck drives in.
  eng::GameObject* offer = w.create("AutoParkZone", parking);
  // Adds 3 units on each side and 5 at each end: a 4 by 16 bay gets a 10 by 26 zone.
  offer->add<eng::BoxCollider>(eng::Vec3(spot_size.x + 6.0f, 4.0f, spot_size.y + 10.0f), eng::Vec3(0, 2.0f, 0), true);
  offer->add<AutoParkVehicleTrigger>();
  return parking;
}

void BuildLevelMarkers(eng::World& w, LevelDesigning& levels, const content::CameraFlight& flight) {
  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  eng::GameObject* root = w.create("LevelMarkers", &levels.object());
  for (auto& level : levels.levels) {
    int n = level.level_number;
    const world::Anchor* truck = net ? net->anchor(numbered("truck_start_", n)) : nullptr;
    const world::Anchor* trailer = net ? net->anchor(numbered("trailer_spot_", n)) : nullptr;
    const world::Anchor* drop = net ? net->anchor(numbered("drop_parking_", n)) : nullptr;
    // All or nothing: one missing anchor leaves the whole record untouched, and with no network
    // each level ends up here. The empty check also protects spots[0] below.
    if (!truck || !trailer || !drop || drop->spots.empty()) {
      w.log().warning("Level " + std::to_string(n) + ": its places are missing from the world");
      continue;
    }
    eng::GameObject* holder = w.create(numbered("Level", n), root);
    ItemInfo& item = level.item_info;
    item.starting_pos_truck = Marker(w, holder, "TruckStart", truck->position, truck->heading);
    item.starting_pos_trailer = Marker(w, holder, "TrailerStart", trailer->position, trailer->heading);
    const world::Spot& spot = drop->spots[0];
    eng::GameObject* parking =
        BuildParking(w, holder, "DropParking", spot.position, spot.heading, spot.size, 0 /* TaskParking */);
    parking->set_active(false);
    item.parking = parking;
    // Beside the bay, not in it: the bay goes once it has taken the rig.
    eng::GameObject* flight_points = Marker(w, holder, "DeliveryFlight", spot.position, spot.heading);
    FlightPoints(w, flight_points, flight);
    item.delivery_flight = flight_points;
    eng::GameObject* arrow = Marker(w, holder, "ArrowToTrailer", trailer->position + eng::Vec3(0, 6.0f, 0), 0.0f);
    auto* ar = arrow->add<eng::MeshRenderer>();
    ar->mesh = eng::meshes::box({0.6f, 2.0f, 0.6f});
    ar->set_material(eng::make_material({1.0f, 0.8f, 0.1f, 1.0f}));
    arrow->set_active(false);
    item.arrow_truck_to_trailer = arrow;
    item.arrow_2d_truck_to_trailer = MapArrow(w, holder, "MapArrowToTrailer", "arrow");
    item.arrow_2d_parking = MapArrow(w, holder, "MapArrowToParking", "arrow");
  }
}

}  // namespace scenes
