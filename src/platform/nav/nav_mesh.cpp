/*
 * Turns triangle geometry into a tiled Detour navigation mesh, and writes that mesh to and reads
 * it from a checksummed cache file. A bake first validates its input and lays out a grid, then
 * bins triangles per tile, builds each tile with Recast, and at the end adds the tiles to one
 * mesh. The blocking bake shares the tile work between threads, while the stepped job does the
 * same stages in slices under a time budget. Both keep their progress in a Plan, which owns tile
 * data until the mesh takes it over. Loading runs the other way and checks header, settings and
 * each tile before Detour reads them.
 */
#include "platform/nav/nav_mesh.h"

#include <unistd.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/files/regular_file.h"
#include "platform/nav/nav_cache_format.h"

namespace eng::nav {

// There is no default label, so a compiler that warns about unhandled enumerators can point here
// when one is added. A value outside the enum ends up as "unknown".
std::string_view to_string(NavStatus s) {
  switch (s) {
    case NavStatus::Ok: return "ok";
    case NavStatus::Partial: return "partial";
    case NavStatus::NoPath: return "no path";
    case NavStatus::NoMesh: return "no mesh";
    case NavStatus::InvalidInput: return "invalid input";
    case NavStatus::OutOfMemory: return "out of memory";
    case NavStatus::IoError: return "io error";
    case NavStatus::BuildFailed: return "build failed";
  }
  return "unknown";
}

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

using cache::kFormatVersion;
// 32-bit polygon references: tile bits + polygon bits must stay within 22.
constexpr int kRefBits = 22;
// A tile holds at most 2^14 = 16384 polygons, even when the grid leaves more bits free. The 10
// bits left over from 32 are the salt, and Detour's init refuses a mesh with fewer.
constexpr int kMaxPolyBits = 14;

// Order-sensitive 64-bit hash: each byte is xored in, then the state is multiplied. The same
// fields added in another order give another key, so reordering the calls in input_key orphans
// existing cache files.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the object's raw bytes, so T must have no padding; stray padding bytes would make equal
  // values hash differently.
  template <class T> void add(const T& v) { add(&v, sizeof(T)); }
};

// Smallest r with 2^r >= v: 1 gives 0, 5 gives 3, 8 gives 3. Keep v at or below 2^31, past which
// the shift would run off the 32-bit value.
int ceil_log2(unsigned v) {
  int r = 0;
  while ((1u << r) < v) ++r;
  return r;
}

// Result of one tile, with three outcomes: data set, error set, or neither, which means a tile
// with nothing walkable in it. The data comes from Detour's allocator and this struct has no
// destructor, so the holder must release it with dtFree or pass it to a mesh. ty is the tile's
// index along world z.
struct TileBlob {
  int tx = 0, ty = 0;
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
};

// Recast treats area 0 as "not walkable", so input areas are shifted by one while voxelising.
struct TileBuilder {
  // The geometry, settings and triangle lists are held by reference and must outlive the builder.
  const NavGeometry& geo;
  const BakeSettings& s;
  const std::vector<std::vector<int>>& tile_tris;  // triangle indices per tile
  // Bounds of the whole grid, not of one tile; build derives the tile's own bounds from them.
  float bmin[3], bmax[3];
  int tiles_x, tiles_z;
  // Scratch space reused from tile to tile, which is why each thread needs its own builder.
  std::vector<int> index_buffer;

