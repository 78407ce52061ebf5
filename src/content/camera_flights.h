#pragma once
// The camera's flights of content/world/camera_flights.json: round the truck
// while the service station works on it, and round the rig parked in a career
// level's drop bay before the result. Points are in the bay's space (+z along
// the bay, +y up, metres); every point looks at `look_at`.
#include <string>
#include <vector>

#include "content/status.h"
#include "platform/log/log.h"
#include "platform/scene/math.h"

namespace content {

struct CameraFlight {
  eng::Vec3 look_at{0.0f, 1.5f, 0.0f};
  float speed = 8.0f;  // metres a second, where the flight glides at a set speed
  std::vector<eng::Vec3> points;
};

struct CameraFlights {
  CameraFlight workshop;  // the service station's waypoints
  CameraFlight delivery;  // round the parked rig; the result follows its end
};

Loaded<CameraFlights> ParseCameraFlights(std::string_view text, const std::string& file);
// `path` defaults to Dir()/world/camera_flights.json; a missing or refused
// file (logged) gives no flights: the camera then stays with the rig.
Loaded<CameraFlights> LoadCameraFlights(eng::Log& log, const std::string& path = {});

}  // namespace content
