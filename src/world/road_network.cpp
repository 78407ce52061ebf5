#include "world/road_network.h"

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace world {

glm::vec2 heading_direction(float heading_degrees) {
  const float h = glm::radians(heading_degrees);
  return {std::sin(h), std::cos(h)};
}

float heading_of(glm::vec2 d) {
  float h = glm::degrees(std::atan2(d.x, d.y));
  return h < 0 ? h + 360.0f : h;
}

bool Lot::contains(glm::vec2 p, float margin) const {
  const glm::vec2 fwd = heading_direction(heading);
  const glm::vec2 right{fwd.y, -fwd.x};
  const glm::vec2 d = p - centre;
  return std::abs(glm::dot(d, right)) <= size.x / 2 + margin && std::abs(glm::dot(d, fwd)) <= size.y / 2 + margin;
}

namespace {

using nlohmann::json;

struct ParseError {
  std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw ParseError{what}; }

float num(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_number()) fail(where + ": '" + key + "' must be a number");
  const float v = j[key].get<float>();
  if (!std::isfinite(v)) fail(where + ": '" + key + "' is not finite");
  return v;
}

float num_or(const json& j, const char* key, float fallback, const std::string& where) {
  return j.contains(key) ? num(j, key, where) : fallback;
}

std::string str(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_string()) fail(where + ": '" + key + "' must be a string");
  return j[key].get<std::string>();
}

glm::vec2 vec2(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2 || !j[key][0].is_number() || !j[key][1].is_number())
    fail(where + ": '" + key + "' must be [x, z]");
  const glm::vec2 v{j[key][0].get<float>(), j[key][1].get<float>()};
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) fail(where + ": '" + key + "' is not finite");
  return v;
}

const json& array(const json& j, const char* key) {
  static const json empty = json::array();
  if (!j.contains(key)) return empty;
  if (!j[key].is_array()) fail(std::string("'") + key + "' must be an array");
  return j[key];
}

template <class E>
E enum_of(const std::string& name, const std::map<std::string, E>& table, const std::string& where) {
  auto it = table.find(name);
  if (it == table.end()) fail(where + ": unknown kind '" + name + "'");
  return it->second;
}

const std::map<std::string, RoadKind> kRoadKinds = {
    {"highway", RoadKind::Highway}, {"ramp", RoadKind::Ramp}, {"arterial", RoadKind::Arterial},
    {"street", RoadKind::Street}, {"industrial", RoadKind::Industrial}, {"port", RoadKind::Port},
    {"driveway", RoadKind::Driveway}};
const std::map<std::string, NodeKind> kNodeKinds = {
    {"junction", NodeKind::Junction}, {"merge", NodeKind::Merge}, {"interchange", NodeKind::Interchange},
    {"entrance", NodeKind::Entrance}, {"end", NodeKind::End}};
const std::map<std::string, LotKind> kLotKinds = {
    {"yard", LotKind::Yard}, {"parking", LotKind::Parking}, {"fuel", LotKind::Fuel},
    {"service", LotKind::Service}, {"job", LotKind::Job}};
const std::map<std::string, AnchorKind> kAnchorKinds = {
    {"truck_start", AnchorKind::TruckStart}, {"trailer_spot", AnchorKind::TrailerSpot},
    {"drop_parking", AnchorKind::DropParking}, {"fuel_station", AnchorKind::FuelStation},
    {"service_station", AnchorKind::ServiceStation}, {"toll_plaza", AnchorKind::TollPlaza},
    {"job_spot", AnchorKind::JobSpot}, {"destination", AnchorKind::Destination}};

RoadProfile profile_of(const json& j, const std::string& where) {
  RoadProfile p;
  if (!j.is_object()) fail(where + ": profile must be an object");
  if (!j.contains("lanes") || !j["lanes"].is_number_integer()) fail(where + ": 'lanes' must be an integer");
  p.lanes = j["lanes"].get<int>();
  p.lane_width = num(j, "lane_width", where);
  p.median = num_or(j, "median", 0.0f, where);
  p.sidewalk = num_or(j, "sidewalk", 0.0f, where);
  p.kerb_height = num_or(j, "kerb_height", 0.15f, where);
  if (p.lanes < 1 || p.lanes > 12 || p.lane_width <= 0.5f || p.lane_width > 20 || p.median < 0 || p.sidewalk < 0 ||
      p.kerb_height < 0 || p.kerb_height > 2)
    fail(where + ": profile out of range");
  return p;
}


}  // namespace