  // Runs the Recast pipeline for one tile and packs the result as Detour tile data. An early
  // return without an error text means an empty tile; with one it means the bake must fail.
  TileBlob build(int tx, int tz, rcContext& ctx) {
    TileBlob out;
    out.tx = tx;
    out.ty = tz;
    // Row-major index, the same formula NavMesh::plan uses when it fills the lists.
    const auto& tris = tile_tris[static_cast<std::size_t>(tz * tiles_x + tx)];
    if (tris.empty()) return out;

    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.2 high and
    // 0.3 wide, a height of 1.9 becomes 10 cells, a climb of 0.5 becomes 2, and a radius of 0.4
    // becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_len / cfg.cs);
    cfg.maxSimplificationError = s.edge_max_error;
    // The settings give region sizes as the side of a square in cells, while Recast wants cell
    // counts: a size of 8 becomes 64.
    cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
    cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tile_size;
    // The border lets erosion and region building near a tile's edge see what lies beyond it, so
    // neighbouring tiles agree along the seam. NavMesh::plan computes the same width for binning,
    // and the two must stay equal. A radius of 2 cells gives a border of 5, and a 128-cell tile is
    // then voxelised at 138 by 138.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const float tcs = static_cast<float>(cfg.tileSize) * cfg.cs;
    // The box is the tile grown by the border on x and z, at full height on y. With 128 cells of
    // 0.3 a tile is 38.4 wide, so tile 1 with a 5-cell border spans 36.9 to 78.3 from the grid
    // origin.
    cfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[1] = bmin[1];
    cfg.bmin[2] = bmin[2] + static_cast<float>(tz) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = bmax[1];
    cfg.bmax[2] = bmin[2] + static_cast<float>(tz + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;

    // Releases the Recast objects on every return path. The rcFree functions accept null, so
    // stages not reached need no special case.
    struct Guard {
      rcHeightfield* solid = nullptr;
      rcCompactHeightfield* chf = nullptr;
      rcContourSet* cset = nullptr;
      rcPolyMesh* pmesh = nullptr;
      rcPolyMeshDetail* dmesh = nullptr;
      ~Guard() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
      }
    } g;

    g.solid = rcAllocHeightfield();
    if (!g.solid || !rcCreateHeightfield(&ctx, *g.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
      out.error = "heightfield";
      return out;
    }
    index_buffer.clear();
    // Starts as RC_NULL_AREA; rcMarkWalkableTriangles changes just the triangles within the slope
    // limit, so steeper ones stay unwalkable.
    std::vector<unsigned char> areas(tris.size(), 0);
    for (int t : tris) {
      for (int k = 0; k < 3; ++k) index_buffer.push_back(static_cast<int>(geo.indices[static_cast<std::size_t>(t) * 3 + k]));
    }
    // Reads the vertices as a flat float array, which relies on glm::vec3 being three tightly
    // packed floats.
    const auto* verts = reinterpret_cast<const float*>(geo.vertices.data());
    const int nverts = static_cast<int>(geo.vertices.size());
    const int ntris = static_cast<int>(tris.size());
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, index_buffer.data(), ntris, areas.data());
    // Replaces Recast's single walkable mark with the triangle's own area plus one, so that area 0
    // is not taken for RC_NULL_AREA. The cap keeps the result below RC_WALKABLE_AREA, which is 63:
    // area 0 becomes 1 and area 200 becomes 62.
    for (std::size_t i = 0; i < tris.size(); ++i) {
      if (areas[i] == RC_NULL_AREA) continue;
      const auto t = static_cast<std::size_t>(tris[i]);
      // Without an area list every walkable triangle counts as road.
      const uint8_t a = geo.areas.empty() ? kAreaRoad : geo.areas[t];
      areas[i] = static_cast<unsigned char>(std::min<int>(a, RC_WALKABLE_AREA - 2) + 1);
    }
    if (!rcRasterizeTriangles(&ctx, verts, nverts, index_buffer.data(), areas.data(), ntris, *g.solid, cfg.walkableClimb)) {
      out.error = "rasterise";
      return out;
    }
    // These passes edit the walkable marks of the solid heightfield, so they must run before the
    // compact one is built from it. The first can make low obstacles walkable, and the next two
    // may then clear spans at ledges or under low ceilings.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *g.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *g.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *g.solid);

    g.chf = rcAllocCompactHeightfield();
    if (!g.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *g.solid, *g.chf)) {
      out.error = "compact heightfield";
      return out;
    }
    // The order matters: erosion shrinks the walkable area by the agent radius, the distance field
    // measures what is left, and the regions grow from that field. The mesh can therefore be
    // walked by the agent's centre point right up to its edges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *g.chf) || !rcBuildDistanceField(&ctx, *g.chf) ||
        !rcBuildRegions(&ctx, *g.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
      out.error = "regions";
      return out;
    }
    g.cset = rcAllocContourSet();
    if (!g.cset || !rcBuildContours(&ctx, *g.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *g.cset)) {
      out.error = "contours";
      return out;
    }
    // Geometry with no walkable ground left, such as a tile of steep walls, is a normal result and
    // not an error.
    if (g.cset->nconts == 0) return out;
    g.pmesh = rcAllocPolyMesh();
    if (!g.pmesh || !rcBuildPolyMesh(&ctx, *g.cset, cfg.maxVertsPerPoly, *g.pmesh)) {
      out.error = "polygon mesh";
      return out;
    }
    g.dmesh = rcAllocPolyMeshDetail();
    if (!g.dmesh || !rcBuildPolyMeshDetail(&ctx, *g.pmesh, *g.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *g.dmesh)) {
      out.error = "detail mesh";
      return out;
    }
    if (g.pmesh->npolys == 0) return out;
    // Polygon vertices are 16-bit indices and 0xffff marks an unused slot. Detour would refuse
    // such a tile as well, but without telling the user what to change.
    if (g.pmesh->nverts >= 0xffff) {
      out.error = "too many vertices in one tile; use smaller tiles";
      return out;
    }
    // Undoes the shift by one and gives each polygon one flag bit per area, so query filters can
    // choose areas by flag. A stored 3 becomes area 2 with flag 4. Flags are 16 bits wide, so
    // kAreaCount must not go above 16.
    for (int i = 0; i < g.pmesh->npolys; ++i) {
      const unsigned char a = g.pmesh->areas[i];
      const int area = a == RC_NULL_AREA ? 0 : std::min<int>(a - 1, kAreaCount - 1);
      g.pmesh->areas[i] = static_cast<unsigned char>(area);
      g.pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }
    dtNavMeshCreateParams p{};
    p.verts = g.pmesh->verts;
    p.vertCount = g.pmesh->nverts;
    p.polys = g.pmesh->polys;
    p.polyAreas = g.pmesh->areas;
    p.polyFlags = g.pmesh->flags;
    p.polyCount = g.pmesh->npolys;
    p.nvp = g.pmesh->nvp;
    p.detailMeshes = g.dmesh->meshes;
    p.detailVerts = g.dmesh->verts;
    p.detailVertsCount = g.dmesh->nverts;
    p.detailTris = g.dmesh->tris;
    p.detailTriCount = g.dmesh->ntris;
    // Detour takes the agent's sizes in world units, not in the rounded cell counts used above.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_max_climb;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    // The polygon mesh's bounds are used and not cfg's, because Recast has already taken the
    // border off them.
    rcVcopy(p.bmin, g.pmesh->bmin);
    rcVcopy(p.bmax, g.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    // On success the buffer belongs to the returned blob; on failure the blob is reset so that
    // nobody frees or adds it.
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
      out.error = "detour tile data";
      out.data = nullptr;
      out.size = 0;
    }
    return out;
  }
};

// The settings that shape a bake, in the order the key and the cache file hold them.
std::array<float, 10> settings_block(const BakeSettings& s) {
  // load_checked unpacks the array through a field list in this same order, so change both
  // together. tile_size is an int and is hashed, stored and compared separately.
  return {s.cell_size,       s.cell_height,     s.agent_radius, s.agent_height,   s.agent_max_climb,
          s.agent_max_slope, s.edge_max_len,    s.edge_max_error, s.region_min_size, s.region_merge_size};
}

// Cell sizes must be above zero because the bake divides by them, while radius and climb may be
// zero. Comparisons with NaN are false, so a NaN fails here too. The thread count is not checked,
// as bake clamps it.
bool valid_settings(const BakeSettings& s) {
  auto pos = [](float v) { return std::isfinite(v) && v > 0.0f; };
  return pos(s.cell_size) && pos(s.cell_height) && std::isfinite(s.agent_radius) && s.agent_radius >= 0 &&
         pos(s.agent_height) && std::isfinite(s.agent_max_climb) && s.agent_max_climb >= 0 &&
         pos(s.agent_max_slope) && s.agent_max_slope < 90.0f && s.tile_size >= 16 && s.tile_size <= 1024 &&
         pos(s.edge_max_len) && pos(s.edge_max_error) && s.region_min_size >= 0 && s.region_merge_size >= 0;
}

}  // namespace

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() { clear(); }
// The mesh pointer has one owner, so the source is left without a mesh; otherwise both destructors
// would free it.
NavMesh::NavMesh(NavMesh&& o) noexcept : mesh_(o.mesh_), key_(o.key_), settings_(o.settings_) { o.mesh_ = nullptr; }
NavMesh& NavMesh::operator=(NavMesh&& o) noexcept {
  // Without this test a self-move would free the mesh and then keep a null pointer.
  if (this != &o) {
    clear();
    mesh_ = o.mesh_;
    key_ = o.key_;
    settings_ = o.settings_;
    o.mesh_ = nullptr;
  }
  return *this;
}

