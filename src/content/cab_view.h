#pragma once
// How the in-cab view sits and turns (content/vehicles/cab.json): the
// driver's eye relative to each truck's dashboard anchor, the resting look
// and the look-around limits, in degrees.
#include <array>
#include <string>

#include "content/status.h"

namespace content {

struct CabView {
  std::array<float, 3> eye_offset{0.0f, -0.05f, -0.75f};  // metres, truck space
  float rest_pitch = -8.0f;
  float rest_yaw = 0.0f;
  float rest_yaw_mirror = -12.0f;  // toward the left mirror while it is on
  float min_pitch = -5.0f, max_pitch = 15.0f;
  float min_yaw = -60.0f, max_yaw = 60.0f;
  float sensitivity = 1.0f;
  float smoothing = 3.0f;
};

// A refused file gives the defaults above and its status.
Loaded<CabView> LoadCabView(const std::string& path);
Loaded<CabView> ParseCabView(const std::string& text, const std::string& file);

}  // namespace content
