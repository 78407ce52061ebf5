/*
 * Reads a road map from JSON and answers questions about its shape. load and parse both lead to
 * from_document, which checks the sections in order of dependence: extents before positions,
 * profiles and nodes before segments, lots before anchors. Problems are recorded on the document,
 * and a network is returned only if there are none. Its last step, build_paved_index, sorts roads,
 * nodes and lots into a grid that distance_to_pavement searches. Records refer to each other by
 * index, and plan vectors hold the world's z in their y.
 */
#include "world/road_network.h"

#include "content/json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

namespace world {

// Heading 0 points along +z and 90 along +x, which is why sine goes to x and cosine to the plan's
// y.
glm::vec2 heading_direction(float heading_degrees) {
  const float h = glm::radians(heading_degrees);
  return {std::sin(h), std::cos(h)};
}

// The inverse of heading_direction, so atan2 takes x first. It gives -180 to 180, and the negative
// half is moved up by a turn: (-1, 0) gives -90, returned as 270.
float heading_of(glm::vec2 d) {
  float h = glm::degrees(std::atan2(d.x, d.y));
  return h < 0 ? h + 360.0f : h;
}

// Measures the offset from the centre along the lot's own axes: size.x lies across the heading and
// size.y along it. For a 20 by 40 lot at the origin with heading 90, the point (15, 0) is 15 along
// and 0 across, so inside. The margin widens the lot on all four sides, and a negative one shrinks
// it.
bool Lot::contains(glm::vec2 p, float margin) const {
  const glm::vec2 fwd = heading_direction(heading);
  const glm::vec2 right{fwd.y, -fwd.x};
  const glm::vec2 d = p - centre;
  return std::abs(glm::dot(d, right)) <= size.x / 2 + margin && std::abs(glm::dot(d, fwd)) <= size.y / 2 + margin;
}

namespace {

using content::Value;

constexpr double kMaxCoord = 100'000.0;  // metres from the origin
constexpr double kMaxHeading = 3600.0;   // degrees, ten turns either way
constexpr double kMaxSize = 10'000.0;    // metres
// What the game holds comfortably: about four times the shipped world's extents (7.8 km by
// 8.2 km), and counts and triangles to match; a network beyond them is refused before any
// geometry or collider is made from it.
constexpr float kMaxSpan = 32'768.0f;    // metres across the map
constexpr std::size_t kMaxPoints = 262'144;  // centre-line points of all roads together
constexpr std::size_t kMaxNodes = 8'192, kMaxSegments = 16'384, kMaxLots = 2'048, kMaxBlocks = 8'192;
constexpr std::size_t kMaxBuildings = 100'000;
constexpr double kMaxPieceSize = 2'048.0;  // metres: a lot's or a building's side
constexpr std::size_t kMaxColliderTriangles = 8'000'000;  // estimated, see estimated_collider_triangles

glm::vec2 vec2(const Value& v, std::string_view key) {
  const auto p = v.numbers<2>(key, -kMaxCoord, kMaxCoord);
  return {p[0], p[1]};
}

// A plan position of the map: inside its extents.
glm::vec2 inside(const Value& v, std::string_view key, const Extents& e) {
  const glm::vec2 p = vec2(v, key);
  // The extents are tested only if the value has not failed already, so an unreadable position is
  // not reported a second time as lying outside.
  if (!v.failed() && (p.x < e.min.x || p.y < e.min.y || p.x > e.max.x || p.y > e.max.y))
    v.fail("lies outside the map's extents", key);
  return p;
}

template <class E>
E kind_of(const Value& v, std::string_view key, const std::map<std::string, E, std::less<>>& table, E fallback) {
  // The fallback only lets reading go on. An unknown name is recorded as a failure, so
  // from_document refuses the network and the substitute never reaches a caller.
  const Value k = v.get(key);
  const std::string name = k.as_text(64);
  if (k.failed()) return fallback;
  auto it = table.find(name);
  if (it != table.end()) return it->second;
  k.fail("unknown kind '" + name + "'");
  return fallback;
}

// These are the spellings used in the file. For roads the same word is also the key into the
// file's shared profiles, so a renamed kind must change in both places.
const std::map<std::string, RoadKind, std::less<>> kRoadKinds = {
    {"highway", RoadKind::Highway}, {"ramp", RoadKind::Ramp}, {"arterial", RoadKind::Arterial},
    {"street", RoadKind::Street}, {"industrial", RoadKind::Industrial}, {"port", RoadKind::Port},
    {"driveway", RoadKind::Driveway}};
const std::map<std::string, NodeKind, std::less<>> kNodeKinds = {
    {"junction", NodeKind::Junction}, {"merge", NodeKind::Merge}, {"interchange", NodeKind::Interchange},
    {"entrance", NodeKind::Entrance}, {"end", NodeKind::End}};
const std::map<std::string, LotKind, std::less<>> kLotKinds = {
    {"yard", LotKind::Yard}, {"parking", LotKind::Parking}, {"fuel", LotKind::Fuel},
    {"service", LotKind::Service}, {"job", LotKind::Job}};
const std::map<std::string, AnchorKind, std::less<>> kAnchorKinds = {
    {"truck_start", AnchorKind::TruckStart}, {"trailer_spot", AnchorKind::TrailerSpot},
    {"drop_parking", AnchorKind::DropParking}, {"fuel_station", AnchorKind::FuelStation},
    {"service_station", AnchorKind::ServiceStation}, {"toll_plaza", AnchorKind::TollPlaza},
    {"job_spot", AnchorKind::JobSpot}, {"destination", AnchorKind::Destination}};

// Lane count and lane width have no default here, while the median, sidewalk and kerb height may
// be left out. Something that is not an object returns the struct's defaults.
RoadProfile profile_of(const Value& j) {
  RoadProfile p;
  if (!j.as_object()) return p;
  p.lanes = j.integer("lanes", 1, 12);
  p.lane_width = j.number("lane_width", 0.5, 20.0);
  p.median = j.number_or("median", 0.0f, 0.0, 100.0);
  p.sidewalk = j.number_or("sidewalk", 0.0f, 0.0, 50.0);
  p.kerb_height = j.number_or("kerb_height", 0.15f, 0.0, 2.0);
  return p;
}

}  // namespace

std::filesystem::path RoadNetwork::default_file() {
  // Another content folder (a modded world, a test layout) takes precedence.
  return std::filesystem::path(content::Dir()) / "world" / "road_network.json";
}

std::optional<RoadNetwork> RoadNetwork::load(const std::filesystem::path& file, content::Status* status) {
  return from_document(content::Document::read(file), status);
}

std::optional<RoadNetwork> RoadNetwork::parse(std::string_view text, content::Status* status, const std::string& file) {
  return from_document(content::Document::parse(text, file), status);
}

// A failed check does not end the reading at once in most sections, so one pass can report on
// several of them. The status is filled in on success and on failure alike.
std::optional<RoadNetwork> RoadNetwork::from_document(const content::Document& doc, content::Status* status) {
  RoadNetwork net;
  const Value root = doc.root();
  const Value ext = root.get("extents");
  if (ext.as_object()) {
    net.extents_.min = vec2(ext, "min");
    net.extents_.max = vec2(ext, "max");
    // A file may place the centre elsewhere; otherwise it is the midpoint of the two corners.
    net.extents_.centre = ext.find("centre").present() ? vec2(ext, "centre") : (net.extents_.min + net.extents_.max) * 0.5f;
    const glm::vec2 span = net.extents_.max - net.extents_.min;
    // Written as a negated "greater than", so a span that is not a number counts as empty too.
    if (!ext.failed() && !(span.x > 0 && span.y > 0)) ext.fail("are empty");
    if (!ext.failed() && (span.x > kMaxSpan || span.y > kMaxSpan))
      ext.fail("are wider than " + std::to_string(static_cast<int>(kMaxSpan / 1000)) + " km");
  }

  std::unordered_map<std::string, RoadProfile> profiles;
  const Value prof = root.find("profiles");
  for (const std::string& name : prof.members(64)) profiles[name] = profile_of(prof.get(name));

  std::unordered_map<std::string, int> node_ids;
  const Value nodes = root.get("nodes");
  for (std::size_t i = 0, n = nodes.elements(1, kMaxNodes); i < n; ++i) {
    const Value v = nodes[i];
    Node node;
    node.id = v.text("id", 64);
    node.pos = inside(v, "pos", net.extents_);
    node.kind = v.find("kind").present() ? kind_of(v, "kind", kNodeKinds, NodeKind::Junction) : NodeKind::Junction;
    node.signalised = v.flag_or("signalised", false);
    // The index is the list's size before the node is added, so this must come ahead of the
    // push_back. Segments find their ends through this map.
    node.turn_zone = v.flag_or("turn_zone", false);
    if (!v.failed() && !node_ids.emplace(node.id, static_cast<int>(net.nodes_.size())).second)
      v.fail("duplicate id " + node.id, "id");
    net.nodes_.push_back(std::move(node));
  }

  // Counts the points listed in the file over all segments, without the two end nodes that are
  // added to each road.
  std::size_t total_points = 0;
  const Value segments = root.find("segments");
  for (std::size_t i = 0, n = segments.elements(0, kMaxSegments); i < n; ++i) {
    const Value v = segments[i];
    Segment seg;
    seg.id = v.text("id", 64);
    seg.name = v.text_or("name", {}, 200);
    const std::string kind = v.text("kind", 64);
    seg.kind = kind_of(v, "kind", kRoadKinds, RoadKind::Street);
    auto pit = profiles.find(kind);
    // A profile given on the segment wins over the shared one for its kind; a road with neither is
    // an error.
    if (v.find("profile").present()) seg.profile = profile_of(v.get("profile"));
    else if (pit != profiles.end()) seg.profile = pit->second;
    else v.fail("no profile for kind " + kind, "kind");
    const std::string from_id = v.text("from", 64), to_id = v.text("to", 64);
    // Leaves the loop before the lookups, since a missing id would otherwise be reported again as
    // an unknown node.
    if (v.failed()) break;
    auto from = node_ids.find(from_id), to = node_ids.find(to_id);
    if (from == node_ids.end() || to == node_ids.end()) {
      v.fail("unknown node " + (from == node_ids.end() ? from_id : to_id), from == node_ids.end() ? "from" : "to");
      break;
    }
    // Both approaches and connected tell a road's two ends apart by comparing node indices, which
    // needs them to differ. A loop would also put the road on its node's list twice.
    if (from->second == to->second) {
      v.fail("starts and ends at the same node", "to");
      break;
    }
    seg.from = from->second;
    seg.to = to->second;
    // The file lists only the bends between the nodes; the node positions are added as first and
    // last point. So a road has at least two points, and approaches can read the second or the
    // last but one without a check.
    seg.points.push_back(net.nodes_[static_cast<std::size_t>(seg.from)].pos);
    const Value points = v.find("points");
    const std::size_t m = points.elements(0, 10'000);
    // Tested before the points are read, so a list over the total is refused without being stored.
    if ((total_points += m) > kMaxPoints) {
      points.fail("more than " + std::to_string(kMaxPoints) + " points on all roads together");
      break;
    }
    for (std::size_t k = 0; k < m; ++k) {
      const auto p = points[k].as_numbers<2>(-kMaxCoord, kMaxCoord);
      seg.points.emplace_back(p[0], p[1]);
      const glm::vec2& q = seg.points.back();
      const Extents& e = net.extents_;
      if (!v.failed() && (q.x < e.min.x || q.y < e.min.y || q.x > e.max.x || q.y > e.max.y))
        points[k].fail("lies outside the map's extents");
    }
    seg.points.push_back(net.nodes_[static_cast<std::size_t>(seg.to)].pos);
    // The length follows the bends: points (0, 0), (30, 0) and (30, 40) give 30 + 40 = 70, not the
    // 50 of the straight line.
    for (std::size_t k = 1; k < seg.points.size(); ++k) seg.length += glm::distance(seg.points[k - 1], seg.points[k]);
    // Comes before the length test because points that could not be read give a length that means
    // nothing.
    if (v.failed()) break;
    if (seg.length < 0.5f) {
      v.fail("shorter than half a metre");
      break;
    }
    // The position the segment is about to take, entered at both end nodes so that a junction can
    // find its roads. It stays valid because segments are only appended here.
    const int index = static_cast<int>(net.segments_.size());
    net.nodes_[static_cast<std::size_t>(seg.from)].segments.push_back(index);
    net.nodes_[static_cast<std::size_t>(seg.to)].segments.push_back(index);
    net.segments_.push_back(std::move(seg));
  }

  const Value lots = root.find("lots");
  for (std::size_t i = 0, n = lots.elements(0, kMaxLots); i < n; ++i) {
    const Value v = lots[i];
    Lot lot;
    lot.id = v.text("id", 64);
    lot.kind = kind_of(v, "kind", kLotKinds, LotKind::Parking);
    lot.centre = inside(v, "centre", net.extents_);
    const auto size = v.numbers<2>("size", 0.0, kMaxPieceSize);
    lot.size = {size[0], size[1]};
    lot.heading = v.number("heading", -kMaxHeading, kMaxHeading);
    lot.entrance = vec2(v, "entrance");
    if (!v.failed() && (lot.size.x <= 0 || lot.size.y <= 0)) v.fail("empty size", "size");
    net.lots_.push_back(std::move(lot));
  }

  std::unordered_map<std::string, int> block_ids;
  const Value blocks = root.find("blocks");
  for (std::size_t i = 0, n = blocks.elements(0, kMaxBlocks); i < n; ++i) {
    const Value v = blocks[i];
    Block block;
    block.id = v.text("id", 64);
    block.district = v.text("district", 32);
    block.min = vec2(v, "min");
    block.max = vec2(v, "max");
    block_ids.emplace(block.id, static_cast<int>(net.blocks_.size()));
    net.blocks_.push_back(std::move(block));
  }
  const Value buildings = root.find("buildings");
  for (std::size_t i = 0, n = buildings.elements(0, kMaxBuildings); i < n; ++i) {
    const Value v = buildings[i];
    Building bld;
    // The block is optional, and a building without one keeps the default index. A named block
    // must already have been read.
    if (v.find("block").present()) {
      const std::string id = v.text("block", 64);
      auto it = block_ids.find(id);
      if (it != block_ids.end()) bld.block = it->second;
      else v.fail("unknown block " + id, "block");
    }
    bld.centre = inside(v, "centre", net.extents_);
    const auto size = v.numbers<3>("size", 0.0, kMaxPieceSize);
    bld.size = {size[0], size[1], size[2]};
    if (!v.failed() && !(bld.size.x > 0 && bld.size.y > 0 && bld.size.z > 0)) v.fail("empty size", "size");
    bld.heading = v.number_or("heading", 0.0f, -kMaxHeading, kMaxHeading);
    net.buildings_.push_back(bld);
  }

  std::unordered_map<std::string, int> anchor_names;
  const Value anchors = root.find("anchors");
  for (std::size_t i = 0, n = anchors.elements(0, 10'000); i < n; ++i) {
    const Value v = anchors[i];
    Anchor anc;
    anc.name = v.text("name", 64);
    anc.kind = kind_of(v, "kind", kAnchorKinds, AnchorKind::TruckStart);
    const glm::vec2 p = inside(v, "pos", net.extents_);
    // Plan y becomes the world's z, and the height is set to 0.
    anc.position = {p.x, 0.0f, p.y};
    anc.heading = v.number("heading", -kMaxHeading, kMaxHeading);
    anc.lot = v.text_or("lot", {}, 64);
    anc.width = v.number_or("width", 0.0f, 0.0, 1000.0);
    const Value spots = v.find("spots");
    for (std::size_t k = 0, m = spots.elements(0, 256); k < m; ++k) {
      const Value sv = spots[k];
      Spot spot;
      const glm::vec2 sp = inside(sv, "pos", net.extents_);
      spot.position = {sp.x, 0.0f, sp.y};
      spot.heading = sv.number("heading", -kMaxHeading, kMaxHeading);
      const auto size = sv.numbers<2>("size", 0.0, kMaxSize);
      spot.size = {size[0], size[1]};
      anc.spots.push_back(spot);
    }
    // Skips the lookups below for an anchor that is already broken, and ends the loop.
    if (v.failed()) break;
    // Searches the lots read above, so that section has to come first. An empty name means that
    // the anchor belongs to no lot.
    if (!anc.lot.empty() && !net.lot(anc.lot)) v.fail("unknown lot " + anc.lot, "lot");
    else if (!anchor_names.emplace(anc.name, 0).second) v.fail("duplicate name " + anc.name, "name");
    net.anchors_.push_back(std::move(anc));
  }

  // Estimated only for a document that has passed so far, since failed values would give a useless
  // count. A failure recorded here is still seen by the status and the check that follow.
  if (doc.ok()) {
    const std::size_t triangles = net.estimated_collider_triangles();
    if (triangles > kMaxColliderTriangles)
      root.fail("would make about " + std::to_string(triangles) + " collider triangles, at most " +
                std::to_string(kMaxColliderTriangles));
  }
  if (status) *status = doc.status();
  if (!doc.ok()) return std::nullopt;
  // Needs the final nodes, segments and lots. Changing them afterwards would leave the index out
  // of step with the map.
  net.build_paved_index();
  return net;
}

std::size_t RoadNetwork::estimated_collider_triangles(float chunk_size) const {
  // Per road piece of at most 40 m: asphalt, kerbs, sidewalks and their walls, about twenty
  // triangles, up to four times that where an edge is cut short at a junction; per node a
  // 24-sided disc; lots two; buildings twelve; ground two per cell.
  double n = 0.0;
  // A 100 m road with 4 points counts as 3 pieces by length plus 4 by points, so 7 times 80 = 560
  // triangles.
  for (const auto& s : segments_) n += 80.0 * (std::ceil(s.length / 40.0) + double(s.points.size()));
  n += 24.0 * double(nodes_.size()) + 2.0 * double(lots_.size()) + 12.0 * double(buildings_.size());
  const glm::vec2 side = extents_.max - extents_.min;
  // Part cells count as whole ones: 1000 by 600 m with a chunk size of 256 is 4 by 3 cells, so 24
  // triangles.
  n += 2.0 * std::ceil(double(side.x) / chunk_size) * std::ceil(double(side.y) / chunk_size);
  // The sum is kept as a double because converting one too large for size_t is undefined. A huge
  // or non-numeric result becomes the largest size instead, which fails any limit below it.
  return n < 1e18 ? static_cast<std::size_t>(n) : std::numeric_limits<std::size_t>::max();
}

// Searches in file order and returns a pointer into this network's own list, so it is good only
// while the network and that list stay as they are. An unknown name gives null.
const Anchor* RoadNetwork::anchor(std::string_view name) const {
  for (const auto& a : anchors_)
    if (a.name == name) return &a;
  return nullptr;
}

// The pointers keep the file's order and have the same lifetime as the one from anchor. No match
// gives an empty list.
std::vector<const Anchor*> RoadNetwork::anchors_of(AnchorKind kind) const {
  std::vector<const Anchor*> out;
  for (const auto& a : anchors_)
    if (a.kind == kind) out.push_back(&a);
  return out;
}

int RoadNetwork::node_index(std::string_view id) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].id == id) return static_cast<int>(i);
  return -1;
}

