#pragma once
// The free-roaming layout of content/free_mode.json: where a mode run's truck
// may start, and the job spots with their drop points and cargo kinds. Places
// are named by the road network's anchors.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/status.h"
#include "core/catalogue.h"
#include "platform/log/log.h"

namespace content {

inline constexpr std::size_t kMaxJobSpots = 256;
inline constexpr std::size_t kMaxJobOptions = 3;  // the job selection shows three options

struct JobSpotData {
  std::string job_spot;      // anchor of the spot (its pointer and trigger)
  std::string drop_parking;  // anchor of the drop point's parking lot, or
  std::string drop_lot;      // a lot whose entrance leads into the drop bay
  int bay = 0;               // which bay of the parking
  std::vector<ItemName> cargo;
};

struct FreeModeLayout {
  std::vector<std::string> truck_starts;  // anchors
  std::vector<JobSpotData> spots;
  float reoffer_distance = 120.0f;
  std::array<float, 2> trailer_offset{22.0f, 0.0f};  // the trailer from the spot: to its right, ahead
};

// A refused file gives an empty layout (no starts, no spots).
Loaded<FreeModeLayout> ParseFreeMode(std::string_view text, const std::string& file);
// `path` defaults to Dir()/free_mode.json; a refusal is logged as
// "Free roaming: <file>: <key>: <reason>".
Loaded<FreeModeLayout> LoadFreeMode(eng::Log& log, const std::string& path = {});

}  // namespace content
