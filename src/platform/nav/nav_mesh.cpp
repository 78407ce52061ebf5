#include "platform/nav/nav_mesh.h"

#include <unistd.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

namespace eng::nav {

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

// Bumped whenever the bake or the file layout changes, so old cache files stop matching.
constexpr uint32_t kFormatVersion = 2;
constexpr char kMagic[4] = {'L', 'H', 'N', 'V'};
// 32-bit polygon references: tile bits + polygon bits must stay within 22.
constexpr int kRefBits = 22;
constexpr int kMaxPolyBits = 14;

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  template <class T> void add(const T& v) { add(&v, sizeof(T)); }
};

int ceil_log2(unsigned v) {
  int r = 0;
  while ((1u << r) < v) ++r;
  return r;
}

struct TileBlob {
  int tx = 0, ty = 0;
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
};

// Recast treats area 0 as "not walkable", so input areas are shifted by one while voxelising.
struct TileBuilder {
  const NavGeometry& geo;
  const BakeSettings& s;
  const std::vector<std::vector<int>>& tile_tris;  // triangle indices per tile
  float bmin[3], bmax[3];
  int tiles_x, tiles_z;
  std::vector<int> index_buffer;

  TileBlob build(int tx, int tz, rcContext& ctx) {
    TileBlob out;
    out.tx = tx;
    out.ty = tz;
    const auto& tris = tile_tris[static_cast<std::size_t>(tz * tiles_x + tx)];
    if (tris.empty()) return out;

    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_len / cfg.cs);
    cfg.maxSimplificationError = s.edge_max_error;
    cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
    cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tile_size;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const float tcs = static_cast<float>(cfg.tileSize) * cfg.cs;
    cfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[1] = bmin[1];
    cfg.bmin[2] = bmin[2] + static_cast<float>(tz) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = bmax[1];
    cfg.bmax[2] = bmin[2] + static_cast<float>(tz + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;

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
    std::vector<unsigned char> areas(tris.size(), 0);
    for (int t : tris) {
      for (int k = 0; k < 3; ++k) index_buffer.push_back(static_cast<int>(geo.indices[static_cast<std::size_t>(t) * 3 + k]));
    }
    const auto* verts = reinterpret_cast<const float*>(geo.vertices.data());
    const int nverts = static_cast<int>(geo.vertices.size());
    const int ntris = static_cast<int>(tris.size());
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, index_buffer.data(), ntris, areas.data());
    for (std::size_t i = 0; i < tris.size(); ++i) {
      if (areas[i] == RC_NULL_AREA) continue;
      const auto t = static_cast<std::size_t>(tris[i]);
      const uint8_t a = geo.areas.empty() ? kAreaRoad : geo.areas[t];
      areas[i] = static_cast<unsigned char>(std::min<int>(a, RC_WALKABLE_AREA - 2) + 1);
    }
    if (!rcRasterizeTriangles(&ctx, verts, nverts, index_buffer.data(), areas.data(), ntris, *g.solid, cfg.walkableClimb)) {
      out.error = "rasterise";
      return out;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *g.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *g.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *g.solid);

    g.chf = rcAllocCompactHeightfield();
    if (!g.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *g.solid, *g.chf)) {
      out.error = "compact heightfield";
      return out;
    }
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
    if (g.pmesh->nverts >= 0xffff) {
      out.error = "too many vertices in one tile; use smaller tiles";
      return out;
    }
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
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_max_climb;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    rcVcopy(p.bmin, g.pmesh->bmin);
    rcVcopy(p.bmax, g.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
      out.error = "detour tile data";
      out.data = nullptr;
      out.size = 0;
    }
    return out;
  }
};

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
NavMesh::NavMesh(NavMesh&& o) noexcept : mesh_(o.mesh_), key_(o.key_) { o.mesh_ = nullptr; }
NavMesh& NavMesh::operator=(NavMesh&& o) noexcept {
  if (this != &o) {
    clear();
    mesh_ = o.mesh_;
    key_ = o.key_;
    o.mesh_ = nullptr;
  }
  return *this;
}

void NavMesh::clear() {
  if (mesh_) dtFreeNavMesh(mesh_);
  mesh_ = nullptr;
  key_ = 0;
}

