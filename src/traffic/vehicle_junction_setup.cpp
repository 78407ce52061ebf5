/*
 * Places randomly chosen parked trucks and rear parts at a junction's marked places, and works out
 * where such rigs fit beside a road network's junction. The component copies templates to the
 * places it was given and paints the trucks from the vehicle catalogue. The separate search walks
 * each road out of the junction, tests a strip on both sides against paving, map bounds and
 * buildings, and returns the strips that pass as positions with a heading.
 */
#include "traffic/vehicle_junction_setup.h"

#include <chrono>
#include <cmath>

#include "platform/device/random.h"
#include "platform/render/components.h"
#include "vehicle/vehicles.h"
#include "world/road_network.h"

void VehicleJunctionSetup::on_first_run() {
  // Its own draws, seeded from the clock's milliseconds: every visit to the junction looks a
  // little different, and the game's own sequence of draws is left alone.
  const auto since = world().device().utc_now().time_since_epoch();
  // The remainder leaves 1000 possible seeds, 0 to 999.
  eng::Random random(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000));
  const Vehicles* catalogue = Vehicles::instance.get();
  for (const eng::ObjectRef& place : front_part_position) {
    const eng::GameObject* at = place.get();
    if (!at || front_dummy_truck.empty()) continue;
    // The same index picks the template and its catalogue entry below, so both lists must keep the
    // same order.
    const int a = random.range(0, static_cast<int>(front_dummy_truck.size()));
    eng::GameObject* truck = world().instantiate(front_dummy_truck[static_cast<std::size_t>(a)], at->position(),
                                                 at->local_rotation(), &object());
    // Each truck gets a material of its own, so painting one leaves the others alone.
    auto paint = eng::make_material({1, 1, 1, 1});
    paint->name = "Mobile/Diffuse";
    // The draw can exceed the paints a truck has; with 4 paints, a draw of 5 leaves the material
    // plain white.
    const int f = random.range(0, 7);
    if (catalogue && a < static_cast<int>(catalogue->vehicleInfos.size())) {
      const auto& paints = catalogue->vehicleInfos[static_cast<std::size_t>(a)].customizations;
      if (f < static_cast<int>(paints.size())) paint->texture = eng::find_sprite(paints[static_cast<std::size_t>(f)].texture);
    }
    // The renderer's first material is the paint (glass and trim keep theirs).
    if (eng::GameObject* body = truck->find_child("Body"))
      if (auto* r = body->get<eng::MeshRenderer>()) {
        if (r->materials.empty()) r->set_material(paint);
        else r->materials[0] = paint;
      }
  }
  for (const eng::ObjectRef& place : back_part_position) {
    const eng::GameObject* at = place.get();
    if (!at || back_dummy_part.empty()) continue;
    const int b = random.range(0, static_cast<int>(back_dummy_part.size()));
    world().instantiate(back_dummy_part[static_cast<std::size_t>(b)], at->position(), at->local_rotation(), &object());
  }
}

namespace traffic {

namespace {

using glm::vec2;

// Heading 0 gives (0, 1) and 90 gives (1, 0); the vector's y stands for world z.
vec2 Forward(float heading) { return {std::sin(glm::radians(heading)), std::cos(glm::radians(heading))}; }

bool InBuilding(const world::Building& b, vec2 p, float margin) {
  // Projecting the offset onto the building's own axes makes this a plain box test at any heading.
  // A size.x of 10 with margin 1 accepts up to 6 to either side.
  const vec2 f = Forward(b.heading), r(f.y, -f.x), d = p - b.centre;
  return std::abs(glm::dot(d, r)) < b.size.x * 0.5f + margin && std::abs(glm::dot(d, f)) < b.size.z * 0.5f + margin;
}

}  // namespace

std::vector<ParkedRigPlace> ParkedRigPlaces(const world::RoadNetwork& net, int node, int max_places) {
  std::vector<ParkedRigPlace> out;
  if (node < 0 || node >= static_cast<int>(net.nodes().size())) return out;
  const world::Node& n = net.nodes()[static_cast<std::size_t>(node)];
  const float radius = net.junction_radius(node);
  std::vector<const world::Building*> near;
  for (const world::Building& b : net.buildings())
    if (glm::distance(b.centre, n.pos) < 120.0f + std::max(b.size.x, b.size.z)) near.push_back(&b);
  const glm::vec4 bounds = net.paved_bounds();
  // 6.6 + 0.6 + 12 = 19.2, the 0.6 being the gap between truck and trailer.
  const float rig = kParkedTruckLength + 0.6f + kParkedTrailerLength;
  for (int si : n.segments) {
    if (static_cast<int>(out.size()) >= max_places) break;
    if (si < 0 || si >= static_cast<int>(net.segments().size())) continue;
    const world::Segment& seg = net.segments()[static_cast<std::size_t>(si)];
    if (seg.points.size() < 2 || seg.length < radius + rig + 30.0f) continue;
    // Out of the junction along the road's first piece.
    const bool from_here = seg.from == node;
    // Points may run toward or away from the junction; p0 is the end at this node and p1 the next
    // point outward.
    const vec2 p0 = from_here ? seg.points.front() : seg.points.back();
    const vec2 p1 = from_here ? seg.points[1] : seg.points[seg.points.size() - 2];
    if (glm::distance(p0, p1) < radius + rig + 12.0f) continue;  // bends too soon for a straight row
    // The length check above also rules out coinciding points, which could not be normalized.
    const vec2 out_dir = glm::normalize(p1 - p0), right(out_dir.y, -out_dir.x);
    // A road 8 wide with a sidewalk of 2 gives 4 + 2 + 2.5 + 1.3 = 9.8 from the road's line to the
    // rig's.
    const float aside = seg.profile.width() * 0.5f + seg.profile.sidewalk + 2.5f + kParkedRigWidth * 0.5f;
    for (float side : {1.0f, -1.0f}) {
      if (static_cast<int>(out.size()) >= max_places) break;
      const vec2 line = p0 + right * (aside * side);
      const float start = radius + 8.0f;  // the cab's front this far from the junction's middle
      bool clear = true;
      // Samples the strip every 1.5 along its length, from 1 before the cab to at most 1 past the
      // trailer, at the middle and 1.8 to each side. One bad sample rejects this side.
      for (float s = start - 1.0f; s <= start + rig + 1.0f && clear; s += 1.5f)
        for (float w : {-0.5f, 0.0f, 0.5f}) {
          const vec2 q = line + out_dir * s + right * (w * (kParkedRigWidth + 1.0f));
          if (q.x < bounds.x || q.y < bounds.y || q.x > bounds.z || q.y > bounds.w || net.distance_to_pavement(q) < 1.0f) {
            clear = false;
            break;
          }
          for (const world::Building* b : near)
            if (InBuilding(*b, q, 1.0f)) {
              clear = false;
              break;
            }
          if (!clear) break;
        }
      if (!clear) continue;
      ParkedRigPlace place;
      // With a junction radius of 10, start is 18, the truck's middle lies 21.3 out and the
      // trailer's 31.2.
      place.front = line + out_dir * (start + kParkedTruckLength * 0.5f);
      place.back = line + out_dir * (start + kParkedTruckLength + 0.6f + kParkedTrailerLength * 0.5f);
      const vec2 face = -out_dir;
      // Inverse of Forward: a road leaving along +x gives a face of (-1, 0) and a heading of -90.
      place.heading = glm::degrees(std::atan2(face.x, face.y));
      out.push_back(place);
    }
  }
  return out;
}

}  // namespace traffic