// Frees the mesh together with the tile data it owns. It may be called on an empty object, and it
// leaves settings_ as they were.
void NavMesh::clear() {
  if (mesh_) dtFreeNavMesh(mesh_);
  mesh_ = nullptr;
  key_ = 0;
}

// Identifies a bake by its exact input bytes and the file format version. The key names the cache
// file and is stored in its header, so any changed vertex, index, area or setting leads to a new
// file.
uint64_t NavMesh::input_key(const NavGeometry& geometry, const BakeSettings& s) {
  Fnv f;
  f.add(kFormatVersion);
  // Each array's length goes in before its bytes, so that data moved from the end of one array to
  // the start of the next does not hash the same.
  f.add(geometry.vertices.size());
  f.add(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  f.add(geometry.indices.size());
  f.add(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
  f.add(geometry.areas.size());
  f.add(geometry.areas.data(), geometry.areas.size());
  // Every setting but the thread count changes the result.
  for (float v : settings_block(s)) f.add(v);
  f.add(s.tile_size);
  return f.h;
}

// Sixteen hex digits, highest first and zero-padded: key 0x2a gives navmesh-000000000000002a.bin.
std::string NavMesh::cache_file_name(uint64_t key) {
  static const char* hex = "0123456789abcdef";
  std::string name = "navmesh-";
  for (int i = 15; i >= 0; --i) name.push_back(hex[(key >> (i * 4)) & 0xf]);
  return name + ".bin";
}

// Counts by walking all tile slots of the mesh, skipping those without a header or data. Without a
// mesh it returns a default report.
BakeReport NavMesh::stats() const {
  BakeReport r;
  if (!mesh_) return r;
  r.status = NavStatus::Ok;
  const dtNavMesh* m = mesh_;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (!t || !t->header || !t->dataSize) continue;
    ++r.tiles;
    r.polygons += t->header->polyCount;
    r.bytes += static_cast<std::size_t>(t->dataSize);
  }
  return r;
}

namespace {

// The tile grid a bake of this input uses; also what a cache file of it must declare.
struct Grid {
  float bmin[3], bmax[3];
  float tcs = 0;  // tile side in world units
  int tiles_x = 0, tiles_z = 0;
  int tile_bits = 0, poly_bits = 0;
};

// Validates the input and computes the tile grid. Baking and cache loading both use it, so a
// cached mesh is compared with exactly the grid a new bake would have. The settings are checked
// first because later steps divide by them. On failure `why` holds the reason and the grid must
// not be used.
NavStatus plan_grid(const NavGeometry& geo, const BakeSettings& s, Grid& g, std::string& why) {
  if (!valid_settings(s)) {
    why = "bake settings out of range";
    return NavStatus::InvalidInput;
  }
  if (geo.indices.empty() || geo.indices.size() % 3 != 0 || geo.vertices.empty() ||
      (!geo.areas.empty() && geo.areas.size() != geo.indices.size() / 3)) {
    why = "geometry needs vertices, whole triangles and one area per triangle";
    return NavStatus::InvalidInput;
  }
  // Recast counts vertices and indices in ints; these limits keep the casts in TileBuilder::build
  // from changing a value.
  if (geo.vertices.size() > static_cast<std::size_t>(INT32_MAX / 3) || geo.indices.size() > static_cast<std::size_t>(INT32_MAX)) {
    why = "geometry too large";
    return NavStatus::InvalidInput;
  }
  // Binning and rasterising index the vertex array directly, so a bad index must be caught here.
  for (uint32_t i : geo.indices) {
    if (i >= geo.vertices.size()) {
      why = "triangle index out of range";
      return NavStatus::InvalidInput;
    }
  }
  for (int k = 0; k < 3; ++k) {
    g.bmin[k] = INFINITY;
    g.bmax[k] = -INFINITY;
  }
  // All vertices widen the bounds, including those no triangle uses. A NaN would slip through min
  // and max unnoticed, so each coordinate is tested first.
  for (const auto& v : geo.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      why = "non-finite vertex";
      return NavStatus::InvalidInput;
    }
    for (int k = 0; k < 3; ++k) {
      g.bmin[k] = std::min(g.bmin[k], v[k]);
      g.bmax[k] = std::max(g.bmax[k], v[k]);
    }
  }
  g.bmax[1] += s.agent_height;  // room above the highest surface
  // Puts the lowest surface one cell above the bottom of the heightfield.
  g.bmin[1] -= s.cell_height;

  g.tcs = static_cast<float>(s.tile_size) * s.cell_size;
  // Rounds up so that the last, partly filled tile counts: an extent of 100 with 38.4-wide tiles
  // is 2.6, so 3 tiles.
  const double tx = std::ceil((static_cast<double>(g.bmax[0]) - g.bmin[0]) / g.tcs);
  const double tz = std::ceil((static_cast<double>(g.bmax[2]) - g.bmin[2]) / g.tcs);
  // Written as a negated comparison so that a NaN product is refused as well.
  if (!(tx * tz <= static_cast<double>(1 << 16))) {
    why = "world too large for 32-bit polygon references at this tile size";
    return NavStatus::InvalidInput;
  }
  // Geometry with no extent along an axis, such as a wall in one plane, still gets one tile there.
  g.tiles_x = std::max(1, static_cast<int>(tx));
  g.tiles_z = std::max(1, static_cast<int>(tz));
  // Tiles and polygons share the 22 reference bits, tiles first. A grid of 3 by 4 needs 4 bits,
  // and the 18 left are capped at 14. A grid that needs 12 bits leaves 10, or 1024 polygons per
  // tile.
  g.tile_bits = ceil_log2(static_cast<unsigned>(g.tiles_x * g.tiles_z));
  g.poly_bits = std::min(kMaxPolyBits, kRefBits - g.tile_bits);
  // Leaves at least 8 polygon bits, so 256 polygons per tile, and thus allows at most 2^14 = 16384
  // tiles.
  if (g.tile_bits > kRefBits - 8) {
    why = "world too large for 32-bit polygon references at this tile size";
    return NavStatus::InvalidInput;
  }
  return NavStatus::Ok;
}

// Rounds both capacities up to powers of two, so 12 tiles get room for 16. load_checked expects
// powers of two and compares these parameters byte by byte with those of a file.
dtNavMeshParams grid_params(const Grid& g) {
  dtNavMeshParams p{};
  rcVcopy(p.orig, g.bmin);
  p.tileWidth = g.tcs;
  p.tileHeight = g.tcs;
  p.maxTiles = 1 << g.tile_bits;
  p.maxPolys = 1 << g.poly_bits;
  return p;
}

}  // namespace