std::filesystem::path RoadNetwork::default_file() {
  // Another content folder (a modded world, a test layout) takes precedence.
  if (const char* env = std::getenv("LONGHAUL_CONTENT"); env && *env)
    return std::filesystem::path(env) / "world" / "road_network.json";
#ifdef LONGHAUL_CONTENT_DIR
  return std::filesystem::path(LONGHAUL_CONTENT_DIR) / "world" / "road_network.json";
#else
  return std::filesystem::path("content") / "world" / "road_network.json";
#endif
}

std::optional<RoadNetwork> RoadNetwork::load(const std::filesystem::path& file, std::string* error,
                                             const NetworkLimits& limits) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes > limits.max_file_bytes) {
    if (error)
      *error = "road network too large: " + std::to_string(bytes) + " bytes (at most " +
               std::to_string(limits.max_file_bytes) + ")";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), error, limits);
}

std::size_t RoadNetwork::estimated_collider_triangles(float chunk_size) const {
  // Per road piece of at most 40 m: asphalt, kerbs, sidewalks and their walls, about a hundred
  // triangles on the shipped roads; per node a 24-sided disc; lots two; buildings twelve;
  // ground two per cell.
  double n = 0.0;
  for (const auto& s : segments_) n += 160.0 * (std::ceil(s.length / 40.0) + double(s.points.size()));
  n += 24.0 * double(nodes_.size()) + 2.0 * double(lots_.size()) + 12.0 * double(buildings_.size());
  const glm::vec2 side = extents_.max - extents_.min;
  n += 2.0 * std::ceil(double(side.x) / chunk_size) * std::ceil(double(side.y) / chunk_size);
  return n < 1e18 ? static_cast<std::size_t>(n) : std::numeric_limits<std::size_t>::max();
}

namespace {
// Refuses counts and places beyond the limits, naming what and how much.
struct LimitCheck {
  const NetworkLimits& lim;
  glm::vec2 lo{0.0f}, hi{0.0f};
  void count(const char* what, std::size_t n, std::size_t cap) const {
    if (n > cap)
      fail("too large: " + std::to_string(n) + " " + what + " (at most " + std::to_string(cap) + ")");
  }
  void place(glm::vec2 p, const std::string& where) const {
    if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y)
      fail(where + " lies outside the extents (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
  }
  void size(float v, const std::string& where) const {
    if (!(v <= lim.max_piece_size))
      fail(where + ": too large: " + std::to_string(v) + " m (at most " + std::to_string(lim.max_piece_size) + ")");
  }
};
}  // namespace

