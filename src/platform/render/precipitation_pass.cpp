/*
 * Keeps a list of the shown precipitation components and turns the active one into triangles. No
 * drop is stored: build derives each from its index and the time, then wraps it into the box
 * around the eye, so frames share no drop state.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/precipitation.h"

namespace eng {

namespace {

std::vector<Ref<Precipitation>>& shown() {
  static std::vector<Ref<Precipitation>> list;
  return list;
}

// Brings v into the span starting at lo. fmod keeps the sign of its input, hence the correction:
// wrap(-3, 0, 10) gets -3 and returns 7.
float wrap(float v, float lo, float span) {
  float m = std::fmod(v - lo, span);
  if (m < 0.0f) m += span;
  return lo + m;
}

}  // namespace

void Precipitation::on_shown() {
  auto& l = shown();
  // Removing any earlier entry first keeps the component listed once; dead references go too.
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Ref<Precipitation>& r) { return !r || r.get() == this; }), l.end());
  l.push_back(Ref<Precipitation>(this));
}
void Precipitation::on_hidden() {
  auto& l = shown();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Ref<Precipitation>& r) { return !r || r.get() == this; }), l.end());
}

const Precipitation* Precipitation::active() {
  for (auto& r : shown())
    if (const Precipitation* p = r.get(); p && p->is_shown() && p->kind != PrecipitationKind::None && p->intensity > 0.0f)
      return p;
  return nullptr;
}

int Precipitation::drop_count() const {
  // Rain at intensity 0.5 gives 700 drops.
  const int most = kind == PrecipitationKind::Rain ? 1400 : kind == PrecipitationKind::Snow ? 900 : 0;
  return static_cast<int>(static_cast<float>(most) * std::clamp(intensity, 0.0f, 1.0f));
}

void Precipitation::build(Vec3 eye, Vec3 right, Vec3 up, double t, std::vector<Vertex>& out) const {
  const int n = drop_count();
  if (n <= 0) return;
  const bool rain = kind == PrecipitationKind::Rain;
  const float fall = rain ? 11.0f : 1.3f;
  const Vec4 colour = rain ? Vec4(0.78f, 0.82f, 0.9f, 0.38f) : Vec4(0.97f, 0.97f, 1.0f, 0.9f);
  const float side = 2.0f * radius;
  // Reduced while still a double, because a float of a large time would move the drops in visible
  // steps.
  const float ft = static_cast<float>(std::fmod(t, 10000.0));
  out.reserve(out.size() + static_cast<std::size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::uint32_t>(i);
    // Hashing the index gives a drop the same base position in every frame.
    float fx = hash01(u, 1) * side, fz = hash01(u, 2) * side;
    float fy = hash01(u, 3) * height;
    float speed = fall * (0.85f + 0.3f * hash01(u, 4));
    Vec3 drift = wind * ft;
    if (!rain) drift += Vec3(std::sin(ft * 0.9f + fx), 0.0f, std::cos(ft * 0.7f + fz)) * 0.6f;
    Vec3 p(wrap(fx + drift.x, eye.x - radius, side), 0.0f, wrap(fz + drift.z, eye.z - radius, side));
    p.y = wrap(fy - speed * ft, eye.y - height * 0.5f, height);
    Vec3 a, b;
    float w;
    if (rain) {
      Vec3 dir = glm::normalize(Vec3(wind.x, -speed, wind.z));
      a = p;
      // The streak trails behind p, against its motion.
      b = p - dir * 0.8f;
      w = 0.02f;
    } else {
      // Round soft flakes (the renderer draws them with a soft spot), of a few sizes.
      const float size = 0.035f + 0.05f * hash01(u, 5);
      a = p - up * size;
      b = p + up * size;
      w = size;
    }
    Vec3 r = right * w;
    Vertex v0{a - r, Vec3(0, 1, 0), Vec2(0, 0), colour}, v1{a + r, Vec3(0, 1, 0), Vec2(1, 0), colour};
    Vertex v2{b + r, Vec3(0, 1, 0), Vec2(1, 1), colour}, v3{b - r, Vec3(0, 1, 0), Vec2(0, 1), colour};
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
  }
}

}  // namespace eng