// A bake under way: the grid, each tile's triangles and the tiles built so far.
struct NavMesh::Plan {
  Grid grid;
  std::vector<std::vector<int>> tile_tris;
  // One slot per tile, in row-major order. Each builder writes to its own slot, so threads need no
  // lock here.
  std::vector<TileBlob> blobs;
  int total = 0;

  // The builder refers to this plan's tile_tris, so the plan must stay alive while it is in use.
  TileBuilder builder(const NavGeometry& geo, const BakeSettings& s) const {
    const float* bmin = grid.bmin;
    const float* bmax = grid.bmax;
    return TileBuilder{geo, s, tile_tris, {bmin[0], bmin[1], bmin[2]}, {bmax[0], bmax[1], bmax[2]},
                       grid.tiles_x, grid.tiles_z, {}};
  }
  Plan() = default;
  // A copy would hold the same tile pointers, and both destructors would free them.
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
  // Frees the tiles no mesh has taken over, as after a failed or abandoned bake. finish clears
  // each pointer it hands on.
  ~Plan() {
    for (auto& b : blobs)
      if (b.data) dtFree(b.data);
  }
};

// Prepares a bake without building anything: grid, triangle lists and empty result slots. The plan
// is ready for use only when Ok is returned.
NavStatus NavMesh::plan(const NavGeometry& geo, const BakeSettings& s, Plan& p, std::string& why) {
  NavStatus status = plan_grid(geo, s, p.grid, why);
  if (status != NavStatus::Ok) return status;
  const float* bmin = p.grid.bmin;
  const float tcs = p.grid.tcs;
  const int tiles_x = p.grid.tiles_x, tiles_z = p.grid.tiles_z;

  // Bin every triangle into the tiles its footprint (grown by the tile border) touches.
  const int border_cells = static_cast<int>(std::ceil(s.agent_radius / s.cell_size)) + 3;
  // Must match borderSize in TileBuilder::build. If it were narrower, a tile would lack triangles
  // that belong in its border, and its edges would no longer fit its neighbours'.
  const float border = static_cast<float>(border_cells) * s.cell_size;
  std::vector<std::vector<int>>& tile_tris = p.tile_tris;
  tile_tris.assign(static_cast<std::size_t>(tiles_x * tiles_z), {});
  const std::size_t ntris = geo.indices.size() / 3;
  for (std::size_t t = 0; t < ntris; ++t) {
    // Footprint on the ground plane: element 0 is x, element 1 is z.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
      const auto& v = geo.vertices[geo.indices[t * 3 + k]];
      lo[0] = std::min(lo[0], v.x);
      hi[0] = std::max(hi[0], v.x);
      lo[1] = std::min(lo[1], v.z);
      hi[1] = std::max(hi[1], v.z);
    }
    // With 38.4-wide tiles and a border of 1.5, a triangle from x = 37 to 39 gives floor(0.92) = 0
    // and floor(1.05) = 1, so it goes into both tiles. The clamp handles footprints that the
    // border pushes off the grid and points exactly on its far edge.
    const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - bmin[0]) / tcs)), 0, tiles_x - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - bmin[0]) / tcs)), 0, tiles_x - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - bmin[2]) / tcs)), 0, tiles_z - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - bmin[2]) / tcs)), 0, tiles_z - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) tile_tris[static_cast<std::size_t>(z * tiles_x + x)].push_back(static_cast<int>(t));
  }

  p.total = tiles_x * tiles_z;
  // Sized before any tile is built, so workers can assign slots while the vector itself stays put.
  p.blobs.assign(static_cast<std::size_t>(p.total), {});
  return NavStatus::Ok;
}

// Joins the built tiles into one mesh, on the calling thread. mesh_ is overwritten without being
// freed, so callers must clear it beforehand. A single failed tile fails the bake, and the first
// one in tile order is reported.
BakeReport NavMesh::finish(Plan& p, const NavGeometry& geo, const BakeSettings& s) {
  for (auto& b : p.blobs) {
    if (!b.error.empty()) {
      BakeReport r;
      r.status = NavStatus::BuildFailed;
      r.message = "tile " + std::to_string(b.tx) + "," + std::to_string(b.ty) + ": " + b.error;
      return r;
    }
  }

  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    BakeReport r;
    r.status = NavStatus::OutOfMemory;
    return r;
  }
  const dtNavMeshParams params = grid_params(p.grid);
  if (dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    BakeReport r;
    r.status = NavStatus::BuildFailed;
    r.message = "navmesh init";
    return r;
  }
  for (auto& b : p.blobs) {
    if (!b.data) continue;
    // With DT_TILE_FREE_DATA the mesh takes the buffer only if addTile succeeds. On failure it is
    // freed here and its pointer reset, or the plan would free it again. Tiles added earlier go
    // with the mesh.
    if (dtStatusFailed(mesh->addTile(b.data, b.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(b.data);
      b.data = nullptr;
      dtFreeNavMesh(mesh);
      BakeReport r;
      r.status = NavStatus::BuildFailed;
      r.message = "tile rejected (too many polygons for the reference bits?)";
      return r;
    }
    b.data = nullptr;  // owned by the mesh now
  }
  // Must be set before stats(), which reads mesh_.
  mesh_ = mesh;
  key_ = input_key(geo, s);
  settings_ = s;
  BakeReport r = stats();
  // A mesh without polygons counts as a failed bake, so callers never get Ok with nothing to walk
  // on.
  if (r.polygons == 0) {
    clear();
    r = {};
    r.status = NavStatus::BuildFailed;
    r.message = "no walkable surface in the geometry";
  }
  return r;
}

// Blocking bake. The old mesh is dropped at the start, so a failed bake leaves the object empty.
BakeReport NavMesh::bake(const NavGeometry& geo, const BakeSettings& s) {
  const auto t0 = Clock::now();
  clear();
  BakeReport fail;
  Plan p;
  fail.status = plan(geo, s, p, fail.message);
  if (fail.status != NavStatus::Ok) return fail;
  // Workers draw tile numbers from this counter, so no tile is built twice and a thread with cheap
  // tiles simply takes more of them.
  std::atomic<int> next{0};
  auto worker = [&] {
    // Context and builder are made per worker because neither is shared between threads; false
    // turns Recast's logging and timers off.
    rcContext ctx(false);
    TileBuilder b = p.builder(geo, s);
    // Splits the tile number into column and row: with 3 columns, tile 7 is x = 1, z = 2.
    for (int i = next++; i < p.total; i = next++)
      p.blobs[static_cast<std::size_t>(i)] = b.build(i % p.grid.tiles_x, i / p.grid.tiles_x, ctx);
  };
#ifdef __EMSCRIPTEN__
  const int nthreads = 1;  // the browser build has no threads: every tile on the calling thread
#else
  // Zero or a negative setting means one thread, which runs on the caller without starting a new
  // one.
  const int nthreads = std::clamp(s.threads, 1, 16);
#endif
  if (nthreads == 1) {
    worker();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < nthreads; ++i) pool.emplace_back(worker);
    // All workers must be done before finish reads their slots.
    for (auto& t : pool) t.join();
  }
  BakeReport r = finish(p, geo, s);
  r.seconds = seconds_since(t0);
  return r;
}

