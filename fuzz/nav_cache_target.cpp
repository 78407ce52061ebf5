#include <cstring>
#include <vector>

#include <DetourNavMesh.h>

#include "platform/nav/nav_cache_format.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_query.h"
#include "targets.h"

namespace fuzz {

int nav_cache(const uint8_t* data, std::size_t size) {
  // The checksum is recomputed as a forger would, so mutations reach the tile checks.
  std::vector<unsigned char> bytes(data, data + size);
  if (bytes.size() >= sizeof(eng::nav::cache::CacheFileHeader)) {
    const uint64_t sum = eng::nav::cache::file_checksum(bytes.data(), bytes.size());
    std::memcpy(bytes.data() + eng::nav::cache::kChecksumOffset, &sum, sizeof sum);
  }
  eng::nav::NavMesh mesh;
  mesh.load_bytes(bytes.data(), bytes.size());
  if (!mesh.ready()) return 0;

  // An accepted mesh must survive what the game does with one: paths across it and a crowd.
  std::vector<glm::vec3> points;
  const dtNavMesh* dt = mesh.detour();
  for (int i = 0; i < dt->getMaxTiles() && points.size() < 8; ++i) {
    const dtMeshTile* t = dt->getTile(i);
    if (!t || !t->header) continue;
    const float* lo = t->header->bmin;
    const float* hi = t->header->bmax;
    points.push_back({(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f});
    points.push_back({lo[0], lo[1], lo[2]});
    points.push_back({hi[0], hi[1], hi[2]});
  }
  eng::nav::NavQuery query(mesh);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) query.find_path(points[i], points[points.size() - 1 - i]);
  eng::nav::NavCrowd crowd(mesh, 4);
  if (crowd.ready() && points.size() >= 2) {
    const auto agent = crowd.add_agent(points.front());
    if (crowd.valid(agent)) crowd.set_destination(agent, points.back());
    for (int step = 0; step < 20; ++step) crowd.update(0.1f);
  }
  return 0;
}

}  // namespace fuzz