std::optional<RoadNetwork> RoadNetwork::parse(std::string_view text, std::string* error, const NetworkLimits& limits) {
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    if (error) *error = "road network: not valid JSON";
    return std::nullopt;
  }
  RoadNetwork net;
  try {
    if (!root.contains("extents") || !root["extents"].is_object()) fail("'extents' missing");
    const json& ext = root["extents"];
    net.extents_.min = vec2(ext, "min", "extents");
    net.extents_.max = vec2(ext, "max", "extents");
    net.extents_.centre = ext.contains("centre") ? vec2(ext, "centre", "extents") : (net.extents_.min + net.extents_.max) * 0.5f;
    if (!(net.extents_.min.x < net.extents_.max.x && net.extents_.min.y < net.extents_.max.y)) fail("extents are empty");
    const glm::vec2 side = net.extents_.max - net.extents_.min;
    if (!(side.x <= limits.max_side && side.y <= limits.max_side))
      fail("too large: extents of " + std::to_string(side.x) + " m by " + std::to_string(side.y) + " m (at most " +
           std::to_string(limits.max_side) + " m a side)");
    const LimitCheck check{limits, net.extents_.min - glm::vec2(limits.margin), net.extents_.max + glm::vec2(limits.margin)};
    check.count("nodes", array(root, "nodes").size(), limits.max_nodes);
    check.count("segments", array(root, "segments").size(), limits.max_segments);
    check.count("lots", array(root, "lots").size(), limits.max_lots);
    check.count("blocks", array(root, "blocks").size(), limits.max_blocks);
    check.count("buildings", array(root, "buildings").size(), limits.max_buildings);
    check.count("anchors", array(root, "anchors").size(), limits.max_anchors);
    std::size_t points = 0;

    std::unordered_map<std::string, RoadProfile> profiles;
    if (root.contains("profiles")) {
      if (!root["profiles"].is_object()) fail("'profiles' must be an object");
      for (const auto& [name, p] : root["profiles"].items()) profiles[name] = profile_of(p, "profile " + name);
    }

    std::unordered_map<std::string, int> node_ids;
    for (const json& n : array(root, "nodes")) {
      Node node;
      const std::string where = "node " + std::to_string(net.nodes_.size());
      node.id = str(n, "id", where);
      node.pos = vec2(n, "pos", where);
      check.place(node.pos, where);
      node.kind = n.contains("kind") ? enum_of(str(n, "kind", where), kNodeKinds, where) : NodeKind::Junction;
      node.signalised = n.value("signalised", false);
      node.turn_zone = n.value("turn_zone", false);
      if (!node_ids.emplace(node.id, static_cast<int>(net.nodes_.size())).second) fail(where + ": duplicate id " + node.id);
      net.nodes_.push_back(std::move(node));
    }
    if (net.nodes_.empty()) fail("no nodes");

    for (const json& s : array(root, "segments")) {
      Segment seg;
      const std::string where = "segment " + std::to_string(net.segments_.size());
      seg.id = str(s, "id", where);
      seg.name = s.contains("name") ? str(s, "name", where) : std::string();
      const std::string kind = str(s, "kind", where);
      seg.kind = enum_of(kind, kRoadKinds, where);
      auto pit = profiles.find(kind);
      if (s.contains("profile")) seg.profile = profile_of(s["profile"], where);
      else if (pit != profiles.end()) seg.profile = pit->second;
      else fail(where + ": no profile for kind " + kind);
      if (!(seg.profile.width() <= limits.max_road_width) || seg.profile.lanes > 64)
        fail(where + ": too wide: " + std::to_string(seg.profile.width()) + " m (at most " +
             std::to_string(limits.max_road_width) + ")");
      auto from = node_ids.find(str(s, "from", where)), to = node_ids.find(str(s, "to", where));
      if (from == node_ids.end() || to == node_ids.end()) fail(where + ": unknown node");
      if (from->second == to->second) fail(where + ": starts and ends at the same node");
      seg.from = from->second;
      seg.to = to->second;
      seg.points.push_back(net.nodes_[static_cast<std::size_t>(seg.from)].pos);
      for (const json& p : array(s, "points")) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) fail(where + ": bad point");
        seg.points.emplace_back(p[0].get<float>(), p[1].get<float>());
        if (!std::isfinite(seg.points.back().x) || !std::isfinite(seg.points.back().y)) fail(where + ": bad point");
        check.place(seg.points.back(), where);
      }
      points += seg.points.size();
      check.count("road points", points, limits.max_points);
      seg.points.push_back(net.nodes_[static_cast<std::size_t>(seg.to)].pos);
      for (std::size_t i = 1; i < seg.points.size(); ++i) seg.length += glm::distance(seg.points[i - 1], seg.points[i]);
      if (seg.length < 0.5f) fail(where + ": shorter than half a metre");
      const int index = static_cast<int>(net.segments_.size());
      net.nodes_[static_cast<std::size_t>(seg.from)].segments.push_back(index);
      net.nodes_[static_cast<std::size_t>(seg.to)].segments.push_back(index);
      net.segments_.push_back(std::move(seg));
    }

    for (const json& l : array(root, "lots")) {
      Lot lot;
      const std::string where = "lot " + std::to_string(net.lots_.size());
      lot.id = str(l, "id", where);
      lot.kind = enum_of(str(l, "kind", where), kLotKinds, where);
      lot.centre = vec2(l, "centre", where);
      lot.size = vec2(l, "size", where);
      lot.heading = num(l, "heading", where);
      lot.entrance = vec2(l, "entrance", where);
      if (lot.size.x <= 0 || lot.size.y <= 0) fail(where + ": empty size");
      check.place(lot.centre, where);
      check.size(std::max(lot.size.x, lot.size.y), where);
      net.lots_.push_back(std::move(lot));
    }

    std::unordered_map<std::string, int> block_ids;
    for (const json& b : array(root, "blocks")) {
      Block block;
      const std::string where = "block " + std::to_string(net.blocks_.size());
      block.id = str(b, "id", where);
      block.district = str(b, "district", where);
      block.min = vec2(b, "min", where);
      block.max = vec2(b, "max", where);
      block_ids.emplace(block.id, static_cast<int>(net.blocks_.size()));
      net.blocks_.push_back(std::move(block));
    }
    for (const json& b : array(root, "buildings")) {
      Building bld;
      const std::string where = "building " + std::to_string(net.buildings_.size());
      if (b.contains("block")) {
        auto it = block_ids.find(str(b, "block", where));
        if (it == block_ids.end()) fail(where + ": unknown block");
        bld.block = it->second;
      }
      bld.centre = vec2(b, "centre", where);
      if (!b.contains("size") || !b["size"].is_array() || b["size"].size() != 3) fail(where + ": 'size' must be [w, h, d]");
      bld.size = {b["size"][0].get<float>(), b["size"][1].get<float>(), b["size"][2].get<float>()};
      if (!(bld.size.x > 0 && bld.size.y > 0 && bld.size.z > 0) || !std::isfinite(bld.size.x + bld.size.y + bld.size.z))
        fail(where + ": bad size");
      check.place(bld.centre, where);
      check.size(std::max({bld.size.x, bld.size.y, bld.size.z}), where);
      bld.heading = num_or(b, "heading", 0.0f, where);
      net.buildings_.push_back(bld);
    }

    std::unordered_map<std::string, int> anchor_names;
    for (const json& a : array(root, "anchors")) {
      Anchor anc;
      const std::string where = "anchor " + std::to_string(net.anchors_.size());
      anc.name = str(a, "name", where);
      anc.kind = enum_of(str(a, "kind", where), kAnchorKinds, where);
      const glm::vec2 p = vec2(a, "pos", where);
      anc.position = {p.x, 0.0f, p.y};
      check.place(p, where);
      anc.heading = num(a, "heading", where);
      anc.lot = a.contains("lot") ? str(a, "lot", where) : std::string();
      anc.width = num_or(a, "width", 0.0f, where);
      for (const json& s : array(a, "spots")) {
        Spot spot;
        const glm::vec2 sp = vec2(s, "pos", where + " spot");
        spot.position = {sp.x, 0.0f, sp.y};
        spot.heading = num(s, "heading", where + " spot");
        spot.size = vec2(s, "size", where + " spot");
        check.place(sp, where + " spot");
        check.size(std::max(std::abs(spot.size.x), std::abs(spot.size.y)), where + " spot");
        anc.spots.push_back(spot);
      }
      if (!anc.lot.empty() && !net.lot(anc.lot)) fail(where + ": unknown lot " + anc.lot);
      if (!anchor_names.emplace(anc.name, 0).second) fail(where + ": duplicate name " + anc.name);
      net.anchors_.push_back(std::move(anc));
    }
    check.count("estimated collider triangles", net.estimated_collider_triangles(), limits.max_collider_triangles);
  } catch (const ParseError& e) {
    if (error) *error = "road network: " + e.what;
    return std::nullopt;
  } catch (const json::exception& e) {
    if (error) *error = std::string("road network: ") + e.what();
    return std::nullopt;
  }
  net.build_paved_index();
  return net;
}

