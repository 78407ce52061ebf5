// The parked rigs that dress the junctions: where they stand on the real world, and what the
// junction makes of its places.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <glm/geometric.hpp>

#include "platform/render/components.h"
#include "platform/render/texture.h"
#include "traffic/vehicle_junction_setup.h"
#include "vehicle/vehicles.h"
#include "world/road_network.h"

namespace {

// Loads the real world once, in a function-local static, and shares it with later callers. If
// loading fails, the test is marked failed and an empty network comes back, so the junction loop
// runs zero times and the minimum counts at its end fail too, without a crash on missing data.
const world::RoadNetwork& Network() {
  static const world::RoadNetwork net = [] {
    content::Status status;
    auto n = world::RoadNetwork::load(world::RoadNetwork::default_file(), &status);
    if (!n) ADD_FAILURE() << status.message();
    return n ? std::move(*n) : world::RoadNetwork{};
  }();
  return net;
}

// Headings are degrees clockwise from map north: 0 gives (0, 1), 90 gives (1, 0), which is east.
glm::vec2 Forward(float heading) { return {std::sin(glm::radians(heading)), std::cos(glm::radians(heading))}; }

// Works in the building's own axes: r is f turned a quarter clockwise, so at heading 0 it is (1,
// 0). The offset from the centre is compared with half of size.x across and half of size.z along.
// The comparison is strict, so a point exactly on a wall counts as outside.
bool InBuilding(const world::Building& b, glm::vec2 p) {
  const glm::vec2 f = Forward(b.heading), r(f.y, -f.x), d = p - b.centre;
  return std::abs(glm::dot(d, r)) < b.size.x * 0.5f && std::abs(glm::dot(d, f)) < b.size.z * 0.5f;
}

TEST(ParkedRigs, StandOffTheRoadsAndPavementsClearOfBuildingsCabTowardsTheirJunction) {
  const world::RoadNetwork& net = Network();
  int junctions = 0, rigs = 0;
  for (std::size_t i = 0; i < net.nodes().size(); ++i) {
    const world::Node& n = net.nodes()[i];
    if (n.kind != world::NodeKind::Junction) continue;
    const auto places = traffic::ParkedRigPlaces(net, static_cast<int>(i));
    ASSERT_LE(places.size(), 2u);
    if (!places.empty()) ++junctions;
    for (const traffic::ParkedRigPlace& p : places) {
      ++rigs;
      const glm::vec2 f = Forward(p.heading), r(f.y, -f.x);
      // The cab faces the junction, the trailer behind it in line, both near the junction.
      EXPECT_GT(glm::dot(f, glm::normalize(n.pos - p.front)), 0.5f) << n.id;
      // Both points are the centres of their parts, so their distance along the heading is half of
      // each length plus the 0.6 m gap between truck and trailer.
      EXPECT_NEAR(glm::dot(p.front - p.back, f), (traffic::kParkedTruckLength + traffic::kParkedTrailerLength) * 0.5f + 0.6f, 0.01f);
      EXPECT_LT(glm::distance(p.front, n.pos), 70.0f) << n.id;
      // Every corner and the middle of both parts: off the paved world and out of the buildings.
      struct Part { glm::vec2 c; float len; };
      // Samples a three by three grid on each part, 18 points per rig: a runs along the length and
      // s across the width, so -0.5 and 0.5 land on the edges.
      for (const Part& part : {Part{p.front, traffic::kParkedTruckLength}, Part{p.back, traffic::kParkedTrailerLength}})
        for (float a : {-0.5f, 0.0f, 0.5f})
          for (float s : {-0.5f, 0.0f, 0.5f}) {
            const glm::vec2 q = part.c + f * (a * part.len) + r * (s * traffic::kParkedRigWidth);
            EXPECT_GT(net.distance_to_pavement(q), 0.5f) << n.id << " at " << q.x << ", " << q.y;
            for (const world::Building& b : net.buildings()) EXPECT_FALSE(InBuilding(b, q)) << n.id;
          }
    }
  }
  // Enough of the world's junctions are dressed that a drive passes some.
  EXPECT_GE(junctions, 10);
  // With at most two rigs at a junction, 15 rigs already take eight junctions. The separate
  // minimum of ten keeps the rigs spread out.
  EXPECT_GE(rigs, 15);
}

TEST(ParkedRigs, AJunctionMakesAPaintedTruckAndARearPartAtEachPlace) {
  eng::World world;
  eng::GameObject* cat = world.create("Vehicles");
  auto* vehicles = cat->add<Vehicles>();
  // Two catalogue trucks with eight paints each. The names carry both indices, so "Parked paint
  // 1-3" is paint 3 of truck 1 and can be looked up again below.
  for (int v = 0; v < 2; ++v) {
    VehicleInfo info;
    for (int t = 0; t < 8; ++t) {
      const std::string name = "Parked paint " + std::to_string(v) + "-" + std::to_string(t);
      eng::register_sprite(name, eng::textures::solid({0.1f * static_cast<float>(t), 0.5f, 0.2f * static_cast<float>(v), 1}));
      info.customizations.push_back({name, 0});
    }
    vehicles->vehicleInfos.push_back(info);
  }
  // Builds a body with a red and a blue material. The second must still be blue at the end, which
  // shows that paint goes to the first slot alone.
  auto body = [](eng::GameObject& root) {
    eng::GameObject* b = root.world().create("Body", &root);
    b->add<eng::MeshRenderer>()->materials = {eng::make_material({1, 0, 0, 1}), eng::make_material({0, 0, 1, 1})};
  };
  eng::GameObject* junction = world.create("Junction");
  auto* setup = junction->add<VehicleJunctionSetup>();
  // The order matters: FrontA is expected to wear the paints of catalogue entry 0 and FrontB those
  // of entry 1.
  setup->front_dummy_truck = {{"FrontA", body}, {"FrontB", body}};
  setup->back_dummy_part = {{"RearA", [](eng::GameObject&) {}}};
  const eng::Vec3 at[] = {{10, 0, 5}, {-20, 0, 40}, {3, 0, -7}};
  // Three places, turned 0, 90 and 180 degrees, each with its rear marker 9 m towards negative z.
  // The turn differs per place, so a rig put at the wrong marker shows up in its angle as well.
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* f = world.create("Front", junction);
    f->set_position(at[i]);
    f->set_euler({0, 90.0f * static_cast<float>(i), 0});
    setup->front_part_position.push_back(f->ref());
    eng::GameObject* b = world.create("Back", junction);
    b->set_position(at[i] + eng::Vec3(0, 0, -9));
    setup->back_part_position.push_back(b->ref());
  }
  world.frame();
  int fronts = 0, backs = 0;
  // The markers are children of the junction too, but their names match neither branch. The parts
  // are matched to places by order of appearance, so the counters double as indices into at.
  for (eng::GameObject* o : junction->children()) {
    const std::string& name = o->name();
    if (name == "FrontA" || name == "FrontB") {
      const int i = fronts++;
      EXPECT_LT(glm::distance(o->position(), at[i]), 1e-3f);
      EXPECT_NEAR(o->euler().y, 90.0f * static_cast<float>(i), 0.1f);
      // The paint: one of the first seven of that catalogue truck's, on the first material only.
      auto* r = o->find_child("Body")->get<eng::MeshRenderer>();
      ASSERT_EQ(r->materials.size(), 2u);
      const std::string v = name == "FrontA" ? "0" : "1";
      std::set<const eng::Texture*> allowed;
      // Stops at seven although eight paints are registered, so a truck wearing the last one
      // fails. Textures are compared by pointer, not by colour.
      for (int t = 0; t < 7; ++t) allowed.insert(eng::find_sprite("Parked paint " + v + "-" + std::to_string(t)).get());
      EXPECT_TRUE(allowed.count(r->materials[0]->texture.get())) << name;
      EXPECT_EQ(r->materials[1]->color.b, 1.0f);
    } else if (name == "RearA") {
      EXPECT_LT(glm::distance(o->position(), at[backs++] + eng::Vec3(0, 0, -9)), 1e-3f);
    }
  }
  EXPECT_EQ(fronts, 3);
  EXPECT_EQ(backs, 3);
  // The instance is static while this world is local to the test, so it is cleared before the
  // world goes.
  Vehicles::instance = nullptr;
}

}  // namespace
