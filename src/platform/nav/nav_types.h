#pragma once
// Shared types of the navigation module: results that say what happened, not a bare bool.
#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

namespace eng::nav {

enum class NavStatus : uint8_t {
  Ok,             // done; for a path query: the path reaches the end point
  Partial,        // a path exists but stops at the reachable point closest to the end
  NoPath,         // start or end lies on no polygon within the search extents, or nothing connects
  NoMesh,         // no navigation mesh was baked or loaded
  InvalidInput,   // empty, non-finite or out-of-range input
  OutOfMemory,
  IoError,        // cache file missing, unreadable, damaged or from another input
  BuildFailed,    // Recast or Detour refused the input
};

std::string_view to_string(NavStatus s);

// Area kinds a baked polygon can carry (one per input triangle). Every query of the game uses the
// all-areas filter; the areas exist so AI traffic can later prefer some surfaces through costs.
inline constexpr uint8_t kAreaRoad = 0;
inline constexpr uint8_t kAreaHighway = 1;
inline constexpr uint8_t kAreaLot = 2;   // parking lots, yards, forecourts
inline constexpr uint8_t kAreaCount = 3;

// Half size of the box searched for the polygon nearest to a query point (x and z: sideways,
// y: up and down). A point further than this from every road counts as off the mesh.
inline constexpr glm::vec3 kDefaultSearchExtents{10.0f, 8.0f, 10.0f};

}  // namespace eng::nav