namespace {

using cache::CacheFileHeader;

// Rounds up to a multiple of 4, the alignment Detour uses between tile sections: 5 becomes 8, 8
// stays 8.
constexpr uint64_t align4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }
bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
// Far beyond any world, near enough that squared distances between points stay finite.
constexpr float kMaxCoord = 1e7f;
bool in_world(const float* v) {
  return finite3(v) && std::abs(v[0]) <= kMaxCoord && std::abs(v[1]) <= kMaxCoord && std::abs(v[2]) <= kMaxCoord;
}

// What the tiles of one file may hold, from its (already checked) mesh parameters.
struct TileLimits {
  int max_polys = 0;
  int tiles_x = 0, tiles_z = 0;  // grid size; tiles outside it are refused
};

// Checks one tile the way dtNavMesh::addTile and the queries will read it: the counts in its
// header must lay out exactly `size` bytes, and every index inside must point within the tile.
// Our bakes never hold off-mesh links, so a tile with any is not ours.
bool check_tile(const unsigned char* data, std::size_t size, const TileLimits& lim, std::string& why) {
  // In these returns the comma operator stores the reason and then yields false.
  if (size < sizeof(dtMeshHeader)) return why = "tile smaller than its header", false;
  // Read in place, so the buffer must be aligned for Detour's structs; load_checked passes a copy
  // from dtAlloc.
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
  if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION) return why = "tile is not Detour data of this version", false;
  if (h->layer != 0 || h->x < 0 || h->y < 0 || h->x >= lim.tiles_x || h->y >= lim.tiles_z)
    return why = "tile outside the mesh grid", false;
  if (h->polyCount < 1 || h->polyCount > lim.max_polys) return why = "tile polygon count out of range", false;
  if (h->vertCount < 3 || h->vertCount > 0xffff) return why = "tile vertex count out of range", false;
  if (h->maxLinkCount < 1) return why = "tile link count out of range", false;
  if (h->offMeshConCount != 0 || h->offMeshBase != h->polyCount) return why = "tile has off-mesh links", false;
  if (h->detailMeshCount != h->polyCount) return why = "tile detail mesh count differs from its polygons", false;
  if (h->detailVertCount < 0 || h->detailTriCount < 0) return why = "tile detail counts out of range", false;
  // A binary tree with one leaf per polygon needs fewer than twice as many nodes.
  if (h->bvNodeCount < 0 || h->bvNodeCount > 2 * h->polyCount) return why = "tile tree size out of range", false;
  if (!in_world(h->bmin) || !in_world(h->bmax) || h->bmin[0] > h->bmax[0] || h->bmin[1] > h->bmax[1] ||
      h->bmin[2] > h->bmax[2] || !std::isfinite(h->walkableHeight) || !std::isfinite(h->walkableRadius) ||
      !std::isfinite(h->walkableClimb) || !std::isfinite(h->bvQuantFactor) || !(h->bvQuantFactor > 0))
    return why = "tile bounds not finite", false;

  // The layout addTile assumes (all counts are non-negative ints, so 64 bits cannot overflow).
  const auto n = [](int v) { return static_cast<uint64_t>(v); };
  // Offsets follow Detour's section order: header, vertices, polygons, links, detail meshes,
  // detail vertices, detail triangles, tree, off-mesh connections. A detail triangle takes 4
  // bytes, three corners and one for edge flags.
  const uint64_t o_verts = align4(sizeof(dtMeshHeader));
  const uint64_t o_polys = o_verts + align4(sizeof(float) * 3 * n(h->vertCount));
  const uint64_t o_links = o_polys + align4(sizeof(dtPoly) * n(h->polyCount));
  const uint64_t o_dmesh = o_links + align4(sizeof(dtLink) * n(h->maxLinkCount));
  const uint64_t o_dverts = o_dmesh + align4(sizeof(dtPolyDetail) * n(h->detailMeshCount));
  const uint64_t o_dtris = o_dverts + align4(sizeof(float) * 3 * n(h->detailVertCount));
  const uint64_t o_bv = o_dtris + align4(4 * n(h->detailTriCount));
  const uint64_t o_off = o_bv + align4(sizeof(dtBVNode) * n(h->bvNodeCount));
  const uint64_t end = o_off + align4(sizeof(dtOffMeshConnection) * n(h->offMeshConCount));
  // Once this holds, all the offsets above lie within the buffer, which the pointers below depend
  // on.
  if (end != size) return why = "tile size does not match its header", false;

  const auto* verts = reinterpret_cast<const float*>(data + o_verts);
  for (int i = 0; i < h->vertCount; ++i)
    if (!in_world(verts + 3 * i)) return why = "tile vertex not finite or far outside the world", false;
  const auto* polys = reinterpret_cast<const dtPoly*>(data + o_polys);
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& p = polys[i];
    if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON || p.getType() != DT_POLYTYPE_GROUND)
      return why = "tile polygon malformed", false;
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h->vertCount) return why = "tile polygon vertex out of range", false;
      // Zero means no neighbour and DT_EXT_LINK marks an edge open to another tile. Other values
      // are a polygon index plus one, so 5 means polygon 4.
      const unsigned short nei = p.neis[j];
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h->polyCount) return why = "tile polygon neighbour out of range", false;
    }
  }
  const auto* dmesh = reinterpret_cast<const dtPolyDetail*>(data + o_dmesh);
  const auto* dverts = reinterpret_cast<const float*>(data + o_dverts);
  const unsigned char* dtris = data + o_dtris;
  for (int i = 0; i < h->detailVertCount; ++i)
    if (!in_world(dverts + 3 * i)) return why = "tile detail vertex not finite or far outside the world", false;
  for (int i = 0; i < h->detailMeshCount; ++i) {
    const dtPolyDetail& d = dmesh[i];
    // The sums are made in 64 bits, since a huge 32-bit base plus a count could wrap round and
    // look valid.
    if (uint64_t{d.vertBase} + d.vertCount > n(h->detailVertCount) || uint64_t{d.triBase} + d.triCount > n(h->detailTriCount))
      return why = "tile detail mesh out of range", false;
    // Detour's closest-point search walks these triangles' edges and dereferences what it found:
    // a polygon needs triangles, three distinct corners each, and an edge on its outline.
    if (d.triCount == 0) return why = "tile polygon without detail triangles", false;
    // Corners below pv are the polygon's own vertices and the rest are detail vertices: with 4 and
    // 2 of them, 0 to 5 are valid.
    const int pv = polys[i].vertCount;
    bool outline = false;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = dtris + (uint64_t{d.triBase} + static_cast<unsigned>(t)) * 4;
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= pv + d.vertCount) return why = "tile detail triangle out of range", false;
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) return why = "tile detail triangle degenerate", false;
      for (int e = 0; e < 3; ++e) outline = outline || (dtGetDetailTriEdgeFlags(tri[3], e) & DT_DETAIL_EDGE_BOUNDARY);
    }
    if (!outline) return why = "tile detail mesh has no outline edge", false;
  }
  const auto* bv = reinterpret_cast<const dtBVNode*>(data + o_bv);
  for (int i = 0; i < h->bvNodeCount; ++i) {
    // A value of zero or more is a polygon index in a leaf. A negative one tells how far to skip
    // when the box does not overlap: -3 at node 2 leads to node 5. Landing exactly on the node
    // count ends the walk and is allowed. In 64 bits the negation cannot overflow.
    const int64_t v = bv[i].i;
    if (v >= 0 ? v >= h->polyCount : i - v > h->bvNodeCount) return why = "tile tree node out of range", false;
  }
  return true;
}

