#include <string>

#include "targets.h"
#include "world/road_network.h"

namespace fuzz {

int road_network(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  content::Status status;
  const auto net = world::RoadNetwork::parse(text, &status, "fuzz input");
  if (net.has_value() != status.ok) __builtin_trap();
  if (!net) {
    if (status.reason.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  // What the world builder and the route finder ask of an accepted network.
  const auto& e = net->extents();
  net->connected();
  net->paved_bounds();
  net->distance_to_pavement(e.centre);
  net->distance_to_pavement(e.min - 10.0f);
  for (std::size_t i = 0; i < net->nodes().size(); ++i) net->approaches(static_cast<int>(i));
  for (const auto& s : net->segments())
    if (s.points.size() < 2 || !(s.length >= 0.5f)) __builtin_trap();
  return 0;
}

}  // namespace fuzz