const Anchor* RoadNetwork::anchor(std::string_view name) const {
  for (const auto& a : anchors_)
    if (a.name == name) return &a;
  return nullptr;
}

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

float RoadNetwork::junction_radius(int node) const {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return 0.0f;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  float widest = 0.0f;
  for (int s : n.segments) widest = std::max(widest, segments_[static_cast<std::size_t>(s)].profile.width());
  if (n.segments.size() <= 2 && n.kind != NodeKind::Merge) return widest / 2;  // a bend or an end: no corners to round
  return widest / 2 + 4.0f;
}

std::vector<Approach> RoadNetwork::approaches(int node) const {
  std::vector<Approach> out;
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return out;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  const float r = junction_radius(node);
  for (int si : n.segments) {
    const Segment& s = segments_[static_cast<std::size_t>(si)];
    const bool starts_here = s.from == node;
    const glm::vec2 next = starts_here ? s.points[1] : s.points[s.points.size() - 2];
    const glm::vec2 dir = glm::normalize(next - n.pos);
    Approach a;
    a.node = node;
    a.segment = si;
    const glm::vec2 p = n.pos + dir * r;
    a.stop_line = {p.x, 0.0f, p.y};
    a.heading = heading_of(-dir);
    a.road_width = s.profile.width();
    out.push_back(a);
  }
  return out;
}

glm::vec4 RoadNetwork::paved_bounds() const {
  glm::vec4 b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
  auto grow = [&](glm::vec2 p, float r) {
    b.x = std::min(b.x, p.x - r);
    b.y = std::min(b.y, p.y - r);
    b.z = std::max(b.z, p.x + r);
    b.w = std::max(b.w, p.y + r);
  };
  for (const auto& s : segments_)
    for (glm::vec2 p : s.points) grow(p, s.profile.width() / 2 + s.profile.sidewalk);
  for (const auto& l : lots_) grow(l.centre, glm::length(l.size) / 2);
  return b;
}

