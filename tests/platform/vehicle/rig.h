/*
 * Sets up a drivable test scene: a triangle-mesh road, a physics system on the same world, and a
 * truck and trailer made from their templates on request. The add calls store the new object and
 * its controller, which tests then steer through the controller's input. Nothing moves until run()
 * steps the world in fixed 1/60 s frames. The coupling-point getters need the matching add call
 * first, since the pointers start out null.
 */
#pragma once
// A headless world with real Bullet physics, a flat (or sloped) road and the
// default tractor and trailer templates.
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"

namespace rig {

using namespace eng;

// A road of 100 m triangle tiles (a single huge box gives wrong ray hits).
inline GameObject* make_ground(World& world, float half = 1000.0f, float slope_deg = 0.0f) {
  GameObject* g = world.create("Road");
  auto* mesh = g->add<MeshCollider>();
  const float tile = 100.0f;
  // Truncates, so half should be a multiple of 50 or the road ends short of +half. With half 3000,
  // n is 60: 61 x 61 vertices and 7200 triangles.
  int n = int(2 * half / tile);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({-half + tile * float(i), 0.0f, -half + tile * float(j)});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Both triangles of a tile are wound so that their normals point up (+y).
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  g->set_euler({-slope_deg, 0, 0});  // uphill towards +z
  return g;
}

struct Rig {
  World world;
  // Declared after world so that it is built on a finished world and destroyed before it.
  PhysicsSystem physics{world};
  GameObject* truck = nullptr;
  VehicleController* vc = nullptr;
  GameObject* trailer = nullptr;
  VehicleController* tvc = nullptr;

  explicit Rig(float slope_deg = 0.0f) { make_ground(world, 3000.0f, slope_deg); }

  GameObject* add_truck(Vec3 pos, float yaw_deg = 0.0f, TruckParams p = {}) {
    truck = world.instantiate(truck_template(p), pos, euler_degrees({0, yaw_deg, 0}));
    vc = truck->get<VehicleController>();
    return truck;
  }
  GameObject* add_trailer(Vec3 pos, float yaw_deg = 0.0f, TrailerParams p = {}) {
    trailer = world.instantiate(trailer_template(p), pos, euler_degrees({0, yaw_deg, 0}));
    tvc = trailer->get<VehicleController>();
    return trailer;
  }
  void run(float seconds) {
    // Rounds to the nearest whole frame: 0.1 s gives int(6.5), which is 6 frames.
    for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) world.frame(1.0f / 60.0f);
  }
  Vec3 fifth_wheel() const { return truck->find_child("CouplingPoint")->position(); }
  Vec3 kingpin() const { return trailer->find_child("CouplingPoint")->position(); }
};

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace rig
