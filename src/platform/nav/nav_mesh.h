#pragma once
// A tiled navigation mesh baked from triangle geometry (the drivable surfaces of a world).
//
// Baking a large world takes seconds, so a mesh is baked once and cached: load_or_bake() keys a
// cache file by a hash of the input triangles and the settings and only bakes when no valid file
// with that key exists. Coordinates are world units, y up.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_types.h"

class dtNavMesh;

namespace eng::nav {

// Triangles to bake: indices into vertices, three per triangle; areas holds one area kind per
// triangle (empty: every triangle is kAreaRoad). Triangles steeper than max_slope are left out.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint8_t> areas;
};

struct BakeSettings {
  float cell_size = 1.0f;          // horizontal voxel size
  float cell_height = 0.25f;       // vertical voxel size; path points sit about this much above the surface
  float agent_radius = 1.5f;       // walkable area is shrunk by this from every edge
  float agent_height = 3.0f;
  float agent_max_climb = 0.6f;    // kerbs lower than this are stepped over
  float agent_max_slope = 40.0f;   // degrees
  int tile_size = 256;             // cells per tile side
  float edge_max_len = 24.0f;
  float edge_max_error = 1.3f;
  float region_min_size = 8.0f;    // cells (square root of the area)
  float region_merge_size = 20.0f;
  int threads = 4;                 // tiles are built in parallel; 1 builds on the calling thread
};

struct BakeReport {
  NavStatus status = NavStatus::NoMesh;
  bool from_cache = false;
  int tiles = 0;                   // tiles that hold polygons
  int polygons = 0;
  std::size_t bytes = 0;           // size of the tile data
  double seconds = 0.0;            // time spent baking or loading
  std::string message;             // why it failed, empty when it did not
  std::string warning;             // a cache file set aside or left unwritten; the mesh is still good
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;

  // Bakes from scratch, replacing any previous mesh.
  BakeReport bake(const NavGeometry& geometry, const BakeSettings& settings = {});
  // Loads the cache file of this geometry and settings from cache_dir, or bakes and writes it
  // there. The file is untrusted: a damaged, forged, oversized or foreign cache file is set aside
  // (warning says why) and baked again; an unwritable folder only costs the cache.
  BakeReport load_or_bake(const NavGeometry& geometry, const BakeSettings& settings,
                          const std::filesystem::path& cache_dir);

  // Raw file form. load() checks the file's key when expected_key is not 0; a file refused for
  // any reason leaves the mesh as it was. load_bytes() runs the same checks on a file's bytes.
  BakeReport save(const std::filesystem::path& file) const;
  BakeReport load(const std::filesystem::path& file, uint64_t expected_key = 0);
  BakeReport load_bytes(const unsigned char* data, std::size_t size, uint64_t expected_key = 0);

  bool ready() const { return mesh_ != nullptr; }
  uint64_t key() const { return key_; }  // hash of the input it was baked from
  BakeReport stats() const;

  // The cache key of an input: changes with any vertex, index, area or setting.
  static uint64_t input_key(const NavGeometry& geometry, const BakeSettings& settings);
  static std::string cache_file_name(uint64_t key);

  // For the other classes of this module.
  dtNavMesh* detour() const { return mesh_; }

 private:
  friend class NavBakeJob;
  struct Plan;      // a bake under way
  struct Expected;  // what a cache file of a known input must declare
  static NavStatus plan(const NavGeometry& geometry, const BakeSettings& settings, Plan& plan, std::string& why);
  BakeReport finish(Plan& plan, const NavGeometry& geometry, const BakeSettings& settings);
  // Loads `file` when it is this input's valid cache (true); else sets it
  // aside, saying so in report.warning, and returns false.
  bool load_cache(const NavGeometry& geometry, const BakeSettings& settings, const std::filesystem::path& file,
                  BakeReport& report);
  void store_cache(const std::filesystem::path& file, BakeReport& report) const;
  BakeReport load_file(const std::filesystem::path& file, const Expected& expected);
  BakeReport load_checked(const unsigned char* data, std::size_t size, const Expected& expected);
  void clear();
  dtNavMesh* mesh_ = nullptr;
  uint64_t key_ = 0;
  BakeSettings settings_;  // the settings mesh_ was baked with, written into its cache file
};

// load_or_bake() spread over calls, for a caller that must not block for
// long (the browser build's frames): each step() loads the cache file, or
// builds tiles on the calling thread until its time is up; the last one
// assembles the mesh into `mesh` and caches it. Same result as load_or_bake().
class NavBakeJob {
 public:
  NavBakeJob(NavMesh& mesh, NavGeometry geometry, BakeSettings settings, const std::filesystem::path& cache_dir);
  ~NavBakeJob();
  NavBakeJob(const NavBakeJob&) = delete;
  NavBakeJob& operator=(const NavBakeJob&) = delete;
  // True once finished; report() then says how. Builds at least one tile a call.
  bool step(double budget_seconds);
  float progress() const;  // 0..1, the share of tiles built
  const BakeReport& report() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace eng::nav
