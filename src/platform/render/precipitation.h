#pragma once
// Rain and snow around the camera: a component the sky and weather package sets, drawn by the
// renderer as camera-facing streaks (rain) or flakes (snow) in a box around the camera, after
// the transparent pass. The drops stay put in the world as the camera moves (their box wraps
// around it), and fall with game time.
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/world.h"

namespace eng {

enum class PrecipitationKind { None, Rain, Snow };

class Precipitation : public Component {
  ENG_COMPONENT(Precipitation)
 public:
  PrecipitationKind kind = PrecipitationKind::None;
  float intensity = 1.0f;  // 0..1: share of the most drops
  float radius = 24.0f;    // half the box's width around the camera, metres
  float height = 16.0f;
  Vec3 wind{1.2f, 0.0f, 0.4f};  // m/s sideways drift

  // The first shown one with something to fall, or null.
  static const Precipitation* active();
  // Triangles (three vertices each) for a camera at `eye` with right and up axes, at game time t.
  void build(Vec3 eye, Vec3 right, Vec3 up, double t, std::vector<Vertex>& out) const;
  int drop_count() const;

  void on_shown() override;
  void on_hidden() override;
};

}  // namespace eng
