#pragma once
// The world's road network as content data (content/world/road_network.json): junctions, road
// segments with their lane profile, parking lots and yards, city blocks with their buildings, and
// the named anchor points where levels and later features put things (truck and trailer starts,
// drop-point parkings with their spots, fuel and service stations, toll plazas, job spots).
//
// Plan points are (x, z) in metres on flat ground at y = 0. Headings are degrees about the vertical
// axis: 0 faces +z, 90 faces +x (the engine's yaw). Loading never throws: a bad file gives no
// network and a status naming the file, the key and the reason.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "content/status.h"

namespace content {
class Document;
}

namespace world {

enum class RoadKind { Highway, Ramp, Arterial, Street, Industrial, Port, Driveway };
enum class NodeKind { Junction, Merge, Interchange, Entrance, End };
enum class LotKind { Yard, Parking, Fuel, Service, Job };
enum class AnchorKind { TruckStart, TrailerSpot, DropParking, FuelStation, ServiceStation, TollPlaza, JobSpot, Destination };

struct RoadProfile {
  int lanes = 2;
  float lane_width = 3.5f;
  float median = 0.0f;      // between the two directions
  float sidewalk = 0.0f;    // width on each side, beyond the kerb
  float kerb_height = 0.15f;
  float width() const { return static_cast<float>(lanes) * lane_width + median; }  // kerb to kerb
};

struct Node {
  std::string id;
  glm::vec2 pos{0.0f};
  NodeKind kind = NodeKind::Junction;
  bool signalised = false;  // holds traffic lights
  bool turn_zone = false;   // holds turn zones
  std::vector<int> segments;
};

struct Segment {
  std::string id;
  std::string name;
  int from = -1, to = -1;   // node indices
  RoadKind kind = RoadKind::Street;
  RoadProfile profile;
  std::vector<glm::vec2> points;  // centre line from `from` to `to`, both ends included
  float length = 0.0f;
};

struct Lot {
  std::string id;
  LotKind kind = LotKind::Parking;
  glm::vec2 centre{0.0f};
  glm::vec2 size{0.0f};     // x: width across the entrance, y: depth from the entrance
  float heading = 0.0f;     // facing into the lot from its entrance
  glm::vec2 entrance{0.0f};
  bool contains(glm::vec2 p, float margin = 0.0f) const;
};

struct Block {
  std::string id;
  std::string district;     // "city", "industrial", "suburb", "port"
  glm::vec2 min{0.0f}, max{0.0f};
};

struct Building {
  int block = -1;
  glm::vec2 centre{0.0f};
  glm::vec3 size{0.0f};     // x width, y height, z depth before the heading turns it
  float heading = 0.0f;
};

struct Spot {
  glm::vec3 position{0.0f};
  float heading = 0.0f;     // the way a truck faces when parked in it
  glm::vec2 size{0.0f};     // width, length
};

struct Anchor {
  std::string name;         // e.g. "truck_start_03", "drop_parking_03", "toll_plaza_01"
  AnchorKind kind = AnchorKind::TruckStart;
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  std::string lot;          // the lot it stands in, empty for anchors on the road
  float width = 0.0f;       // toll plazas: the road width they span
  std::vector<Spot> spots;  // drop parkings and the service station; spot 0 is the one in line with the entrance
};

// Where a road enters a junction: the stop line across the incoming lanes.
struct Approach {
  int node = -1, segment = -1;
  glm::vec3 stop_line{0.0f};  // middle of the road at the junction's edge
  float heading = 0.0f;       // direction of travel into the junction
  float road_width = 0.0f;
};

struct Extents {
  glm::vec2 min{0.0f}, max{0.0f}, centre{0.0f};
};

class RoadNetwork {
 public:
  // Parses the JSON text; a refused file gives nullopt, and *status names the
  // file, the key and the reason.
  static std::optional<RoadNetwork> parse(std::string_view json, content::Status* status = nullptr,
                                          const std::string& file = "road_network.json");
  static std::optional<RoadNetwork> load(const std::filesystem::path& file, content::Status* status = nullptr);
  // content/world/road_network.json of this build.
  static std::filesystem::path default_file();

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<Lot>& lots() const { return lots_; }
  const std::vector<Block>& blocks() const { return blocks_; }
  const std::vector<Building>& buildings() const { return buildings_; }
  const std::vector<Anchor>& anchors() const { return anchors_; }
  const Extents& extents() const { return extents_; }  // the map's extents, from the file

  const Anchor* anchor(std::string_view name) const;
  std::vector<const Anchor*> anchors_of(AnchorKind kind) const;
  int node_index(std::string_view id) const;
  const Lot* lot(std::string_view id) const;

  // Radius of the paved disc at a node: covers where its roads meet.
  float junction_radius(int node) const;
  std::vector<Approach> approaches(int node) const;
  // Bounds of everything paved (min x, min z, max x, max z).
  glm::vec4 paved_bounds() const;
  // Distance in plan from p to the nearest paved surface (roads, junctions, lots); 0 on it.
  float distance_to_pavement(glm::vec2 p) const;
  bool on_pavement(glm::vec3 p, float margin = 0.0f) const { return distance_to_pavement({p.x, p.z}) <= margin; }
  // Every node reachable from every other along the segments.
  bool connected() const;

 private:
  static std::optional<RoadNetwork> from_document(const content::Document& doc, content::Status* status);
  // One paved piece in plan for distance_to_pavement: a straight piece of a road's centre line
  // (a, ab, len2; sub is half the road's width), a junction disc (a; sub is its radius) or a lot
  // (a the centre, fwd its heading direction, half its half size).
  struct PavedPiece {
    enum Kind : std::uint8_t { Road, Disc, Lot } kind = Road;
    glm::vec2 a{0.0f}, ab{0.0f};
    float len2 = 0.0f, sub = 0.0f;
    glm::vec2 fwd{0.0f}, half{0.0f};
  };
  float distance_to(const PavedPiece& piece, glm::vec2 p) const;
  void build_paved_index();

  std::vector<Node> nodes_;
  std::vector<Segment> segments_;
  std::vector<Lot> lots_;
  std::vector<Block> blocks_;
  std::vector<Building> buildings_;
  std::vector<Anchor> anchors_;
  Extents extents_;
  // The paved pieces bucketed by their bounds in a grid of square cells, so that a distance query
  // looks at the pieces around the point only.
  std::vector<PavedPiece> paved_;
  std::vector<std::uint32_t> cell_start_, cell_pieces_;
  glm::vec2 grid_min_{0.0f};
  float cell_size_ = 64.0f;
  int grid_x_ = 0, grid_z_ = 0;
};

// Plan direction of a heading: (sin, cos).
glm::vec2 heading_direction(float heading_degrees);
float heading_of(glm::vec2 direction);

}  // namespace world
