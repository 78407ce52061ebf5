/*
 * Loads the default road network once and checks it as a whole: its size and kinds, its extents,
 * its anchors, the signalised junctions, and the clearance between roads, lots and buildings. Two
 * tests leave that shared network alone and parse small JSON texts instead, one to pin down the
 * error reports and one to stress the distance index. Many checks rest on distance_to_pavement,
 * which is 0 on a road and grows with the distance from its edge. Plan positions are 2D vectors
 * whose y is the world's z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <glm/geometric.hpp>

#include "world/road_network.h"

using namespace world;

namespace {

// The static is filled on the first call and shared by the tests that follow. If loading fails,
// the failure is recorded in the test that called first and an empty network is returned, so later
// tests fail on their own counts.
const RoadNetwork& network() {
  static const RoadNetwork net = [] {
    content::Status status;
    auto n = RoadNetwork::load(RoadNetwork::default_file(), &status);
    if (!n) ADD_FAILURE() << status.message();
    return n ? std::move(*n) : RoadNetwork{};
  }();
  return net;
}

}  // namespace

TEST(RoadNetwork, LoadsAConnectedCityHighwayIndustryAndPort) {
  const RoadNetwork& net = network();
  ASSERT_GT(net.nodes().size(), 200u);
  EXPECT_TRUE(net.connected());
  std::map<RoadKind, int> kinds;
  for (const auto& s : net.segments()) {
    // Indexing the map creates a missing kind with 0, so a kind that no segment has still reads as
    // 0 in the loop below and fails there.
    ++kinds[s.kind];
    EXPECT_GE(s.points.size(), 2u);
    EXPECT_GT(s.profile.width(), 5.0f) << s.id;
  }
  for (RoadKind k : {RoadKind::Highway, RoadKind::Ramp, RoadKind::Arterial, RoadKind::Street, RoadKind::Industrial,
                     RoadKind::Port, RoadKind::Driveway})
    EXPECT_GT(kinds[k], 0) << static_cast<int>(k);
  EXPECT_GE(kinds[RoadKind::Ramp], 16);
  std::map<std::string, int> districts;
  for (const auto& b : net.blocks()) ++districts[b.district];
  for (const char* d : {"city", "industrial", "port", "suburb"}) EXPECT_GT(districts[d], 0) << d;
  EXPECT_GT(net.buildings().size(), 1000u);
  int signalised = 0, turn_zones = 0;
  for (const auto& n : net.nodes()) {
    // The flags are added as 0 or 1, which makes both sums plain counts of nodes.
    signalised += n.signalised;
    turn_zones += n.turn_zone;
  }
  EXPECT_GT(signalised, 20);
  EXPECT_GT(turn_zones, signalised);
}

TEST(RoadNetwork, FillsTheMapExtents) {
  const RoadNetwork& net = network();
  const Extents& e = net.extents();
  // Exact comparison works because these halves have exact float values. The centre is the
  // midpoint: (-7792 + 28) / 2 = -3882 and (-3877.5 + 4299.5) / 2 = 211.
  EXPECT_EQ(e.min, glm::vec2(-7792.0f, -3877.5f));
  EXPECT_EQ(e.max, glm::vec2(28.0f, 4299.5f));
  EXPECT_EQ(e.centre, glm::vec2(-3882.0f, 211.0f));
  // Packed as min x, min z, max x, max z, so b.z is an x coordinate and b.w a z coordinate.
  const glm::vec4 b = net.paved_bounds();
  EXPECT_GE(b.x, e.min.x);
  EXPECT_GE(b.y, e.min.y);
  EXPECT_LE(b.z, e.max.x);
  EXPECT_LE(b.w, e.max.y);
  // The map is 7820 m wide and 8177 m deep, so the paving has to span more than 7429 m and 7768 m.
  EXPECT_GT((b.z - b.x) / (e.max.x - e.min.x), 0.95f);
  EXPECT_GT((b.w - b.y) / (e.max.y - e.min.y), 0.95f);
  // No empty quarter: every point of a 250 m grid is within 450 m of a road.
  float worst = 0.0f;
  // Sampling starts half a step inside the edge, so each point stands for the middle of its 250 m
  // cell.
  for (float x = e.min.x + 125; x < e.max.x; x += 250)
    for (float z = e.min.y + 125; z < e.max.y; z += 250) worst = std::max(worst, net.distance_to_pavement({x, z}));
  EXPECT_LT(worst, 450.0f);
}

TEST(RoadNetwork, AnchorsLieOnOrBesideRoadsAndSpotsInTheirLots) {
  const RoadNetwork& net = network();
  struct Need {
    AnchorKind kind;
    std::size_t at_least;
  } needs[] = {{AnchorKind::TruckStart, 18},  {AnchorKind::TrailerSpot, 18},   {AnchorKind::DropParking, 18},
               {AnchorKind::FuelStation, 3},  {AnchorKind::ServiceStation, 1}, {AnchorKind::TollPlaza, 2},
               {AnchorKind::JobSpot, 8},      {AnchorKind::Destination, 8}};
  for (const auto& n : needs) EXPECT_GE(net.anchors_of(n.kind).size(), n.at_least) << static_cast<int>(n.kind);
  // The names carry a two-digit level counted from zero, truck_start_00 to truck_start_17, and
  // every level needs all three anchors.
  for (int level = 0; level < 18; ++level) {
    char name[32];
    for (const char* prefix : {"truck_start_", "trailer_spot_", "drop_parking_"}) {
      std::snprintf(name, sizeof name, "%s%02d", prefix, level);
      EXPECT_NE(net.anchor(name), nullptr) << name;
    }
  }
  for (const auto& a : net.anchors()) {
    EXPECT_TRUE(net.on_pavement(a.position, 0.0f)) << a.name << " is " << net.distance_to_pavement({a.position.x, a.position.z}) << " m off";
    // Headings must already be wrapped into the range from 0 up to but not including 360.
    EXPECT_GE(a.heading, 0.0f) << a.name;
    EXPECT_LT(a.heading, 360.0f) << a.name;
    // An anchor may stand outside any lot, which an empty name says. The kinds listed next must
    // have one, and the ASSERT stops before a null lot is used.
    const Lot* lot = a.lot.empty() ? nullptr : net.lot(a.lot);
    if (a.kind == AnchorKind::TrailerSpot || a.kind == AnchorKind::DropParking || a.kind == AnchorKind::JobSpot) {
      ASSERT_NE(lot, nullptr) << a.name;
      EXPECT_TRUE(lot->contains({a.position.x, a.position.z})) << a.name;
    }
    if (a.kind == AnchorKind::DropParking || a.kind == AnchorKind::ServiceStation) {
      ASSERT_FALSE(a.spots.empty()) << a.name;
      for (const Spot& s : a.spots) {
        // f points along the bay and r across it, so size.y is the length and size.x the width.
        // For a 5 by 20 bay with f = (0, 1), r is (1, 0) and the two opposite corners tested are c
        // + (2.5, 10) and c - (2.5, 10).
        const glm::vec2 f = heading_direction(s.heading), r{f.y, -f.x}, c{s.position.x, s.position.z};
        for (glm::vec2 corner : {c + f * s.size.y * 0.5f + r * s.size.x * 0.5f, c - f * s.size.y * 0.5f - r * s.size.x * 0.5f})
          EXPECT_TRUE(lot->contains(corner)) << a.name;
      }
      // Spot 0 is straight ahead of the entrance: drive in and stop.
      const glm::vec2 to_spot = glm::vec2(a.spots[0].position.x, a.spots[0].position.z) - lot->entrance;
      // A dot product above 0.99 allows about 8 degrees between the way in from the entrance and
      // the bay's own heading.
      EXPECT_GT(glm::dot(glm::normalize(to_spot), heading_direction(a.spots[0].heading)), 0.99f) << a.name;
    }
  }
}

TEST(RoadNetwork, ApproachesGiveStopLinesFacingIntoTheJunction) {
  const RoadNetwork& net = network();
  int checked = 0;
  for (std::size_t i = 0; i < net.nodes().size(); ++i) {
    if (!net.nodes()[i].signalised) continue;
    // Approaches are asked for by node index, and each signalised junction must have exactly four.
    const auto approaches = net.approaches(static_cast<int>(i));
    ASSERT_EQ(approaches.size(), 4u);
    for (const auto& a : approaches) {
      const glm::vec2 stop{a.stop_line.x, a.stop_line.z};
      // The stop line lies on the circle of the junction's radius around the node, to within a
      // centimetre.
      EXPECT_NEAR(glm::distance(stop, net.nodes()[i].pos), net.junction_radius(static_cast<int>(i)), 0.01f);
      const glm::vec2 in = glm::normalize(net.nodes()[i].pos - stop);
      // Headings point the way traffic drives, from the stop line to the node, and 0.999 allows
      // about 2.6 degrees of error. A heading that pointed out of the junction would give about
      // -1.
      EXPECT_GT(glm::dot(in, heading_direction(a.heading)), 0.999f);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // An index that names no node gives an empty list.
  EXPECT_TRUE(net.approaches(-1).empty());
}

TEST(RoadNetwork, RefusesBrokenFilesNamingTheKeyAndTheReason) {
  // Both strings are pieces of an object without the outer braces, so each case adds its own
  // braces and commas and breaks just one thing around them.
  const std::string ext = R"("extents":{"min":[0,0],"max":[100,100]},"profiles":{"street":{"lanes":2,"lane_width":4}})";
  const std::string two = R"("nodes":[{"id":"a","pos":[0,0]},{"id":"b","pos":[9,0]}])";
  // The key is the path to the faulty value, such as nodes[1].id, and is empty when the text is
  // not JSON at all, as no key was reached. Only a part of the reason is compared, so its wording
  // can change around that part.
  struct Case {
    const char* what;
    std::string json;
    const char* key;
    const char* mentions;
  } cases[] = {
      {"not JSON", "{nodes:", "", "JSON"},
      {"truncated", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,)", "", "JSON"},
      {"no extents", R"({"nodes":[{"id":"a","pos":[0,0]}]})", "extents", "missing"},
      {"empty extents", R"({"extents":{"min":[5,5],"max":[5,9]},"nodes":[{"id":"a","pos":[0,0]}]})", "extents", "empty"},
      {"no nodes", "{" + ext + R"(,"nodes":[]})", "nodes", "at least 1"},
      {"unknown node", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0]}],"segments":[{"id":"s","from":"a","to":"b","kind":"street"}]})", "segments[0].to", "unknown node b"},
      {"duplicate node", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0]},{"id":"a","pos":[1,0]}]})", "nodes[1].id", "duplicate"},
      {"unknown road kind", "{" + ext + "," + two + R"(,"segments":[{"id":"s","from":"a","to":"b","kind":"canal"}]})", "segments[0].kind", "canal"},
      {"position not a pair", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0]}]})", "nodes[0].pos", "2 numbers"},
      {"position far away", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,1e9]}]})", "nodes[0].pos[1]", "at most"},
      {"anchor in a missing lot", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0]}],"anchors":[{"name":"x","kind":"truck_start","pos":[0,0],"heading":0,"lot":"nope"}]})", "anchors[0].lot", "nope"},
      {"wrong type", "{" + ext + R"(,"nodes":[{"id":7,"pos":[0,0]}]})", "nodes[0].id", "text"},
      {"flag of the wrong type", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0],"signalised":"yes"}]})", "nodes[0].signalised", "true or false"},
      {"no lanes", R"({"extents":{"min":[0,0],"max":[100,100]},"profiles":{"street":{"lanes":0,"lane_width":4}},)" + two + "}", "profiles.street.lanes", "at least 1"},
      {"building without height", "{" + ext + "," + two + R"(,"buildings":[{"centre":[50,50],"size":[10,0,10]}]})", "buildings[0].size", "empty"},
      {"spot of negative size", "{" + ext + "," + two + R"(,"anchors":[{"name":"d","kind":"drop_parking","pos":[0,0],"heading":0,"spots":[{"pos":[0,0],"heading":0,"size":[-5,20]}]}]})", "anchors[0].spots[0].size[0]", "at least 0"},
      {"node outside the extents", "{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0]},{"id":"b","pos":[0,101]}]})", "nodes[1].pos", "outside the map"},
      {"road point outside the extents", "{" + ext + "," + two + R"(,"segments":[{"id":"s","from":"a","to":"b","kind":"street","points":[[5,5],[5,-5]]}]})",
       "segments[0].points[1]", "outside the map"},
      {"extents of a continent", R"({"extents":{"min":[0,0],"max":[90000,100]},)" + two + "}", "extents", "wider than 50 km"},
      {"huge spot list", "{" + ext + "," + two + R"(,"anchors":[{"name":"d","kind":"drop_parking","pos":[0,0],"heading":0,"spots":[)" + [] {
         std::string s;
         // Makes 300 spots, each valid by itself, so that only the limit of 256 can refuse the
         // list. The comma goes before each entry but the first, as JSON allows none at the end.
         for (int i = 0; i < 300; ++i) s += std::string(i ? "," : "") + R"({"pos":[0,0],"heading":0,"size":[5,20]})";
         return s;
       }() + "]}]}", "anchors[0].spots", "at most 256"},
  };
  for (const auto& c : cases) {
    content::Status status;
    EXPECT_FALSE(RoadNetwork::parse(c.json, &status, "layout.json").has_value()) << c.what;
    EXPECT_FALSE(status.ok) << c.what;
    // The third argument of parse serves as the file name in the report, as no file is read here.
    EXPECT_EQ(status.file, "layout.json") << c.what;
    EXPECT_EQ(status.key, c.key) << c.what << ": " << status.message();
    EXPECT_NE(status.reason.find(c.mentions), std::string::npos) << c.what << ": " << status.message();
  }
  content::Status status;
  EXPECT_FALSE(RoadNetwork::load("/nonexistent/road_network.json", &status).has_value());
  EXPECT_EQ(status.message(), "/nonexistent/road_network.json: cannot be read");
  // The status still holds the error of the load above, so this also shows that a successful parse
  // resets it. The segment lists no points and becomes the straight line between its nodes, 50 m
  // long. Node a lies right on the corner of the extents, which is allowed.
  const auto ok = RoadNetwork::parse("{" + ext + R"(,"nodes":[{"id":"a","pos":[0,0]},{"id":"b","pos":[50,0]}],"segments":[{"id":"s","from":"a","to":"b","kind":"street"}]})", &status);
  ASSERT_TRUE(ok.has_value()) << status.message();
  EXPECT_TRUE(status.ok);
  EXPECT_TRUE(ok->connected());
  EXPECT_FLOAT_EQ(ok->segments()[0].length, 50.0f);
}

// Every piece of this road crosses the whole map: a fine grid would hold
// billions of entries, so the index takes coarser cells and stays exact.
TEST(RoadNetwork, RoadsCrossingTheWholeMapKeepTheIndexSmallAndExact) {
  std::string points;
  // Odd points lie at one end of the diagonal and even ones at the other, so each piece is about
  // 67.9 km long. The first point equals node a and the last, number 1999, equals node b.
  for (int i = 0; i < 2000; ++i) points += std::string(i ? "," : "") + (i % 2 ? "[49000,49000]" : "[1000,1000]");
  const std::string text = R"({"extents":{"min":[0,0],"max":[50000,50000]},"profiles":{"street":{"lanes":2,"lane_width":4}},)"
                           R"("nodes":[{"id":"a","pos":[1000,1000]},{"id":"b","pos":[49000,49000]}],)"
                           R"("segments":[{"id":"s","from":"a","to":"b","kind":"street","points":[)" + points + "]}]}";
  content::Status status;
  const auto net = RoadNetwork::parse(text, &status);
  ASSERT_TRUE(net.has_value()) << status.message();
  EXPECT_FLOAT_EQ(net->distance_to_pavement({25000, 25000}), 0.0f);
  // The point lies 100 m off the diagonal along z, which is 100 / sqrt(2) = 70.71 m at right
  // angles to it. Half of two 4 m lanes comes off, leaving 66.71 m to the edge of the paving.
  EXPECT_NEAR(net->distance_to_pavement({25000, 25100}), 100.0f / std::sqrt(2.0f) - 4.0f, 0.05f);
  // Far from the road the answer must still be a real distance: 39000 / sqrt(2) - 4 is about 27573
  // m.
  EXPECT_GT(net->distance_to_pavement({1000, 40000}), 20000.0f);
}

TEST(RoadNetwork, LotsAndBuildingsKeepClearOfTheRoads) {
  const RoadNetwork& net = network();
  for (const auto& b : net.buildings()) {
    // The building's footprint, shrunk a little, must not touch any pavement.
    const glm::vec2 h{b.size.x / 2 - 0.5f, b.size.z / 2 - 0.5f};
    for (glm::vec2 c : {b.centre, b.centre + h, b.centre - h, b.centre + glm::vec2(h.x, -h.y), b.centre + glm::vec2(-h.x, h.y)})
      ASSERT_GT(net.distance_to_pavement(c), 0.0f) << "building at " << b.centre.x << "," << b.centre.y;
  }
  for (const auto& lot : net.lots()) {
    for (const auto& s : net.segments()) {
      // Driveways lead into the lots, so they are the one kind allowed to overlap them.
      if (s.kind == RoadKind::Driveway) continue;
      for (std::size_t i = 1; i < s.points.size(); ++i) {
        const float len = glm::distance(s.points[i - 1], s.points[i]);
        for (float t = 0; t <= len; t += 5.0f) {
          // Two equal points give a length of 0. The loop then runs once with t = 0, and the test
          // on len avoids dividing by zero.
          const glm::vec2 p = glm::mix(s.points[i - 1], s.points[i], len > 0 ? t / len : 0.0f);
          ASSERT_FALSE(lot.contains(p, s.profile.width() / 2)) << lot.id << " on " << s.id;
        }
      }
    }
  }
}