const Lot* RoadNetwork::lot(std::string_view id) const {
  for (const auto& l : lots_)
    if (l.id == id) return &l;
  return nullptr;
}

// Half the widest road that meets here, plus 4 m where corners need room. With a widest road of 14
// m a bend gets 7 and a crossing of three roads gets 11. A merge gets the extra even with two
// roads or fewer, and an unknown node gives 0.
float RoadNetwork::junction_radius(int node) const {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return 0.0f;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  float widest = 0.0f;
  for (int s : n.segments) widest = std::max(widest, segments_[static_cast<std::size_t>(s)].profile.width());
  if (n.segments.size() <= 2 && n.kind != NodeKind::Merge) return widest / 2;  // a bend or an end: no corners to round
  return widest / 2 + 4.0f;
}

// Gives one entry for each road at the node, in the order of the node's segment list. The stop
// line lies on the line towards the road's nearest other point, at the junction's radius from the
// node.
std::vector<Approach> RoadNetwork::approaches(int node) const {
  std::vector<Approach> out;
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return out;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  const float r = junction_radius(node);
  for (int si : n.segments) {
    const Segment& s = segments_[static_cast<std::size_t>(si)];
    const bool starts_here = s.from == node;
    // Points run from `from` to `to`, so the neighbour of this node is the second point at the
    // start and the last but one at the end.
    const glm::vec2 next = starts_here ? s.points[1] : s.points[s.points.size() - 2];
    const glm::vec2 dir = glm::normalize(next - n.pos);
    Approach a;
    a.node = node;
    a.segment = si;
    const glm::vec2 p = n.pos + dir * r;
    a.stop_line = {p.x, 0.0f, p.y};
    // The direction is turned round because traffic drives towards the node. With the node at (0,
    // 0), the next point at (0, 50) and a radius of 11, the stop line is at z = 11 and the heading
    // is 180.
    a.heading = heading_of(-dir);
    a.road_width = s.profile.width();
    out.push_back(a);
  }
  return out;
}

