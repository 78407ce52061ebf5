/*
 * Opens and closes road blocks while the truck is inside a junction, and works out from the road
 * network where such blocks stand and which junctions a lot's road leads to. JunctionHandling
 * passes its index lists to JunctionHurdles, which sets the blocks' active state. The functions in
 * `traffic` only read the network and return lists.
 */
#include "traffic/junction_hurdles.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/game_play_info.h"
#include "navigation/shortest_path_handling.h"

namespace {

// Indices in `open` refer to positions in `blocks`; one that matches no block has no effect, and
// empty references are skipped without shifting the others.
void ShowThenOpen(const std::vector<eng::ObjectRef>& blocks, const std::vector<int>& open) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    eng::GameObject* b = blocks[i].get();
    if (!b) continue;
    b->set_active(true);
    if (std::find(open.begin(), open.end(), static_cast<int>(i)) != open.end()) b->set_active(false);
  }
}

}  // namespace

void JunctionHurdles::UpdateHurdles(const std::vector<int>& index) { ShowThenOpen(hurdles, index); }

void JunctionHurdles::DynamicHurdlesUpdateFix(const std::vector<int>& index) { ShowThenOpen(dynamic_hurdles, index); }

void JunctionHurdles::DynamicHurdlesUpdateWithTarget() {
  const GamePlayInfo* hub = GamePlayInfo::instance.get();
  const ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr;
  const eng::GameObject* target = route ? route->target.get() : nullptr;
  // Without a hub, route or target, distances are measured from the world's origin.
  const eng::Vec3 goal = target ? target->position() : eng::Vec3(0.0f);
  float best = 99999.0f;
  // Block 0 is the choice when no block lies nearer than the starting limit of 99999.
  int open = 0;
  for (std::size_t i = 0; i < dynamic_hurdles.size(); ++i)
    if (const eng::GameObject* b = dynamic_hurdles[i].get())
      if (float d = glm::distance(b->position(), goal); d < best) best = d, open = static_cast<int>(i);
  for (std::size_t i = 0; i < dynamic_hurdles.size(); ++i)
    if (eng::GameObject* b = dynamic_hurdles[i].get()) b->set_active(static_cast<int>(i) != open);
}

void JunctionHandling::on_trigger_stay(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  JunctionHurdles* j = junction.get();
  if (!j) return;
  j->UpdateHurdles(path_index);
  if (!dynamic_path.empty()) j->DynamicHurdlesUpdateFix(dynamic_path);
  else j->DynamicHurdlesUpdateWithTarget();
}

namespace traffic {

namespace {

// Driveways do not count, so a bend where a driveway joins still has two roads and is no junction.
int Roads(const world::RoadNetwork& net, int node) {
  int n = 0;
  for (int si : net.nodes()[static_cast<std::size_t>(node)].segments)
    n += net.segments()[static_cast<std::size_t>(si)].kind != world::RoadKind::Driveway ? 1 : 0;
  return n;
}

}  // namespace

std::vector<RoadBlockPlace> RoadBlockPlaces(const world::RoadNetwork& net, int node) {
  std::vector<RoadBlockPlace> out;
  if (node < 0 || node >= static_cast<int>(net.nodes().size())) return out;
  for (const world::Approach& a : net.approaches(node)) {
    const world::Segment& s = net.segments()[static_cast<std::size_t>(a.segment)];
    if (s.kind == world::RoadKind::Driveway) continue;
    const float out_heading = a.heading + 180.0f;  // an approach heads in; the block faces out
    // `right` is the direction turned clockwise as seen from above: facing +z (0, 1) it is +x (1,
    // 0).
    const glm::vec2 dir = world::heading_direction(out_heading), right{dir.y, -dir.x};
    // Half the road less half the median leaves the outgoing lanes. A road 16 wide with a median
    // of 2 gives 7, and the block's centre lies 1 + 3.5 = 4.5 to the right of the stop line's
    // point.
    const float half = s.profile.width() * 0.5f, leaving = half - s.profile.median * 0.5f;
    const glm::vec2 edge{a.stop_line.x, a.stop_line.z};
    out.push_back({edge + dir * 3.0f + right * (s.profile.median * 0.5f + leaving * 0.5f), out_heading, leaving});
  }
  return out;
}

std::vector<int> LotRoadJunctions(const world::RoadNetwork& net, const world::Lot& lot) {
  std::vector<int> out;
  // The driveway's road end: the node of the driveway that is not at the lot's entrance.
  int start = -1;
  for (const world::Segment& s : net.segments()) {
    if (s.kind != world::RoadKind::Driveway) continue;
    const glm::vec2 a = net.nodes()[static_cast<std::size_t>(s.from)].pos, b = net.nodes()[static_cast<std::size_t>(s.to)].pos;
    // The end within 1 unit of the entrance is the lot's, so the walk starts from the other one.
    // If several driveways match, the last counts.
    if (glm::distance(a, lot.entrance) < 1.0f) start = s.to;
    if (glm::distance(b, lot.entrance) < 1.0f) start = s.from;
  }
  if (start < 0) return out;
  // Along the road both ways from there, over bends and other driveways, to the next junction.
  for (int si : net.nodes()[static_cast<std::size_t>(start)].segments) {
    const world::Segment* s = &net.segments()[static_cast<std::size_t>(si)];
    if (s->kind == world::RoadKind::Driveway) continue;
    int at = start;
    // At most 16 segments are followed each way, which also ends the walk on a ring road without
    // junctions.
    for (int steps = 0; steps < 16; ++steps) {
      // Steps to the far end of the segment, whichever way round it is stored.
      at = s->from == at ? s->to : s->from;
      if (Roads(net, at) >= 3) {
        // Both directions can reach the same junction, which is listed once.
        if (std::find(out.begin(), out.end(), at) == out.end()) out.push_back(at);
        break;
      }
      const world::Segment* next = nullptr;
      for (int sj : net.nodes()[static_cast<std::size_t>(at)].segments) {
        const world::Segment& c = net.segments()[static_cast<std::size_t>(sj)];
        // With fewer than three roads at this node, at most one other road can continue the walk.
        if (&c != s && c.kind != world::RoadKind::Driveway) next = &c;
      }
      // A dead end: this direction adds no junction, so the result may hold two, one or none.
      if (!next) break;
      s = next;
    }
  }
  return out;
}

}  // namespace traffic