uint64_t NavMesh::input_key(const NavGeometry& geometry, const BakeSettings& s) {
  Fnv f;
  f.add(kFormatVersion);
  f.add(geometry.vertices.size());
  f.add(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  f.add(geometry.indices.size());
  f.add(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
  f.add(geometry.areas.size());
  f.add(geometry.areas.data(), geometry.areas.size());
  // Every setting but the thread count changes the result.
  for (float v : {s.cell_size, s.cell_height, s.agent_radius, s.agent_height, s.agent_max_climb, s.agent_max_slope,
                  s.edge_max_len, s.edge_max_error, s.region_min_size, s.region_merge_size}) {
    f.add(v);
  }
  f.add(s.tile_size);
  return f.h;
}

std::string NavMesh::cache_file_name(uint64_t key) {
  static const char* hex = "0123456789abcdef";
  std::string name = "navmesh-";
  for (int i = 15; i >= 0; --i) name.push_back(hex[(key >> (i * 4)) & 0xf]);
  return name + ".bin";
}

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

BakeReport NavMesh::bake(const NavGeometry& geo, const BakeSettings& s) {
  const auto t0 = Clock::now();
  clear();
  BakeReport fail;
  fail.status = NavStatus::InvalidInput;
  if (!valid_settings(s)) {
    fail.message = "bake settings out of range";
    return fail;
  }
  if (geo.indices.empty() || geo.indices.size() % 3 != 0 || geo.vertices.empty() ||
      (!geo.areas.empty() && geo.areas.size() != geo.indices.size() / 3)) {
    fail.message = "geometry needs vertices, whole triangles and one area per triangle";
    return fail;
  }
  if (geo.vertices.size() > static_cast<std::size_t>(INT32_MAX / 3) || geo.indices.size() > static_cast<std::size_t>(INT32_MAX)) {
    fail.message = "geometry too large";
    return fail;
  }
  for (uint32_t i : geo.indices) {
    if (i >= geo.vertices.size()) {
      fail.message = "triangle index out of range";
      return fail;
    }
  }
  float bmin[3] = {INFINITY, INFINITY, INFINITY}, bmax[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const auto& v : geo.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      fail.message = "non-finite vertex";
      return fail;
    }
    for (int k = 0; k < 3; ++k) {
      bmin[k] = std::min(bmin[k], v[k]);
      bmax[k] = std::max(bmax[k], v[k]);
    }
  }
  bmax[1] += s.agent_height;  // room above the highest surface
  bmin[1] -= s.cell_height;

  const float tcs = static_cast<float>(s.tile_size) * s.cell_size;
  const int tiles_x = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tcs)));
  const int tiles_z = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tcs)));
  const int tile_bits = ceil_log2(static_cast<unsigned>(tiles_x * tiles_z));
  const int poly_bits = std::min(kMaxPolyBits, kRefBits - tile_bits);
  if (tile_bits > kRefBits - 8 || static_cast<long>(tiles_x) * tiles_z > (1L << 16)) {
    fail.message = "world too large for 32-bit polygon references at this tile size";
    return fail;
  }

  // Bin every triangle into the tiles its footprint (grown by the tile border) touches.
  const int border_cells = static_cast<int>(std::ceil(s.agent_radius / s.cell_size)) + 3;
  const float border = static_cast<float>(border_cells) * s.cell_size;
  std::vector<std::vector<int>> tile_tris(static_cast<std::size_t>(tiles_x * tiles_z));
  const std::size_t ntris = geo.indices.size() / 3;
  for (std::size_t t = 0; t < ntris; ++t) {
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
      const auto& v = geo.vertices[geo.indices[t * 3 + k]];
      lo[0] = std::min(lo[0], v.x);
      hi[0] = std::max(hi[0], v.x);
      lo[1] = std::min(lo[1], v.z);
      hi[1] = std::max(hi[1], v.z);
    }
    const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - bmin[0]) / tcs)), 0, tiles_x - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - bmin[0]) / tcs)), 0, tiles_x - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - bmin[2]) / tcs)), 0, tiles_z - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - bmin[2]) / tcs)), 0, tiles_z - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) tile_tris[static_cast<std::size_t>(z * tiles_x + x)].push_back(static_cast<int>(t));
  }

  const int total = tiles_x * tiles_z;
  std::vector<TileBlob> blobs(static_cast<std::size_t>(total));
  std::atomic<int> next{0};
  auto worker = [&] {
    rcContext ctx(false);
    TileBuilder b{geo, s, tile_tris, {bmin[0], bmin[1], bmin[2]}, {bmax[0], bmax[1], bmax[2]}, tiles_x, tiles_z, {}};
    for (int i = next++; i < total; i = next++) blobs[static_cast<std::size_t>(i)] = b.build(i % tiles_x, i / tiles_x, ctx);
  };
  const int nthreads = std::clamp(s.threads, 1, 16);
  if (nthreads == 1) {
    worker();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < nthreads; ++i) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
  }

  auto free_blobs = [&] {
    for (auto& b : blobs)
      if (b.data) dtFree(b.data);
  };
  for (auto& b : blobs) {
    if (!b.error.empty()) {
      BakeReport r;
      r.status = NavStatus::BuildFailed;
      r.message = "tile " + std::to_string(b.tx) + "," + std::to_string(b.ty) + ": " + b.error;
      free_blobs();
      return r;
    }
  }

  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    free_blobs();
    BakeReport r;
    r.status = NavStatus::OutOfMemory;
    return r;
  }
  dtNavMeshParams params{};
  rcVcopy(params.orig, bmin);
  params.tileWidth = tcs;
  params.tileHeight = tcs;
  params.maxTiles = 1 << tile_bits;
  params.maxPolys = 1 << poly_bits;
  if (dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    free_blobs();
    BakeReport r;
    r.status = NavStatus::BuildFailed;
    r.message = "navmesh init";
    return r;
  }
  for (auto& b : blobs) {
    if (!b.data) continue;
    if (dtStatusFailed(mesh->addTile(b.data, b.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(b.data);
      b.data = nullptr;
      dtFreeNavMesh(mesh);
      free_blobs();
      BakeReport r;
      r.status = NavStatus::BuildFailed;
      r.message = "tile rejected (too many polygons for the reference bits?)";
      return r;
    }
    b.data = nullptr;  // owned by the mesh now
  }
  mesh_ = mesh;
  key_ = input_key(geo, s);
  BakeReport r = stats();
  if (r.polygons == 0) {
    clear();
    r = {};
    r.status = NavStatus::BuildFailed;
    r.message = "no walkable surface in the geometry";
  }
  r.seconds = seconds_since(t0);
  return r;
}

namespace {
struct FileHeader {
  char magic[4];
  uint32_t version;
  uint64_t key;
  uint64_t checksum;  // of everything after the header
  dtNavMeshParams params;
  uint32_t tiles;
};
constexpr uint32_t kMaxTileBytes = 64u << 20;
}  // namespace

BakeReport NavMesh::save(const std::filesystem::path& file) const {
  BakeReport r;
  if (!mesh_) return r;
  const auto t0 = Clock::now();
  std::string payload;
  uint32_t count = 0;
  const dtNavMesh* m = mesh_;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (!t || !t->header || !t->dataSize) continue;
    const auto size = static_cast<uint32_t>(t->dataSize);
    payload.append(reinterpret_cast<const char*>(&size), sizeof size);
    payload.append(reinterpret_cast<const char*>(t->data), size);
    ++count;
  }
  FileHeader h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kFormatVersion;
  h.key = key_;
  Fnv f;
  f.add(payload.data(), payload.size());
  h.checksum = f.h;
  h.params = *m->getParams();
  h.tiles = count;
  // Write beside the target and rename, so a crash never leaves half a cache file;
  // the name is the process's own, so two games baking at once never share one.
  auto tmp = file;
  tmp += "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    if (!out) {
      r.status = NavStatus::IoError;
      r.message = "cannot write " + tmp.string();
      return r;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    r.status = NavStatus::IoError;
    r.message = "cannot rename to " + file.string() + ": " + ec.message();
    return r;
  }
  r = stats();
  r.seconds = seconds_since(t0);
  return r;
}

