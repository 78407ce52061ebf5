/*
 * Applies the stored quality level to the scene: which per-level object is on, which scenery is
 * placed, how sky, ambient light and fog look, and whether the main camera may use MSAA. The level
 * alone decides the object and the MSAA state, while scenery and look also depend on the device's
 * memory. Apply can run again after the level changes, because it remembers what it placed and the
 * look it first found.
 */
#include "settings/quality_setting.h"

#include <algorithm>

#include "core/data_storage.h"
#include "platform/device/device.h"
#include "vehicle/vehicles.h"

void QualitySetting::Apply() {
  // The sets from the previous call go first; otherwise each call would leave another layer of
  // scenery in the world.
  for (const eng::ObjectRef& r : placed)
    if (auto* o = r.get()) world().destroy(o);
  DataStorage* d = DataStorage::instance.get();
  const int quality = d ? d->QualitySettingIndex() : 0;
  for (std::size_t i = 0; i < per_layer.size(); ++i)
    if (auto* o = per_layer[i].get()) o->set_active(static_cast<int>(i) == quality);

  top_ = quality >= kTopQuality && world().device().memory_mb() > kTopQualityMemoryMb;
  // A small device asked for the top level gets the scenery of the level below it.
  const int row = top_ ? kTopQuality : std::min(quality, kTopQuality - 1);
  placed.clear();
  if (row >= 0 && row < static_cast<int>(scenery_levels.size()))
    for (int t : scenery_levels[static_cast<std::size_t>(row)])
      if (t >= 0 && t < static_cast<int>(scenery_templates.size()) && scenery_templates[static_cast<std::size_t>(t)])
        placed.push_back(world().instantiate(scenery_templates[static_cast<std::size_t>(t)], eng::Vec3(0.0f),
                                             eng::Quat(1, 0, 0, 0)));

  auto& look = eng::RenderSettings::get(world());
  // Taken once, before the lower levels overwrite it; a capture on a later call could store the
  // flat look as the scene's own and leave the top level nothing to return to.
  if (!saved_) {
    scene_look_ = {look.fog, look.ambient_mode, look.ambient_sky, look.sky_top, look.sky_horizon, look.sky_ground,
                   look.ambient_intensity};
    saved_ = true;
  }
  if (top_) {
    if (auto* sky = random_skybox.get()) sky->set_active(true);
    look.ambient_mode = scene_look_.ambient_mode;
    look.ambient_sky = scene_look_.ambient_sky;
    look.ambient_intensity = scene_look_.ambient_intensity;
    look.sky_top = scene_look_.sky_top;
    look.sky_horizon = scene_look_.sky_horizon;
    look.sky_ground = scene_look_.sky_ground;
    look.fog = true;
    if (Vehicles* v = Vehicles::instance.get())
      if (const VehicleInfo* info = v->Info(v->CurrentVehicle()))
        for (const eng::ObjectRef& mirror : {info->side_mirrors_left, info->side_mirrors_right})
          if (eng::GameObject* m = mirror.get()) {
            std::vector<eng::Camera*> cams;
            m->get_all_in_children<eng::Camera>(cams, true);
            for (eng::Camera* cam : cams) cam->far_clip = mirror_far_clip;
          }
  } else {
    if (auto* sky = random_skybox.get()) sky->set_active(false);
    look.sky = true;
    look.ambient_mode = eng::AmbientMode::Flat;
    look.sky_top = fix_skybox.top;
    look.sky_horizon = fix_skybox.horizon;
    look.sky_ground = fix_skybox.ground;
    if (auto* sun = directional_light.get()) sun->set_active(true);
    look.fog = false;
    look.use_flat_white_ambient();
    look.ambient_intensity = ambient_intensity;
  }
  // For example, level 0 turns MSAA off and raises msaa_off_, and a later call at level 1 turns it
  // back on. A camera that came without MSAA does not raise the flag, so it stays without.
  if (eng::Camera* main = eng::Camera::main(world())) {
    if (quality == 0 && main->allow_msaa) {
      main->allow_msaa = false;
      msaa_off_ = true;
    } else if (quality != 0 && msaa_off_) {
      main->allow_msaa = true;  // only what this level took away
      msaa_off_ = false;
    }
  }
  world().log().info("QualitySetting: quality " + std::to_string(quality) + (top_ ? " (top)" : "") + ", " +
                     std::to_string(placed.size()) + " scenery sets");
}