// Returns min x, min z, max x and max z. The box starts inside out so that the first point sets
// all four sides; with no roads and no lots it stays that way, with min above max.
glm::vec4 RoadNetwork::paved_bounds() const {
  glm::vec4 b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
  auto grow = [&](glm::vec2 p, float r) {
    b.x = std::min(b.x, p.x - r);
    b.y = std::min(b.y, p.y - r);
    b.z = std::max(b.z, p.x + r);
    b.w = std::max(b.w, p.y + r);
  };
  // Sidewalks count here, unlike in the paved pieces, whose half width covers the road profile's
  // width alone.
  for (const auto& s : segments_)
    for (glm::vec2 p : s.points) grow(p, s.profile.width() / 2 + s.profile.sidewalk);
  // Half the diagonal covers the lot at any heading: a 30 by 40 lot reaches 25 m from its centre.
  for (const auto& l : lots_) grow(l.centre, glm::length(l.size) / 2);
  return b;
}

// Roads and discs give a negative value inside, because their half width or radius is subtracted
// from the distance to the middle. A lot gives 0 inside. distance_to_pavement evens this out at
// the end.
float RoadNetwork::distance_to(const PavedPiece& q, glm::vec2 p) const {
  switch (q.kind) {
    case PavedPiece::Road: {
      // The nearest point of the centre line, as a fraction held between its ends, which gives
      // each piece round ends. From (0, 0) to (10, 0), the point (15, 0) has 150 / 100 = 1.5, held
      // to 1, so it is 5 from the line. A piece without length is treated as a point.
      const float t = q.len2 > 0 ? std::clamp(glm::dot(p - q.a, q.ab) / q.len2, 0.0f, 1.0f) : 0.0f;
      return glm::distance(p, q.a + q.ab * t) - q.sub;
    }
    case PavedPiece::Disc:
      return glm::distance(p, q.a) - q.sub;
    case PavedPiece::Lot: {
      const glm::vec2 right{q.fwd.y, -q.fwd.x};
      const glm::vec2 d = p - q.a;
      // How far the point lies beyond each pair of sides, with 0 between them, so the length is
      // right beside an edge and off a corner alike.
      const glm::vec2 out{std::max(0.0f, std::abs(glm::dot(d, right)) - q.half.x),
                          std::max(0.0f, std::abs(glm::dot(d, q.fwd)) - q.half.y)};
      return glm::length(out);
    }
  }
  return std::numeric_limits<float>::max();
}

