#include "world/world_service.h"

namespace world {

WorldService::WorldService(eng::World& w)
    : world_(w), cache_dir_(std::filesystem::temp_directory_path() / "longhaul-cache"), file_(RoadNetwork::default_file()) {}

WorldService::~WorldService() = default;

void WorldService::set_network_file(std::filesystem::path file) {
  file_ = std::move(file);
  tried_network_ = tried_nav_ = false;
  network_.reset();
  geometry_.reset();
  navmesh_.reset();
}

const RoadNetwork* WorldService::network() {
  if (!tried_network_) {
    tried_network_ = true;
    content::Status status;
    network_ = RoadNetwork::load(file_, &status);
    if (!network_) world_.log().error("World: cannot load the road network: " + status.message());
  }
  return network_ ? &*network_ : nullptr;
}

const WorldGeometry* WorldService::geometry() {
  if (!geometry_) {
    const RoadNetwork* net = network();
    if (!net) return nullptr;
    geometry_ = std::make_unique<WorldGeometry>(build_world_geometry(*net));
  }
  return geometry_.get();
}

eng::nav::NavMesh* WorldService::navmesh() {
  if (!tried_nav_) {
    tried_nav_ = true;
    const RoadNetwork* net = network();
    if (!net) return nullptr;
    auto mesh = std::make_unique<eng::nav::NavMesh>();
    auto report = bake_world_navmesh(*net, *mesh, cache_dir_);
    if (!report.warning.empty()) world_.log().warning("World: " + report.warning);
    if (mesh->ready()) {
      world_.log().info(std::string("World: road navigation mesh ") + (report.from_cache ? "loaded" : "baked") + " in " +
                        std::to_string(static_cast<int>(report.seconds * 1000)) + " ms");
      navmesh_ = std::move(mesh);
    } else {
      world_.log().error("World: the road navigation mesh could not be made: " + report.message);
    }
  }
  return navmesh_.get();
}

}  // namespace world