BakeReport NavMesh::load(const std::filesystem::path& file, uint64_t expected_key) {
  const auto t0 = Clock::now();
  BakeReport r;
  r.status = NavStatus::IoError;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.message = "cannot open " + file.string();
    return r;
  }
  FileHeader h{};
  in.read(reinterpret_cast<char*>(&h), sizeof h);
  if (!in || std::memcmp(h.magic, kMagic, 4) != 0 || h.version != kFormatVersion) {
    r.message = "not a navmesh file of this version";
    return r;
  }
  if (expected_key != 0 && h.key != expected_key) {
    r.message = "navmesh file was baked from other input";
    return r;
  }
  std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Fnv f;
  f.add(payload.data(), payload.size());
  if (f.h != h.checksum || h.params.maxTiles <= 0 || h.tiles > static_cast<uint32_t>(h.params.maxTiles)) {
    r.message = "navmesh file damaged";
    return r;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&h.params))) {
    if (mesh) dtFreeNavMesh(mesh);
    r.message = "navmesh parameters refused";
    return r;
  }
  std::size_t at = 0;
  for (uint32_t i = 0; i < h.tiles; ++i) {
    uint32_t size = 0;
    if (payload.size() - at < sizeof size) break;
    std::memcpy(&size, payload.data() + at, sizeof size);
    at += sizeof size;
    if (size == 0 || size > kMaxTileBytes || payload.size() - at < size) {
      dtFreeNavMesh(mesh);
      r.message = "navmesh file truncated";
      return r;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, payload.data() + at, size);
    at += size;
    if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      dtFreeNavMesh(mesh);
      r.message = "navmesh tile refused";
      return r;
    }
  }
  clear();
  mesh_ = mesh;
  key_ = h.key;
  r = stats();
  r.from_cache = true;
  r.seconds = seconds_since(t0);
  return r;
}

BakeReport NavMesh::load_or_bake(const NavGeometry& geometry, const BakeSettings& settings,
                                 const std::filesystem::path& cache_dir) {
  const uint64_t key = input_key(geometry, settings);
  const auto file = cache_dir / cache_file_name(key);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    BakeReport r = load(file, key);
    if (r.status == NavStatus::Ok) return r;
  }
  BakeReport r = bake(geometry, settings);
  if (r.status != NavStatus::Ok) return r;
  std::filesystem::create_directories(cache_dir, ec);
  const BakeReport saved = save(file);
  if (saved.status != NavStatus::Ok) r.message = "baked, but not cached: " + saved.message;
  return r;
}

}  // namespace eng::nav
