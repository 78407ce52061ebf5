#include "navigation/shortest_path_handling.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/data_storage.h"
#include "core/game_play_info.h"

#include "navigation/full_screen_map_handling.h"

namespace {

void SetCount(const eng::Ref<eng::LineRenderer>& line, int n) {
  if (auto* l = line.get()) l->set_position_count(n);
}

bool Found(eng::nav::NavStatus s) { return s == eng::nav::NavStatus::Ok || s == eng::nav::NavStatus::Partial; }

// Truncated toward zero; a broken position reads 0 rather than an undefined conversion.
int WholeMetres(float d) {
  if (!std::isfinite(d)) return 0;
  const double t = std::trunc(static_cast<double>(d));
  return t >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(t);
}

}  // namespace

void ShortestPathHandling::on_frame() {
  eng::GameObject* goal = target.get();
  if (!goal) {
    SetCount(lineR[0], 0);
    SetCount(lineR[1], 0);
    return;
  }
  // Only the first corners are drawn, so the corridor builds no more than those.
  if (auto* corridor = nav_.corridor(world()))
    n_path.status = corridor->update(object().position(), goal->position(), n_path.corners, kDrawnCorners);
  else
    n_path.clear();
  if (!Found(n_path.status)) n_path.corners.clear();

  line_renderer_length = static_cast<int>(n_path.corners.size());
  // Unreachable for now: both lines keep the last route found.
  if (line_renderer_length == 0) return;
  if (line_renderer_length > kDrawnCorners) line_renderer_length = kDrawnCorners;

  const DataStorage* store = DataStorage::instance.get();
  if (store && store->DirectionalTrails()) {
    // The trail floats just above the path so the road does not hide it.
    DrawLine(lineR[0].get(), line_renderer_length, kTrailLift, true);
  } else {
    SetCount(lineR[0], 0);
  }
  DrawLine(lineR[1].get(), line_renderer_length, kMapLineHeight, false);
}

void ShortestPathHandling::DrawLine(eng::LineRenderer* line, int count, float height, bool lift) {
  // The corners themselves take the height, so the map line overwrites the trail's lift.
  for (int i = 0; i < count; ++i) {
    eng::Vec3& c = n_path.corners[static_cast<std::size_t>(i)];
    c.y = lift ? c.y + height : height;
  }
  if (!line) return;
  line->set_position_count(count);
  for (int i = 0; i < count; ++i) line->set_position(i, n_path.corners[static_cast<std::size_t>(i)]);
}

void ShortestPathHandling::FullScreenMapPath(bool value) {
  eng::GameObject* goal = target.get();
  if (!value || !goal) {
    ShowDistance(false, 0);
    SetCount(full_screen_line_renderer, 0);
    return;
  }
  // The label gives the distance as the crow flies, not along the road.
  ShowDistance(true, WholeMetres(glm::distance(object().position(), goal->position())));

  // Drawn once per call: a fresh search over the whole route, every corner.
  if (auto* query = nav_.query(world()))
    n_path.status = query->find_path(object().position(), goal->position(), n_path.corners);
  else
    n_path.clear();
  if (!Found(n_path.status)) n_path.corners.clear();

  for (auto& c : n_path.corners) c.y = kFullScreenLineHeight;
  if (auto* line = full_screen_line_renderer.get()) line->set_positions(n_path.corners);
}

void ShortestPathHandling::ShowDistance(bool value, int dist) {
  distance_shown_ = value;
  shown_distance_ = dist;
  if (GamePlayInfo* hub = GamePlayInfo::instance.get())
    if (auto* map = hub->full_screen_map.get()) map->ShowDistance(value, dist);
}