// A power of two shares no bits with the number below it: 8 & 7 is 0, but 12 & 11 is 8.
bool pow2_in(int v, int max) { return v >= 1 && v <= max && (v & (v - 1)) == 0; }

// Reads a whole regular file of at most `cap` bytes; its size is checked before any byte is read.
bool read_capped(const std::filesystem::path& file, uint64_t cap, std::vector<unsigned char>& out, std::string& why) {
  return eng::ReadRegularFile(file, static_cast<std::size_t>(cap), out, why) == eng::ReadStatus::Ok;
}

}  // namespace

struct NavMesh::Expected {
  uint64_t key = 0;         // 0: any
  bool know_input = false;  // settings and grid below hold
  BakeSettings settings;
  dtNavMeshParams params{};
  int tiles_x = 0, tiles_z = 0;
};

// Writes a header, then for each tile its size and raw bytes, with no padding between them.
// Numbers and structs keep this machine's layout. Without a mesh nothing is written and a default
// report comes back.
BakeReport NavMesh::save(const std::filesystem::path& file) const {
  BakeReport r;
  if (!mesh_) return r;
  const auto t0 = Clock::now();
  // Reserves room for the header, which can be filled in only when the tile count and payload size
  // are known.
  std::string bytes(sizeof(CacheFileHeader), '\0');
  uint32_t count = 0;
  const dtNavMesh* m = mesh_;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (!t || !t->header || !t->dataSize) continue;
    const auto size = static_cast<uint32_t>(t->dataSize);
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes.append(reinterpret_cast<const char*>(t->data), size);
    ++count;
  }
  CacheFileHeader h{};
  std::memcpy(h.magic, cache::kMagic, 4);
  h.version = kFormatVersion;
  h.key = key_;
  h.payload_bytes = bytes.size() - sizeof h;
  h.tiles = count;
  h.tile_size = settings_.tile_size;
  const auto block = settings_block(settings_);
  std::copy(block.begin(), block.end(), h.settings);
  const dtNavMeshParams* p = m->getParams();
  std::copy(p->orig, p->orig + 3, h.orig);
  h.tile_width = p->tileWidth;
  h.tile_height = p->tileHeight;
  h.max_tiles = p->maxTiles;
  h.max_polys = p->maxPolys;
  // The header goes in with a zero checksum, the whole buffer is summed, and just that field is
  // patched afterwards. load_checked sums the patched bytes, so file_checksum must give the same
  // result whatever the field holds.
  std::memcpy(bytes.data(), &h, sizeof h);
  h.checksum = cache::file_checksum(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::memcpy(bytes.data() + cache::kChecksumOffset, &h.checksum, sizeof h.checksum);
  // Write beside the target and rename, so a crash never leaves half a cache file;
  // the name is the process's own, so two games baking at once never share one.
  auto tmp = file;
  tmp += "." + std::to_string(::getpid()) + ".tmp";
  std::error_code ec;
  std::string why;
  if (!eng::WriteRegularFile(tmp, bytes.data(), bytes.size(), why)) {
    std::filesystem::remove(tmp, ec);
    r.status = NavStatus::IoError;
    r.message = why;
    return r;
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    r.status = NavStatus::IoError;
    // Built before the cleanup below, which overwrites ec.
    r.message = "cannot rename to " + file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return r;
  }
  r = stats();
  r.seconds = seconds_since(t0);
  return r;
}

// Knows just the key, so the file's settings and grid are checked for range but not compared with
// any input.
BakeReport NavMesh::load(const std::filesystem::path& file, uint64_t expected_key) {
  Expected e;
  e.key = expected_key;
  return load_file(file, e);
}

// Tiles are copied out of the buffer, so the caller may free it once this returns.
BakeReport NavMesh::load_bytes(const unsigned char* data, std::size_t size, uint64_t expected_key) {
  Expected e;
  e.key = expected_key;
  return load_checked(data, size, e);
}

BakeReport NavMesh::load_file(const std::filesystem::path& file, const Expected& expected) {
  BakeReport r;
  r.status = NavStatus::IoError;
  std::vector<unsigned char> bytes;
  if (!read_capped(file, cache::kMaxFileBytes, bytes, r.message)) return r;
  return load_checked(bytes.data(), bytes.size(), expected);
}