float RoadNetwork::distance_to(const PavedPiece& q, glm::vec2 p) const {
  switch (q.kind) {
    case PavedPiece::Road: {
      const float t = q.len2 > 0 ? std::clamp(glm::dot(p - q.a, q.ab) / q.len2, 0.0f, 1.0f) : 0.0f;
      return glm::distance(p, q.a + q.ab * t) - q.sub;
    }
    case PavedPiece::Disc:
      return glm::distance(p, q.a) - q.sub;
    case PavedPiece::Lot: {
      const glm::vec2 right{q.fwd.y, -q.fwd.x};
      const glm::vec2 d = p - q.a;
      const glm::vec2 out{std::max(0.0f, std::abs(glm::dot(d, right)) - q.half.x),
                          std::max(0.0f, std::abs(glm::dot(d, q.fwd)) - q.half.y)};
      return glm::length(out);
    }
  }
  return std::numeric_limits<float>::max();
}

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
    const glm::vec2 reach = glm::abs(right) * q.half.x + glm::abs(q.fwd) * q.half.y;
    add(q, q.a - reach, q.a + reach);
  }
  grid_x_ = grid_z_ = 0;
  cell_start_.clear();
  cell_pieces_.clear();
  if (paved_.empty()) return;
  glm::vec2 lo = {bounds[0].x, bounds[0].y}, hi = {bounds[0].z, bounds[0].w};
  for (const auto& b : bounds) {
    lo = glm::min(lo, glm::vec2(b.x, b.y));
    hi = glm::max(hi, glm::vec2(b.z, b.w));
  }
  grid_min_ = lo - 1.0f;
  grid_x_ = std::clamp(static_cast<int>(std::ceil((hi.x + 1.0f - grid_min_.x) / cell_size_)), 1, 4096);
  grid_z_ = std::clamp(static_cast<int>(std::ceil((hi.y + 1.0f - grid_min_.y) / cell_size_)), 1, 4096);
  auto cell_range = [&](const glm::vec4& b, int& x0, int& z0, int& x1, int& z1) {
    x0 = std::clamp(static_cast<int>(std::floor((b.x - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
    z0 = std::clamp(static_cast<int>(std::floor((b.y - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
    x1 = std::clamp(static_cast<int>(std::floor((b.z - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
    z1 = std::clamp(static_cast<int>(std::floor((b.w - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
  };
  const std::size_t cells = static_cast<std::size_t>(grid_x_) * static_cast<std::size_t>(grid_z_);
  std::vector<std::uint32_t> count(cells + 1, 0);
  for (const auto& b : bounds) {
    int x0, z0, x1, z1;
    cell_range(b, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++count[static_cast<std::size_t>(z * grid_x_ + x)];
  }
  cell_start_.assign(cells + 1, 0);
  for (std::size_t c = 0; c < cells; ++c) cell_start_[c + 1] = cell_start_[c] + count[c];
  cell_pieces_.resize(cell_start_[cells]);
  std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    int x0, z0, x1, z1;
    cell_range(bounds[i], x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) cell_pieces_[fill[static_cast<std::size_t>(z * grid_x_ + x)]++] = static_cast<std::uint32_t>(i);
  }
}

float RoadNetwork::distance_to_pavement(glm::vec2 p) const {
  float best = std::numeric_limits<float>::max();
  const glm::vec2 grid_max = grid_min_ + glm::vec2(static_cast<float>(grid_x_), static_cast<float>(grid_z_)) * cell_size_;
  if (grid_x_ == 0 || !(p.x >= grid_min_.x && p.y >= grid_min_.y && p.x <= grid_max.x && p.y <= grid_max.y)) {
    for (const auto& q : paved_) best = std::min(best, distance_to(q, p));
    return std::max(best, 0.0f);
  }
  // Rings of cells around p's cell, nearest first. A piece not met yet lies wholly outside the
  // square searched so far, so it is at least as far as that square's edge; stop once the best
  // found is nearer than that (with a margin for rounding).
  const int cx = std::clamp(static_cast<int>(std::floor((p.x - grid_min_.x) / cell_size_)), 0, grid_x_ - 1);
  const int cz = std::clamp(static_cast<int>(std::floor((p.y - grid_min_.y) / cell_size_)), 0, grid_z_ - 1);
  const int last = std::max({cx, grid_x_ - 1 - cx, cz, grid_z_ - 1 - cz});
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
    const float reach = std::min({p.x - x0, x1 - p.x, p.y - z0, z1 - p.y});
    if (best < reach - 0.1f) break;
  }
  return std::max(best, 0.0f);
}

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
        seen[static_cast<std::size_t>(other)] = 1;
        ++count;
        stack.push_back(other);
      }
    }
  }
  return count == nodes_.size();
}

}  // namespace world
