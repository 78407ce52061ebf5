#pragma once
// A small world for career runs: one street running east, the trailer of
// level 1 behind the truck and its drop bay 120 m ahead (both facing east).
namespace testlayout {

inline constexpr const char* kStreet = R"({
  "version": 1, "name": "test street", "units": "m",
  "extents": {"min": [-150, -150], "max": [300, 150], "centre": [75, 0]},
  "profiles": {"street": {"lanes": 2, "lane_width": 5.0, "median": 0, "sidewalk": 2.0, "kerb_height": 0.15}},
  "nodes": [{"id": "a", "pos": [-100, 0], "kind": "end"}, {"id": "b", "pos": [250, 0], "kind": "end"}],
  "segments": [{"id": "s", "from": "a", "to": "b", "kind": "street"}],
  "lots": [], "blocks": [], "buildings": [],
  "anchors": [
    {"name": "truck_start_01", "kind": "truck_start", "pos": [14, 0], "heading": 90},
    {"name": "trailer_spot_01", "kind": "trailer_spot", "pos": [0, 0], "heading": 90},
    {"name": "drop_parking_01", "kind": "drop_parking", "pos": [120, 0], "heading": 90,
     "spots": [{"pos": [120, 0], "heading": 90, "size": [5, 24]}]}
  ]
})";

}  // namespace testlayout
