/*
 * Places what a free-roaming run needs, at world positions taken from named anchors and lots.
 * BuildFreeMode gives the hub a FreeModeHandling whatever the run, then stops unless this is a
 * mode run. For each job spot it makes an inactive object, fills in the job's trigger, pointer,
 * trailer marker and drop bay, then lists it with the handling and activates it. A missing anchor
 * skips that start or spot with a warning; a missing drop point only leaves the job without
 * parking.
 */
#include "scenes/free_mode_scene.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/game_play_info.h"
#include "core/run.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/parking.h"
#include "gameplay/vehicle_setting.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "scenes/levels_scene.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;

constexpr eng::Vec3 kTriggerSize{10.0f, 4.0f, 10.0f};
constexpr float kPointerHeight = 7.0f;
constexpr float kBayInFromEntrance = 24.0f;
constexpr eng::Vec2 kDropBaySize{5.0f, 24.0f};

// Takes a world position and heading, so the parent only groups the object.
GameObject* Place(eng::World& w, GameObject* parent, const std::string& name, eng::Vec3 p, float heading) {
  GameObject* o = w.create(name, parent);
  o->set_position(p);
  o->set_euler({0.0f, heading, 0.0f});
  return o;
}

// A bright arrow head down over the spot, seen from afar and from above.
GameObject* Pointer(eng::World& w, GameObject* spot) {
  GameObject* pointer = w.create("Pointer", spot);
  pointer->set_local_position({0.0f, kPointerHeight, 0.0f});
  auto look = eng::make_material({1.0f, 0.55f, 0.05f, 1.0f});
  look->unlit = true;
  GameObject* shaft = w.create("Shaft", pointer);
  shaft->set_local_position({0.0f, 1.6f, 0.0f});
  auto* r = shaft->add<eng::MeshRenderer>();
  r->mesh = eng::meshes::box({0.7f, 2.4f, 0.7f});
  r->set_material(look);
  r->cast_shadows = false;
  GameObject* head = w.create("Head", pointer);
  // Tilted about two axes, the cube hangs a corner about 1.37 m below the pointer's origin,
  // roughly 5.6 m above the spot; the shaft's lower end is hidden inside it.
  head->set_local_euler({45.0f, 0.0f, 45.0f});
  auto* h = head->add<eng::MeshRenderer>();
  h->mesh = eng::meshes::box({1.6f, 1.6f, 1.6f});
  h->set_material(look);
  h->cast_shadows = false;
  pointer->set_active(false);
  return pointer;
}

}  // namespace

void BuildFreeMode(eng::World& w, GamePlayInfo& hub, GameObject* root, const content::FreeModeLayout& layout) {
  GameObject* holder = w.create("FreeMode", root);
  auto* handling = holder->add<FreeModeHandling>();
  handling->reoffer_distance = layout.reoffer_distance;
  // Set before the early return, so outside a mode run the hub still has the component, but
  // disabled.
  handling->set_enabled(run::IsModeRun());
  hub.free_mode = handling;
  if (!run::IsModeRun()) return;

  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  // Gives null, with a warning naming the anchor, both for an unknown name and when there is no
  // road network.
  auto anchor = [&](const std::string& name) -> const world::Anchor* {
    const world::Anchor* a = net ? net->anchor(name) : nullptr;
    if (!a) w.log().warning("Free roaming: " + name + " is missing from the world");
    return a;
  };
  for (const std::string& name : layout.truck_starts)
    if (const world::Anchor* a = anchor(name))
      handling->truck_positions.push_back(Place(w, holder, "TruckStart", a->position, a->heading));

  VehicleSetting* setting = hub.vehicle_setting.get();
  GameObject* drops = w.create("FreeModeDropPoints", holder);
  for (const content::JobSpotData& data : layout.spots) {
    const world::Anchor* at = anchor(data.job_spot);
    if (!at) continue;
    GameObject* spot = Place(w, holder, data.job_spot, at->position, at->heading);
    spot->set_active(false);  // shown once wired
    auto* job = spot->add<FreeModeTrailerSetting>();
    job->item_category = data.cargo;
    if (setting) job->trailer_template = setting->trailer;
    // Raised by half its height, so that the volume runs from the spot's level to 4 m above it.
    job->trigger = spot->add<eng::BoxCollider>(kTriggerSize, eng::Vec3(0.0f, kTriggerSize.y * 0.5f, 0.0f), true);
    GameObject* pointer = Pointer(w, spot);
    job->pointer = pointer;
    job->animator = pointer->add<PointerMotion>();
    GameObject* trailer_at = w.create("TrailerPosition", spot);
    // The layout's second number is the local z, not a height.
    trailer_at->set_local_position({layout.trailer_offset[0], 0.0f, layout.trailer_offset[1]});
    job->trailer_position = trailer_at;
    auto* icon = w.create("MapIcon", spot)->add<eng::MapMarker>();
    icon->icon = "spot";
    icon->color = {1.0f, 0.55f, 0.05f, 1.0f};

    // The drop point is a lot if one is named, otherwise a bay at a parking anchor. A named lot
    // that isn't found gives a warning and doesn't fall back to the parking.
    const world::Lot* lot = data.drop_lot.empty() || !net ? nullptr : net->lot(data.drop_lot);
    const world::Anchor* drop = data.drop_parking.empty() ? nullptr : anchor(data.drop_parking);
    if (lot) {
      // A bay straight in from the lot's entrance.
      eng::Vec3 dir{std::sin(glm::radians(lot->heading)), 0.0f, std::cos(glm::radians(lot->heading))};
      // The entrance is a flat pair whose y is the world's z. With heading 90 and entrance (100,
      // 50), `dir` is (1, 0, 0) and the bay is placed at (124, 0, 50).
      eng::Vec3 gate{lot->entrance.x, 0.0f, lot->entrance.y};
      GameObject* parking = BuildParking(w, drops, data.job_spot + "Drop", gate + dir * kBayInFromEntrance,
                                         lot->heading, kDropBaySize, static_cast<int>(ParkingType::FreeModeParking));
      parking->set_active(false);
      job->parking = parking;
    } else if (!data.drop_lot.empty()) {
      w.log().warning("Free roaming: " + data.drop_lot + " is missing from the world");
    } else if (drop && data.bay < static_cast<int>(drop->spots.size())) {
      const world::Spot& bay = drop->spots[static_cast<std::size_t>(data.bay)];
      GameObject* parking = BuildParking(w, drops, data.job_spot + "Drop", bay.position, bay.heading, bay.size,
                                         static_cast<int>(ParkingType::FreeModeParking));
      parking->set_active(false);
      job->parking = parking;
    } else if (drop) {
      w.log().warning("Free roaming: " + data.drop_parking + " has no bay " + std::to_string(data.bay));
    }
    // Reached without a drop point too, so a listed spot may have had no parking set.
    handling->spots.push_back(spot);
    spot->set_active(true);
  }
}

}  // namespace scenes