// Common end of all load paths. Checks go from cheap to costly, and the new mesh is built on the
// side. Until the swap near the end a refusal leaves the current mesh in place; a file without
// polygons is noticed after it and leaves the object empty.
BakeReport NavMesh::load_checked(const unsigned char* data, std::size_t size, const Expected& e) {
  const auto t0 = Clock::now();
  BakeReport r;
  r.status = NavStatus::IoError;
  auto refuse = [&](std::string why) {
    r.message = std::move(why);
    return r;
  };
  CacheFileHeader h{};
  if (size < sizeof h) return refuse("navmesh file truncated");
  // Copied out because the caller's buffer need not be aligned for the header struct.
  std::memcpy(&h, data, sizeof h);
  if (std::memcmp(h.magic, cache::kMagic, 4) != 0 || h.version != kFormatVersion)
    return refuse("not a navmesh file of this version");
  if (size > cache::kMaxFileBytes || h.payload_bytes != size - sizeof h) return refuse("navmesh file size differs from its header");
  if (cache::file_checksum(data, size) != h.checksum) return refuse("navmesh file damaged");
  if (e.key != 0 && h.key != e.key) return refuse("navmesh file was baked from other input");

  // The declared bake: settings and mesh parameters in range, and those of this input when known.
  BakeSettings s;
  s.tile_size = h.tile_size;
  // Same order as settings_block, which wrote the values.
  float* fields[] = {&s.cell_size,       &s.cell_height,  &s.agent_radius,   &s.agent_height,    &s.agent_max_climb,
                     &s.agent_max_slope, &s.edge_max_len, &s.edge_max_error, &s.region_min_size, &s.region_merge_size};
  for (int i = 0; i < 10; ++i) *fields[i] = h.settings[i];
  if (!valid_settings(s)) return refuse("navmesh file settings out of range");
  dtNavMeshParams params{};
  std::copy(h.orig, h.orig + 3, params.orig);
  params.tileWidth = h.tile_width;
  params.tileHeight = h.tile_height;
  params.maxTiles = h.max_tiles;
  params.maxPolys = h.max_polys;
  // Tile sizes bound how many tiles a query box spans.
  if (!in_world(params.orig) || !(params.tileWidth >= 0.1f && params.tileWidth <= 1e5f) ||
      !(params.tileHeight >= 0.1f && params.tileHeight <= 1e5f) || !pow2_in(params.maxTiles, 1 << 16) ||
      !pow2_in(params.maxPolys, 1 << kMaxPolyBits) ||
      ceil_log2(static_cast<unsigned>(params.maxTiles)) + ceil_log2(static_cast<unsigned>(params.maxPolys)) > kRefBits)
    return refuse("navmesh parameters out of range");
  // Without known input the grid's shape is unknown, so each axis is limited just by the tile
  // capacity. Known input narrows this to the real grid below.
  TileLimits lim{params.maxPolys, params.maxTiles, params.maxTiles};
  if (e.know_input) {
    // Exact float comparison is right here, as the file holds the same bits the bake used.
    if (h.tile_size != e.settings.tile_size || settings_block(s) != settings_block(e.settings))
      return refuse("navmesh file was baked with other settings");
    // Both structs start zeroed and are filled from the same fields, so a byte comparison is
    // enough.
    if (std::memcmp(&params, &e.params, sizeof params) != 0) return refuse("navmesh file has another tile grid");
    lim.tiles_x = e.tiles_x;
    lim.tiles_z = e.tiles_z;
  }
  if (h.tiles > static_cast<uint32_t>(params.maxTiles)) return refuse("navmesh file holds too many tiles");

  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    r.status = NavStatus::OutOfMemory;
    return r;
  }
  if (dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return refuse("navmesh parameters refused");
  }
  // From here on failures go through this lambda, which also frees the new mesh and the tiles it
  // has taken.
  auto fail = [&](std::string why) {
    dtFreeNavMesh(mesh);
    return refuse(std::move(why));
  };
  std::size_t at = sizeof h;
  for (uint32_t i = 0; i < h.tiles; ++i) {
    uint32_t tile_size = 0;
    // Compares with the bytes left and not with a sum: `at` never passes `size`, so the
    // subtraction cannot wrap.
    if (size - at < sizeof tile_size) return fail("navmesh file truncated");
    std::memcpy(&tile_size, data + at, sizeof tile_size);
    at += sizeof tile_size;
    if (tile_size == 0 || tile_size > cache::kMaxTileBytes || size - at < tile_size) return fail("navmesh file truncated");
    // Checked on an aligned copy: Detour reads the tile in place as structs.
    auto* tile = static_cast<unsigned char*>(dtAlloc(tile_size, DT_ALLOC_PERM));
    if (!tile) return fail("out of memory for a navmesh tile");
    std::memcpy(tile, data + at, tile_size);
    at += tile_size;
    std::string why;
    // Must come before addTile, which follows the tile's counts and indices without checking them.
    if (!check_tile(tile, tile_size, lim, why)) {
      dtFree(tile);
      return fail("navmesh tile " + std::to_string(i) + " refused: " + why);
    }
    // As in finish, the mesh owns the tile only after success, so a refused one is freed here.
    if (dtStatusFailed(mesh->addTile(tile, static_cast<int>(tile_size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(tile);
      return fail("navmesh tile " + std::to_string(i) + " refused by Detour (a second tile at one place?)");
    }
  }
  if (at != size) return fail("navmesh file has bytes after its last tile");
  // The swap: all tiles have been accepted, so the old mesh can go.
  clear();
  mesh_ = mesh;
  key_ = h.key;
  settings_ = s;
  r = stats();
  if (r.polygons == 0) {
    clear();
    return refuse("navmesh file holds no polygons");
  }
  r.from_cache = true;
  r.seconds = seconds_since(t0);
  return r;
}

// Returns true with a full report if the file was usable. Otherwise it returns false and at most
// sets report.warning, which the callers carry over into the bake's report.
bool NavMesh::load_cache(const NavGeometry& geometry, const BakeSettings& settings,
                         const std::filesystem::path& file, BakeReport& report) {
  std::error_code ec;
  // Does not follow links, so a dangling symlink counts as present and is removed below. A missing
  // file is the normal first run and gives no warning.
  const auto st = std::filesystem::symlink_status(file, ec);
  if (!std::filesystem::exists(st)) return false;
  Expected e;
  e.key = input_key(geometry, settings);
  Grid grid;
  std::string why;
  // When the input cannot be planned, the key alone is checked.
  if (plan_grid(geometry, settings, grid, why) == NavStatus::Ok) {
    e.know_input = true;
    e.settings = settings;
    e.params = grid_params(grid);
    e.tiles_x = grid.tiles_x;
    e.tiles_z = grid.tiles_z;
  }
  BakeReport r = load_file(file, e);
  if (r.status == NavStatus::Ok) {
    report = r;
    return true;
  }
  report.warning = "navmesh cache " + file.string() + " set aside (" + r.message + "); baking again";
  // Clears the way for the new file. Anything but a file or a link, such as a directory, is left
  // alone.
  if (std::filesystem::is_regular_file(st) || std::filesystem::is_symlink(st)) std::filesystem::remove(file, ec);
  return false;
}

// A failed write does not fail the bake: the status stays Ok and the reason is added to the
// report's message and warning.
void NavMesh::store_cache(const std::filesystem::path& file, BakeReport& r) const {
  if (r.status != NavStatus::Ok) return;
  std::error_code ec;
  // The error is ignored here, because without the directory save fails and reports it.
  std::filesystem::create_directories(file.parent_path(), ec);
  const BakeReport saved = save(file);
  if (saved.status != NavStatus::Ok) {
    r.message = "baked, but not cached: " + saved.message;
    r.warning += (r.warning.empty() ? "" : "; ") + r.message;
  }
}

// The directory is keyed by input, so bakes of different geometry or settings lie side by side in
// it.
BakeReport NavMesh::load_or_bake(const NavGeometry& geometry, const BakeSettings& settings,
                                 const std::filesystem::path& cache_dir) {
  const auto file = cache_dir / cache_file_name(input_key(geometry, settings));
  BakeReport loaded;
  if (load_cache(geometry, settings, file, loaded)) return loaded;
  BakeReport r = bake(geometry, settings);
  r.warning = loaded.warning;
  store_cache(file, r);
  return r;
}

// What the job keeps between calls to step. The mesh is a reference and must outlive the job,
// while geometry and settings are the job's own, so the caller may drop theirs at once.
struct NavBakeJob::State {
  State(NavMesh& m, NavGeometry g, BakeSettings s) : mesh(m), geometry(std::move(g)), settings(s) {}
  NavMesh& mesh;
  NavGeometry geometry;
  BakeSettings settings;
  std::filesystem::path file;
  enum class Step { Cache, Plan, Tiles, Done } step = Step::Cache;
  NavMesh::Plan plan;
  int next_tile = 0;
  double seconds = 0;
  std::string warning;
  BakeReport report;
};

NavBakeJob::NavBakeJob(NavMesh& mesh, NavGeometry geometry, BakeSettings settings,
                       const std::filesystem::path& cache_dir)
    : state_(std::make_unique<State>(mesh, std::move(geometry), settings)) {
  // Uses the stored geometry, because the parameter has already been moved from.
  state_->file = cache_dir / NavMesh::cache_file_name(NavMesh::input_key(state_->geometry, settings));
}

NavBakeJob::~NavBakeJob() = default;

// Works until the budget is spent and returns true once the job is done, whether it succeeded or
// not. Time is checked between stages and between tiles, so a cache load, the planning or one slow
// tile can overrun it.
bool NavBakeJob::step(double budget_seconds) {
  State& j = *state_;
  const auto t0 = Clock::now();
  auto spent = [&] { return seconds_since(t0); };
  while (j.step != State::Step::Done) {
    switch (j.step) {
      case State::Step::Cache: {
        BakeReport loaded;
        if (j.mesh.load_cache(j.geometry, j.settings, j.file, loaded)) {
          j.report = loaded;
          j.step = State::Step::Done;
          break;
        }
        j.warning = loaded.warning;
        j.step = State::Step::Plan;
        break;
      }
      case State::Step::Plan: {
        // From here until the last tile is in, the target mesh is empty.
        j.mesh.clear();
        std::string why;
        const NavStatus status = NavMesh::plan(j.geometry, j.settings, j.plan, why);
        if (status != NavStatus::Ok) {
          j.report.status = status;
          j.report.message = why;
          j.step = State::Step::Done;
          break;
        }
        j.step = State::Step::Tiles;
        break;
      }
      case State::Step::Tiles: {
        rcContext ctx(false);
        // Rebuilt on each call; the progress itself lives in next_tile and the plan's blobs.
        TileBuilder b = j.plan.builder(j.geometry, j.settings);
        const int tiles_x = j.plan.grid.tiles_x;
        // The first tile ignores the budget, so each call moves on even with a budget of zero.
        // With 2 ms and tiles of 1.5 ms, the second starts at 1.5 ms and the loop stops at 3 ms.
        for (int built = 0; j.next_tile < j.plan.total && (built == 0 || spent() < budget_seconds); ++built) {
          const int i = j.next_tile++;
          j.plan.blobs[static_cast<std::size_t>(i)] = b.build(i % tiles_x, i / tiles_x, ctx);
        }
        if (j.next_tile < j.plan.total) {
          j.seconds += spent();
          return false;
        }
        // Assembling the mesh and writing the cache happen in the same call as the last tile,
        // whatever the budget says.
        j.report = j.mesh.finish(j.plan, j.geometry, j.settings);
        // Set before store_cache, which appends its own warning to this one.
        j.report.warning = j.warning;
        j.mesh.store_cache(j.file, j.report);
        j.step = State::Step::Done;
        break;
      }
      case State::Step::Done: break;
    }
    if (j.step != State::Step::Done && spent() >= budget_seconds) {
      j.seconds += spent();
      return false;
    }
  }
  j.seconds += spent();
  // Sum of the time spent inside step, without the pauses between calls.
  j.report.seconds = j.seconds;
  return true;
}

// Stays at 0 while loading the cache and planning, then gives the share of tiles built: 3 of 12 is
// 0.25. A failed job also ends at 1.
float NavBakeJob::progress() const {
  const State& j = *state_;
  if (j.step == State::Step::Done) return 1.0f;
  if (j.step != State::Step::Tiles || j.plan.total == 0) return 0.0f;
  return static_cast<float>(j.next_tile) / static_cast<float>(j.plan.total);
}

// Holds the outcome once step has returned true. The reference lives as long as the job.
const BakeReport& NavBakeJob::report() const { return state_->report; }

}  // namespace eng::nav
