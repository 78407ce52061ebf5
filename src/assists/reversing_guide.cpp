/*
 * Predicts where the reversing rig will roll at the steering held now and draws it on the road as
 * two coloured wheel tracks over darker edges. Every frame it reads the live rig, takes the bay
 * (coupled) or the kingpin (uncoupled) as target, and cuts the predicted poses at the first one
 * that reaches it. The cut list sets both the length and the colour of the tracks, so the target
 * test comes before the drawing.
 */
#include "assists/reversing_guide.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "settings/assist_settings.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "navigation/shortest_path_handling.h"
#include "platform/physics/physics.h"

using assists::P2;

namespace {

// Signed turn from b to a, from -180 up to but not including 180: 10 against 350 gives -340 + 540
// = 200, less 180 is 20. It holds while a - b is no less than -540, since fmod keeps the sign of a
// negative argument.
float AngleDiff(float a, float b) { return std::fmod(a - b + 540.0f, 360.0f) - 180.0f; }

// Drawn after the route's trail and line (order 0), which run along the same strip of road.
eng::Ref<eng::LineRenderer> MakeLine(eng::World& w, eng::GameObject& parent, const char* name, float width, int order) {
  eng::GameObject* o = w.create(name, &parent);
  o->set_local_euler({90.0f, 0.0f, 0.0f});  // lying flat, facing up (on the layer the player's camera sees)
  auto* r = o->add<eng::LineRenderer>();
  r->alignment = eng::LineAlignment::TransformZ;
  r->start_width = r->end_width = width;
  r->sorting_order = order;
  return r;
}

// The drop bay the route leads to, when it is shown.
eng::GameObject* Bay(GamePlayInfo& hub) {
  ShortestPathHandling* route = hub.shortest_path.get();
  eng::GameObject* spot = assists::RouteBay(route ? route->target.get() : nullptr);
  return spot ? spot->find_child("Marking") : nullptr;
}

}  // namespace

bool ReversingGuide::Wanted() const {
  if (run::IsCareerLevel(run::current_level) && run::current_level < first_levels) return true;
  return assists::Setting(world().prefs(), assists::kReversingGuide) == 1;
}

void ReversingGuide::on_first_run() {
  if (!left.get()) left = MakeLine(world(), object(), "GuideLeft", line_width, 2);
  if (!right.get()) right = MakeLine(world(), object(), "GuideRight", line_width, 2);
  if (!left_edge.get()) left_edge = MakeLine(world(), object(), "GuideLeftEdge", edge_width, 1);
  if (!right_edge.get()) right_edge = MakeLine(world(), object(), "GuideRightEdge", edge_width, 1);
  for (auto* e : {left_edge.get(), right_edge.get()}) e->start_color = e->end_color = edge;
  Hide();
}

void ReversingGuide::Hide() {
  showing_ = on_target_ = false;
  prediction_.clear();
  for (auto* l : {left.get(), right.get(), left_edge.get(), right_edge.get()})
    if (l) l->set_position_count(0);
}

bool ReversingGuide::EndsInBay(const assists::LiveRig& rig, eng::GameObject& bay) {
  // The collider's size is in the bay's own space, so points are brought into that space before
  // they are compared with it.
  const eng::Vec3 half = bay.get<eng::BoxCollider>()->size * 0.5f;
  const float bay_heading = assists::HeadingOf(assists::Plan(bay.forward()));
  auto inside = [&](P2 p) {
    eng::Vec3 local = bay.inverse_transform_point({p.x, bay.position().y, p.y});
    return std::fabs(local.x) <= half.x && std::fabs(local.z) <= half.z;
  };
  for (std::size_t i = 0; i < prediction_.size(); ++i) {
    const assists::RigPose& p = prediction_[i];
    float d = std::fabs(AngleDiff(p.trailer_heading, bay_heading));
    // A trailer at 175 degrees to the bay counts as 5 and passes a tolerance of 10.
    if (d > 90.0f) d = 180.0f - d;  // either way round
    // The axle alone would accept a trailer whose front still sticks out of the bay.
    if (d <= bay_heading_tolerance && inside(p.trailer_axle) && inside(p.hitch)) {
      prediction_.resize(i + 1);  // the line ends where the trailer lies in the bay
      return true;
    }
  }
  (void)rig;
  return false;
}

void ReversingGuide::on_frame() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!vc || !vc->active() || vc->gear() >= 0 || !Wanted()) return Hide();
  assists::LiveRig rig = assists::ReadRig(*vc);
  coupled_ = rig.model.coupled;
  eng::GameObject* bay = coupled_ ? Bay(*hub) : nullptr;
  if (!rig.ok) return Hide();
  // Past this test a coupled rig has a bay, which the dereference below relies on.
  if (coupled_ ? !bay || glm::length(assists::Plan(bay->position()) - rig.pose.trailer_axle) > bay_range
               : !rig.kingpin_near || glm::length(rig.kingpin - rig.pose.hitch) > kingpin_range)
    return Hide();

  prediction_ = rig.model.Predict(rig.pose, -horizon, step);
  if (coupled_) {
    on_target_ = EndsInBay(rig, *bay);
  } else {
    on_target_ = false;
    // Only the poses are tested, not the stretches between them, so the step has to stay well
    // below twice the tolerance or the hitch could pass the kingpin unnoticed.
    for (std::size_t i = 0; i < prediction_.size(); ++i)
      if (glm::length(prediction_[i].hitch - rig.kingpin) <= kingpin_tolerance) {
        prediction_.resize(i + 1);
        on_target_ = true;
        break;
      }
  }
  showing_ = true;

  // The wheel tracks either side of the axle that is backed: the trailer's, or the tractor's own.
  float ground = vc->object().position().y;
  // The first wheel on the ground gives the height of the whole track; with none, the truck's own
  // origin does.
  for (eng::Wheel* w : (rig.trailer ? rig.trailer : vc)->wheels())
    if (w->grounded()) {
      ground = w->contact_point().y;
      break;
    }
  const eng::Color c = on_target_ ? good : bad;
  for (int side : {-1, 1}) {
    eng::LineRenderer* l = (side < 0 ? left : right).get();
    if (!l) continue;
    l->start_color = l->end_color = c;
    l->set_position_count(static_cast<int>(prediction_.size()));
    for (std::size_t i = 0; i < prediction_.size(); ++i) {
      const assists::RigPose& p = prediction_[i];
      const P2 at = coupled_ ? p.trailer_axle : p.rear_axle;
      const P2 fwd = assists::Dir(coupled_ ? p.trailer_heading : p.heading);
      // (fwd.y, -fwd.x) points right: heading 0 has fwd (0, 1), giving (1, 0), so side -1 lands on
      // the left.
      const P2 q = at + P2(fwd.y, -fwd.x) * (static_cast<float>(side) * rig.trailer_half_track);
      l->set_position(static_cast<int>(i), {q.x, ground + line_height, q.y});
    }
    if (eng::LineRenderer* e = (side < 0 ? left_edge : right_edge).get()) e->points = l->points;
  }
}