// Works in three passes: list the pieces with their boxes, pick a cell size, then store for each
// cell the pieces whose boxes touch it. The lists lie end to end in cell_pieces_, and cell_start_
// tells where each begins. paved_ and bounds must stay in the same order, since one index serves
// both.
void RoadNetwork::build_paved_index() {
  paved_.clear();
  std::vector<glm::vec4> bounds;  // min x, min z, max x, max z of each piece
  auto add = [&](const PavedPiece& q, glm::vec2 lo, glm::vec2 hi) {
    paved_.push_back(q);
    bounds.emplace_back(lo.x, lo.y, hi.x, hi.y);
  };
  for (const auto& s : segments_) {
    const float hw = s.profile.width() / 2;
    for (std::size_t i = 1; i < s.points.size(); ++i) {
      PavedPiece q;
      q.kind = PavedPiece::Road;
      q.a = s.points[i - 1];
      q.ab = s.points[i] - q.a;
      q.len2 = glm::dot(q.ab, q.ab);
      q.sub = hw;
      // Keeps the box from turning inside out should the half width be negative.
      const float r = std::max(hw, 0.0f);
      add(q, glm::min(s.points[i - 1], s.points[i]) - r, glm::max(s.points[i - 1], s.points[i]) + r);
    }
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    PavedPiece q;
    q.kind = PavedPiece::Disc;
    q.a = nodes_[i].pos;
    q.sub = junction_radius(static_cast<int>(i));
    const float r = std::max(q.sub, 0.0f);
    add(q, q.a - r, q.a + r);
  }
  for (const auto& l : lots_) {
    PavedPiece q;
    q.kind = PavedPiece::Lot;
    q.a = l.centre;
    q.fwd = heading_direction(l.heading);
    q.half = l.size / 2.0f;
    const glm::vec2 right{q.fwd.y, -q.fwd.x};
    // The half size of the upright box around the turned lot. For 20 by 40 at heading 90, the half
    // sizes 10 and 20 swap places and the reach is 20 in x and 10 in z.
    const glm::vec2 reach = glm::abs(right) * q.half.x + glm::abs(q.fwd) * q.half.y;
    add(q, q.a - reach, q.a + reach);
  }
  // A grid width of 0 marks that there is no grid, and distance_to_pavement tests for it. It must
  // therefore be reset before the early return below.
  grid_x_ = grid_z_ = 0;
  cell_start_.clear();
  cell_pieces_.clear();
  if (paved_.empty()) return;
  glm::vec2 lo = {bounds[0].x, bounds[0].y}, hi = {bounds[0].z, bounds[0].w};
  for (const auto& b : bounds) {
    lo = glm::min(lo, glm::vec2(b.x, b.y));
    hi = glm::max(hi, glm::vec2(b.z, b.w));
  }
  // Leaves a metre free on the low side, matched by the metre added to hi when the cells are
  // counted, so no piece ends exactly on the grid's edge.
  grid_min_ = lo - 1.0f;
  // Reads the grid's origin, cell size and cell counts as they are at the call, so these must be
  // set first. The clamps keep the result a valid cell range.
  auto cell_range = [&](const glm::vec4& b, int& x0, int& z0, int& x1, int& z1) {
    x0 = std::clamp(static_cast<int>(std::floor((b.x - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
    z0 = std::clamp(static_cast<int>(std::floor((b.y - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
    x1 = std::clamp(static_cast<int>(std::floor((b.z - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
    z1 = std::clamp(static_cast<int>(std::floor((b.w - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
  };
  // Long pieces crossing many cells would make the index grow with their
  // product: coarser cells until it fits (a single cell always does).
  constexpr std::size_t kMaxEntries = 16u << 20;
  // Counts the entries before storing any, and doubles the cell size until they fit. A piece that
  // covers 10 by 10 cells of 64 m takes 100 entries, but about 25 at 128 m.
  for (cell_size_ = 64.0f;; cell_size_ *= 2.0f) {
    grid_x_ = std::clamp(static_cast<int>(std::ceil((hi.x + 1.0f - grid_min_.x) / cell_size_)), 1, 4096);
    grid_z_ = std::clamp(static_cast<int>(std::ceil((hi.y + 1.0f - grid_min_.y) / cell_size_)), 1, 4096);
    std::size_t entries = 0;
    for (const auto& b : bounds) {
      int x0, z0, x1, z1;
      cell_range(b, x0, z0, x1, z1);
      entries += static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(z1 - z0 + 1);
    }
    if (entries <= kMaxEntries || (grid_x_ == 1 && grid_z_ == 1)) break;
  }
  const std::size_t cells = static_cast<std::size_t>(grid_x_) * static_cast<std::size_t>(grid_z_);
  std::vector<std::uint32_t> count(cells + 1, 0);
  for (const auto& b : bounds) {
    int x0, z0, x1, z1;
    cell_range(b, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++count[static_cast<std::size_t>(z * grid_x_ + x)];
  }
  // Running sums turn counts into starts: counts 2, 0, 3 give 0, 2, 2, 5, so the third cell owns
  // entries 2 to 4 and the second is empty. The extra last element lets a cell's end be read as
  // the next cell's start.
  cell_start_.assign(cells + 1, 0);
  for (std::size_t c = 0; c < cells; ++c) cell_start_[c + 1] = cell_start_[c] + count[c];
  cell_pieces_.resize(cell_start_[cells]);
  // A copy of the starts that moves on as entries are written, so cell_start_ stays intact. This
  // pass must visit the same cells as the counting pass, or a list would run into the next one.
  std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    int x0, z0, x1, z1;
    cell_range(bounds[i], x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) cell_pieces_[fill[static_cast<std::size_t>(z * grid_x_ + x)]++] = static_cast<std::uint32_t>(i);
  }
}

// Gives 0 on the pavement and the distance in metres off it. If nothing is paved the result is the
// largest float.
float RoadNetwork::distance_to_pavement(glm::vec2 p) const {
  float best = std::numeric_limits<float>::max();
  const glm::vec2 grid_max = grid_min_ + glm::vec2(static_cast<float>(grid_x_), static_cast<float>(grid_z_)) * cell_size_;
  // Without a grid, or for a point off it, all pieces are measured one by one. The negated test
  // also sends a coordinate that is not a number this way, since converting it to a cell index
  // below would be undefined.
  if (grid_x_ == 0 || !(p.x >= grid_min_.x && p.y >= grid_min_.y && p.x <= grid_max.x && p.y <= grid_max.y)) {
    for (const auto& q : paved_) best = std::min(best, distance_to(q, p));
    return std::max(best, 0.0f);
  }
  // Rings of cells around p's cell, nearest first. A piece not met yet lies wholly outside the
  // square searched so far, so it is at least as far as that square's edge; stop once the best
  // found is nearer than that (with a margin for rounding).
  const int cx = std::clamp(static_cast<int>(std::floor((p.x - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
  const int cz = std::clamp(static_cast<int>(std::floor((p.y - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
  // The last ring that can still touch the grid. In a grid 10 cells wide and 1 deep, a point in
  // column 3 needs rings up to 6 to reach column 9.
  const int last = std::max({cx, grid_x_ - 1 - cx, cz, grid_z_ - 1 - cz});
  // Cells beyond the grid are skipped, since a ring may stick out over its edge. A piece listed in
  // several cells is measured again, which does not change the minimum.
  auto visit = [&](int x, int z) {
    if (x < 0 || z < 0 || x >= grid_x_ || z >= grid_z_) return;
    const std::size_t c = static_cast<std::size_t>(z * grid_x_ + x);
    for (std::uint32_t i = cell_start_[c]; i < cell_start_[c + 1]; ++i)
      best = std::min(best, distance_to(paved_[cell_pieces_[i]], p));
  };
  for (int k = 0; k <= last; ++k) {
    if (k == 0) {
      visit(cx, cz);
    } else {
      // The two rows include the corners and the two columns below leave them out, so no cell of a
      // ring is visited twice: ring 1 has 6 + 2 = 8 cells, ring 2 has 10 + 6 = 16.
      for (int x = cx - k; x <= cx + k; ++x) {
        visit(x, cz - k);
        visit(x, cz + k);
      }
      for (int z = cz - k + 1; z <= cz + k - 1; ++z) {
        visit(cx - k, z);
        visit(cx + k, z);
      }
    }
    const float x0 = grid_min_.x + static_cast<float>(cx - k) * cell_size_;
    const float x1 = grid_min_.x + static_cast<float>(cx + k + 1) * cell_size_;
    const float z0 = grid_min_.y + static_cast<float>(cz - k) * cell_size_;
    const float z1 = grid_min_.y + static_cast<float>(cz + k + 1) * cell_size_;
    // Distance from the point to the nearest side of the searched square. In the middle of a 64 m
    // cell it is 32 after ring 0 and 96 after ring 1, so a best of 40 needs ring 1 and then ends
    // the search.
    const float reach = std::min({p.x - x0, x1 - p.x, p.y - z0, z1 - p.y});
    if (best < reach - 0.1f) break;
  }
  // Brings the negative distances found inside roads and discs up to 0.
  return std::max(best, 0.0f);
}

// Walks the roads from node 0, in either direction along each, and compares the nodes reached with
// the total. A network without nodes counts as not connected, which also keeps the start at node 0
// valid.
bool RoadNetwork::connected() const {
  if (nodes_.empty()) return false;
  std::vector<char> seen(nodes_.size(), 0);
  std::vector<int> stack{0};
  seen[0] = 1;
  std::size_t count = 1;
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    for (int si : nodes_[static_cast<std::size_t>(n)].segments) {
      const Segment& s = segments_[static_cast<std::size_t>(si)];
      const int other = s.from == n ? s.to : s.from;
      if (!seen[static_cast<std::size_t>(other)]) {
        // Marked when pushed rather than when popped, so a node that several roads lead to is
        // stacked and counted once.
        seen[static_cast<std::size_t>(other)] = 1;
        ++count;
        stack.push_back(other);
      }
    }
  }
  return count == nodes_.size();
}

}  // namespace world
