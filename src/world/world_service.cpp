/*
 * Loads a road network and derives two things from it: geometry, which is turned into render
 * meshes chunk by chunk, and a navigation mesh. Results are made on first request and kept in
 * members, so later calls just hand back the stored pointer. The prepare functions do the same
 * work in slices: unfinished state stays in job and pending members between calls, and true means
 * there is nothing more to do, not that it succeeded. Callers then ask the matching getter, which
 * gives null on failure.
 */
#include "world/world_service.h"

#include <chrono>

namespace world {

WorldService::WorldService(eng::World& w)
    : world_(w), cache_dir_(std::filesystem::temp_directory_path() / "longhaul-cache"), file_(RoadNetwork::default_file()) {}

WorldService::~WorldService() = default;

// Pointers handed out earlier by the getters dangle after this call. Clearing the tried flags lets
// a load or bake that failed before run again.
void WorldService::set_network_file(std::filesystem::path file) {
  file_ = std::move(file);
  tried_network_ = tried_nav_ = false;
  network_.reset();
  geometry_.reset();
  geometry_job_.reset();
  render_chunks_.reset();
  chunks_pending_.clear();
  store_.reset();
  // The job holds a reference to the pending mesh, so it goes first.
  nav_job_.reset();
  nav_pending_.reset();
  navmesh_.reset();
}

const RoadNetwork* WorldService::network() {
  if (!tried_network_) {
    // Set before the load, so a bad file is read and logged once rather than on every call.
    tried_network_ = true;
    content::Status status;
    network_ = RoadNetwork::load(file_, &status);
    if (!network_) world_.log().error("World: cannot load the road network: " + status.message());
  }
  return network_ ? &*network_ : nullptr;
}

const WorldGeometry* WorldService::geometry() {
  prepare_geometry(0);
  return geometry_.get();
}

bool WorldService::prepare_geometry(double budget_seconds) {
  if (geometry_) return true;
  if (!geometry_job_) {
    const RoadNetwork* net = network();
    // Without a network there is nothing to wait for, so a loading loop must be told to stop;
    // geometry() then gives null.
    if (!net) return true;
    geometry_job_ = std::make_unique<WorldGeometryBuild>(*net);
  }
  if (!geometry_job_->step(budget_seconds)) return false;
  geometry_ = std::make_unique<WorldGeometry>(geometry_job_->take());
  geometry_job_.reset();
  geometry_->nav_input = {};  // the navigation mesh bakes from its own copy, and is cached on disk
  return true;
}

float WorldService::geometry_progress() const {
  return geometry_ ? 1.0f : geometry_job_ ? geometry_job_->progress() : 0.0f;
}

namespace {
// The chunk's meshes of the kinds `pick` takes, in kind order, as one mesh with a sub-mesh each.
RenderChunk::Part merged(GeometryChunk& c, const char* name, bool (*pick)(MaterialKind)) {
  RenderChunk::Part part;
  std::size_t vertices = 0, indices = 0;
  // Counting first sizes both arrays in one go and finds the case with nothing to draw, which
  // leaves the part's mesh null.
  for (std::size_t k = 0; k < kMaterialKinds; ++k)
    if (!c.meshes[k].empty() && pick(static_cast<MaterialKind>(k))) {
      vertices += c.meshes[k].positions.size();
      indices += c.meshes[k].indices.size();
    }
  if (indices == 0) return part;
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  // Packed as the GPU takes them: most chunks wait on the CPU until the truck comes near.
  m->packed_vertices.reserve(vertices);
  m->indices.reserve(indices);
  for (std::size_t k = 0; k < kMaterialKinds; ++k) {
    MeshData& d = c.meshes[k];
    if (d.empty() || !pick(static_cast<MaterialKind>(k))) continue;
    // Both offsets are read before this kind's data is appended. If an earlier kind left 100
    // vertices and 300 indices, index 7 here becomes 107 and the sub-mesh starts at 300.
    const auto base = static_cast<std::uint32_t>(m->packed_vertices.size());
    const auto first = static_cast<std::uint32_t>(m->indices.size());
    const std::vector<glm::vec3> normals = d.vertex_normals();
    // Texture coordinates and colours may be shorter than the positions: missing ones become zero
    // and white.
    for (std::size_t i = 0; i < d.positions.size(); ++i)
      m->packed_vertices.push_back(eng::PackedVertex::from(d.positions[i], normals[i],
                                                           i < d.uvs.size() ? d.uvs[i] : eng::Vec2(0),
                                                           i < d.colours.size() ? eng::Vec4(MeshData::unpack(d.colours[i]), 1.0f)
                                                                                : eng::Vec4(1.0f)));
    for (std::uint32_t i : d.indices) m->indices.push_back(base + i);
    m->submeshes.push_back({first, static_cast<std::uint32_t>(m->indices.size()) - first});
    part.kinds.push_back(static_cast<MaterialKind>(k));
    // Frees the source arrays at once, so a chunk can be merged only once for a given kind.
    d = {};
  }
  m->keep_cpu_copy = false;
  m->changed();
  part.mesh = std::move(m);
  return part;
}
// The exact complement of stands_up, so each kind lands in one of a chunk's two parts and never in
// both.
bool flat(MaterialKind k) { return !stands_up(k); }
}  // namespace

const std::vector<RenderChunk>* WorldService::render_chunks() {
  prepare_render_chunks(0);
  return render_chunks_ ? &*render_chunks_ : nullptr;
}

bool WorldService::prepare_render_chunks(double budget_seconds) {
  if (render_chunks_) return true;
  // Geometry not yet prepared is finished here without a limit, before the clock starts; call
  // prepare_geometry first to keep to the budget.
  if (!prepare_geometry(0) || !geometry_) return true;
  const auto start = std::chrono::steady_clock::now();
  if (!store_) {
    // On disk until the truck comes near; in memory when the cache folder cannot take them.
    store_ = std::make_unique<eng::MeshStore>();
    if (!store_->open(cache_dir_))
      world_.log().warning("World: no scratch file in " + cache_dir_.string() + "; the world's meshes stay in memory");
    chunks_pending_.reserve(geometry_->chunks.size());
  }
  // A chunk at a time, each chunk's arrays freed as its meshes are made.
  while (chunks_pending_.size() < geometry_->chunks.size()) {
    // The number of finished chunks doubles as the cursor: with 4 pending, chunk 4 is next, also
    // after a return in between.
    GeometryChunk& c = geometry_->chunks[chunks_pending_.size()];
    RenderChunk rc{c.min, c.max, merged(c, "Solids", stands_up), merged(c, "Surfaces", flat)};
    for (RenderChunk::Part* part : {&rc.solids, &rc.surfaces})
      if (part->mesh) store_->park(*part->mesh);
    chunks_pending_.push_back(std::move(rc));
    // Checked after the work, so each call makes at least one chunk, and the last chunk goes
    // straight on to the finish below.
    if (budget_seconds > 0 && chunks_pending_.size() < geometry_->chunks.size() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budget_seconds)
      return false;
  }
  if (store_->full())
    world_.log().warning("World: the scratch file in " + cache_dir_.string() + " is full after " +
                         std::to_string(store_->bytes_parked() >> 20) + " MiB; the rest of the world's meshes stay in memory");
  render_chunks_ = std::move(chunks_pending_);
  chunks_pending_ = {};
  store_.reset();
  return true;
}

float WorldService::render_chunks_progress() const {
  // Must come first: the pending list is emptied on completion, so the ratio below would drop back
  // to 0.
  if (render_chunks_) return 1.0f;
  if (!geometry_ || geometry_->chunks.empty()) return 0.0f;
  return static_cast<float>(chunks_pending_.size()) / static_cast<float>(geometry_->chunks.size());
}

void WorldService::adopt_navmesh(std::unique_ptr<eng::nav::NavMesh> mesh, const eng::nav::BakeReport& report) {
  if (!report.warning.empty()) world_.log().warning("World: " + report.warning);
  if (mesh->ready()) {
    world_.log().info(std::string("World: road navigation mesh ") + (report.from_cache ? "loaded" : "baked") + " in " +
                      std::to_string(static_cast<int>(report.seconds * 1000)) + " ms");
    navmesh_ = std::move(mesh);
  } else {
    // The failed mesh is dropped and tried_nav_ stays set, so navmesh() keeps giving null until
    // another network file is set.
    world_.log().error("World: the road navigation mesh could not be made: " + report.message);
  }
}

eng::nav::NavMesh* WorldService::navmesh() {
  // A job under way finishes now: the caller needs the mesh in this frame.
  while (nav_job_ && !prepare_navmesh(1e9)) {
  }
  if (!tried_nav_) {
    tried_nav_ = true;
    const RoadNetwork* net = network();
    if (!net) return nullptr;
    auto mesh = std::make_unique<eng::nav::NavMesh>();
    const eng::nav::BakeReport report = bake_world_navmesh(*net, *mesh, cache_dir_);
    adopt_navmesh(std::move(mesh), report);
  }
  return navmesh_.get();
}

bool WorldService::prepare_navmesh(double budget_seconds) {
  if (budget_seconds <= 0) return navmesh(), true;  // no limit: at once, on every core
  if (!nav_job_) {
    // No job but already tried means the answer is settled, whether a mesh or null.
    if (tried_nav_) return true;
    tried_nav_ = true;
    const RoadNetwork* net = network();
    if (!net) return true;
    nav_pending_ = std::make_unique<eng::nav::NavMesh>();
    nav_job_ = std::make_unique<eng::nav::NavBakeJob>(*nav_pending_, build_nav_input(*net), world_nav_settings(), cache_dir_);
  }
  if (!nav_job_->step(budget_seconds)) return false;
  // Copied out because the job is destroyed before the report is used.
  const eng::nav::BakeReport report = nav_job_->report();
  nav_job_.reset();
  adopt_navmesh(std::move(nav_pending_), report);
  return true;
}

}  // namespace world
