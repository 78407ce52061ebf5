#pragma once
// Parts of the world shown only near the truck: a station zone that shows its objects while the
// truck's body is inside (and tells the hub the truck is at a station), a one-time reveal, and
// the ghost fade-out of a vehicle, which then hides it restored for later use.
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

class ActiveDeactiveAssets : public eng::Component {
  ENG_COMPONENT(ActiveDeactiveAssets)
 public:
  std::vector<eng::ObjectRef> assets_list;  // the last one is the station pointer
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  void on_trigger_exit(const eng::CollisionInfo& other) override;
  void AssetsHandling(bool value);
};

class ActiveObject : public eng::Component {
  ENG_COMPONENT(ActiveObject)
 public:
  eng::ObjectRef active_object;
  void on_trigger_enter(const eng::CollisionInfo& other) override;
};

class TV_Deactive : public eng::Component {
  ENG_COMPONENT(TV_Deactive)
 public:
  std::vector<eng::Ref<eng::BoxCollider>> body_colliders;
  std::vector<eng::Ref<eng::MeshRenderer>> meshes;
  eng::MaterialPtr traffic_mat;
  eng::MaterialPtr reference_mat;
  eng::MaterialPtr transparent_mat;
  float alpha = 1.0f;
  bool check = false;

  void on_shown() override;
  void on_frame() override;
  void VehicleSetting(bool value, const eng::MaterialPtr& mat);

 private:
  // While fading: each renderer's own materials, and the see-through copies that fade.
  std::vector<std::pair<eng::Ref<eng::MeshRenderer>, std::vector<eng::MaterialPtr>>> kept_;
  std::vector<eng::MaterialPtr> fading_;
};
