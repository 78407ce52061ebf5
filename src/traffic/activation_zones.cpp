/*
 * Reacts to the truck's body entering or leaving trigger volumes, and fades vehicles out. Zones
 * filter on the "PlayerBody" tag, so other colliders change nothing. TV_Deactive swaps in
 * see-through materials when shown, lowers their shared alpha each frame, then hides the object
 * and restores it for reuse.
 */
#include "traffic/activation_zones.h"

#include "core/game_play_info.h"

void ActiveDeactiveAssets::AssetsHandling(bool value) {
  for (auto& a : assets_list)
    if (eng::GameObject* o = a.get()) o->set_active(value);
}

void ActiveDeactiveAssets::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  if (GamePlayInfo* hub = GamePlayInfo::instance.get()) {
    hub->truck_station_trigger = true;
    // An empty list leaves the hub's previous pointer in place.
    if (!assets_list.empty()) hub->truck_station_pointer = assets_list.back();
  }
  AssetsHandling(true);
}

void ActiveDeactiveAssets::on_trigger_exit(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  if (GamePlayInfo* hub = GamePlayInfo::instance.get()) hub->truck_station_trigger = false;
  AssetsHandling(false);
}

void ActiveObject::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  if (eng::GameObject* o = active_object.get()) o->set_active(true);
  // Destroying the trigger's own object makes the reveal happen once.
  world().destroy(&object());
}

// False makes the vehicle a ghost, true makes it solid again. Colliders and physics switch
// together: a body without colliders that was not kinematic would fall through the ground.
void TV_Deactive::VehicleSetting(bool value, const eng::MaterialPtr& mat) {
  for (auto& c : body_colliders)
    if (eng::BoxCollider* b = c.get()) b->set_enabled(value);
  if (auto* rb = object().get<eng::Rigidbody>()) rb->set_kinematic(!value);
  // A body of several materials fades as a whole: the paint (`traffic_mat`) becomes `mat`, every
  // other material a see-through copy of itself; afterwards each gets its own back.
  if (!value) {
    // Originals are saved only when none are held; a second fade before the restore would
    // otherwise save the ghost materials as originals.
    if (kept_.empty())
      for (auto& m : meshes)
        if (eng::MeshRenderer* r = m.get()) kept_.push_back({m, r->materials});
    fading_.clear();
    for (auto& [ref, originals] : kept_) {
      eng::MeshRenderer* r = ref.get();
      if (!r) continue;
      r->materials.clear();
      for (const eng::MaterialPtr& o : originals) {
        if (!o || o == traffic_mat) {
          r->materials.push_back(mat);
          continue;
        }
        // A copy, because the material may be shared with other renderers, which would fade too.
        // Paint plus glass becomes `mat` plus a transparent copy of the glass.
        auto copy = std::make_shared<eng::Material>(*o);
        copy->transparent = true;
        fading_.push_back(copy);
        r->materials.push_back(copy);
      }
      if (r->materials.empty()) r->set_material(mat);
    }
    return;
  }
  for (auto& [ref, originals] : kept_)
    if (eng::MeshRenderer* r = ref.get()) r->materials = originals;
  // With nothing saved, `mat` goes only to renderers of at most one material, so that
  // multi-material bodies are not overwritten.
  if (kept_.empty())
    for (auto& m : meshes)
      if (eng::MeshRenderer* r = m.get(); r && r->materials.size() <= 1) r->set_material(mat);
  kept_.clear();
  fading_.clear();
}

void TV_Deactive::on_shown() {
  transparent_mat = std::make_shared<eng::Material>(reference_mat ? *reference_mat : eng::Material{});
  transparent_mat->color.a = 1.0f;
  transparent_mat->transparent = true;
  VehicleSetting(false, transparent_mat);
  check = false;
  alpha = 1.0f;
}

void TV_Deactive::on_frame() {
  if (check) return;
  // Exponential decay: from 1 to 0.05 takes about ln(20) / 0.7, or 4.3 s, at small frame times.
  alpha += (0.0f - alpha) * 0.7f * world().delta_time();
  if (transparent_mat) transparent_mat->color.a = alpha;
  for (auto& m : fading_) m->color.a = alpha;
  if (alpha < 0.05f) {
    check = true;
    // Hidden before the restore, so the vehicle does not flash up opaque.
    object().set_active(false);
    VehicleSetting(true, traffic_mat);
    set_enabled(false);
  }
}
