// Collision shapes from collider components, and the plan map that lets wheel rays skip large
// static meshes they cannot touch.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace eng::physics_detail {

namespace {

constexpr std::size_t kPlanMapMinTriangles = 256;
constexpr float kPlanMargin = 0.5f;  // far beyond the ray test's edge tolerance
constexpr int kPlanMaxCells = 2048;  // per side
// A triangle wider in plan than this many times the mesh's typical one (and than kBigMin metres)
// is kept apart: in the mesh's tree and map it would stand over everything else.
constexpr float kBigFactor = 64.0f;
constexpr float kBigMin = 256.0f;
constexpr std::size_t kPlanMaxBig = 64;  // more of them and the map gives up (always "may hit")
constexpr float kBoxWarnHalf = 500.0f;

int plan_index(float v, float origin, float cell, int n) {
  return std::clamp(int(std::floor((v - origin) / cell)), 0, n - 1);
}

struct PlanRect {
  float lx, lz, hx, hz;
  float span() const { return std::max(hx - lx, hz - lz); }
};

PlanRect plan_rect(const btVector3& a, const btVector3& b, const btVector3& d) {
  return {std::min({float(a.x()), float(b.x()), float(d.x())}), std::min({float(a.z()), float(b.z()), float(d.z())}),
          std::max({float(a.x()), float(b.x()), float(d.x())}), std::max({float(a.z()), float(b.z()), float(d.z())})};
}

// The span above which a triangle of these (plan spans) counts as big, or infinity when the
// mesh is too small to tell.
float big_span(std::vector<float> spans) {
  if (spans.size() < kPlanMapMinTriangles) return INFINITY;
  auto mid = spans.begin() + std::ptrdiff_t(spans.size() / 2);
  std::nth_element(spans.begin(), mid, spans.end());
  return std::max(kBigMin, kBigFactor * *mid);
}

std::unique_ptr<btBvhTriangleMeshShape> mesh_shape(MeshPart& part, std::vector<int>& indices,
                                                   std::vector<btVector3>& vertices, std::uint64_t* counter) {
  part.array = std::make_unique<CountingMeshArray>(int(indices.size() / 3), indices.data(),
                                                   int(3 * sizeof(int)), int(vertices.size()),
                                                   reinterpret_cast<btScalar*>(vertices.data()), int(sizeof(btVector3)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(part.array.get(), true);
  part.array->counter = counter;  // after the build: count what tests read, not the tree's own pass
  return shape;
}

}  // namespace

bool PlanMap::may_hit(Vec3 from, Vec3 to) const {
  if (empty()) return true;
  const float lx = std::min(from.x, to.x), hx = std::max(from.x, to.x);
  const float lz = std::min(from.z, to.z), hz = std::max(from.z, to.z);
  if (!(std::isfinite(lx) && std::isfinite(hx) && std::isfinite(lz) && std::isfinite(hz))) return true;
  for (const Vec4& r : big)
    if (hx >= r.x && lx <= r.z && hz >= r.y && lz <= r.w) return true;
  // Outside the grid: no ordinary triangle there (the grid covers them all with a margin).
  const float x1 = x0 + float(nx) * cell, z1 = z0 + float(nz) * cell;
  if (hx < x0 || lx > x1 || hz < z0 || lz > z1) return false;
  const int cx0 = plan_index(lx, x0, cell, nx), cx1 = plan_index(hx, x0, cell, nx);
  const int cz0 = plan_index(lz, z0, cell, nz), cz1 = plan_index(hz, z0, cell, nz);
  if (std::int64_t(cx1 - cx0 + 1) * std::int64_t(cz1 - cz0 + 1) > 64) return true;  // a long ray: not worth it
  for (int z = cz0; z <= cz1; ++z)
    for (int x = cx0; x <= cx1; ++x) {
      const std::size_t bit = std::size_t(z) * std::size_t(nx) + std::size_t(x);
      if (bits[bit / 64] & (std::uint64_t(1) << (bit % 64))) return true;
    }
  return false;
}

btTransform Impl::standalone_pose(const Collider& c) {
  const GameObject& o = c.object();
  return btTransform(bt(o.rotation()), bt(o.transform_point(c.center)));
}

std::unique_ptr<btCollisionShape> Impl::make_shape(ColliderRec& r, bool dynamic_body) {
  Collider& c = *r.comp;
  Vec3 s = glm::abs(c.object().lossy_scale());
  switch (c.shape()) {
    case ColliderShape::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      Vec3 half = glm::max(glm::abs(b.size) * s * 0.5f, Vec3(0.005f));
      // Bullet's ray test against a box kilometres wide misses or lands wrong.
      if (std::max({half.x, half.y, half.z}) > kBoxWarnHalf)
        world->log().warning("BoxCollider on " + c.object().name() +
                             " is over a kilometre wide: ray hits on it are unreliable, use a MeshCollider");
      return std::make_unique<btBoxShape>(bt(half));
    }
    case ColliderShape::Sphere: {
      auto& sp = static_cast<SphereCollider&>(c);
      float m = std::max({s.x, s.y, s.z});
      return std::make_unique<btSphereShape>(std::max(std::abs(sp.radius) * m, 0.005f));
    }
    case ColliderShape::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      r.mesh_vertices.clear();
      r.mesh_indices.clear();
      r.mesh_vertices.reserve(m.vertices.size());
      for (Vec3 v : m.vertices) r.mesh_vertices.push_back(bt(v * s));
      std::size_t bad = 0;
      r.mesh_indices.reserve(m.indices.size());
      for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
        if (a >= m.vertices.size() || b >= m.vertices.size() || d >= m.vertices.size()) {
          ++bad;
          continue;
        }
        r.mesh_indices.insert(r.mesh_indices.end(), {int(a), int(b), int(d)});
      }
      if (bad)
        world->log().error("MeshCollider on " + c.object().name() + ": dropped " + std::to_string(bad) +
                           " triangles with out-of-range indices");
      if (dynamic_body || r.mesh_indices.empty()) {
        if (r.mesh_vertices.empty()) return std::make_unique<btSphereShape>(0.005f);
        auto hull = std::make_unique<btConvexHullShape>();
        for (auto& v : r.mesh_vertices) hull->addPoint(v, false);
        hull->recalcLocalAabb();
        return hull;
      }
      // Oversized triangles go to a part of their own (in local plan; the map is redone in world space).
      const std::size_t n = r.mesh_indices.size() / 3;
      std::vector<float> spans(n);
      for (std::size_t t = 0; t < n; ++t)
        spans[t] = plan_rect(r.mesh_vertices[std::size_t(r.mesh_indices[3 * t])],
                             r.mesh_vertices[std::size_t(r.mesh_indices[3 * t + 1])],
                             r.mesh_vertices[std::size_t(r.mesh_indices[3 * t + 2])]).span();
      const float big = big_span(spans);
      for (auto& p : r.mesh_parts) p.indices.clear();
      if (std::isfinite(big)) {
        for (std::size_t t = 0; t < n; ++t) {
          auto& part = r.mesh_parts[spans[t] > big ? 1 : 0].indices;
          part.insert(part.end(), r.mesh_indices.begin() + std::ptrdiff_t(3 * t),
                      r.mesh_indices.begin() + std::ptrdiff_t(3 * t + 3));
        }
      }
      if (r.mesh_parts[1].indices.empty() || r.mesh_parts[0].indices.empty()) {
        for (auto& p : r.mesh_parts) p.indices.clear();
        return mesh_shape(r.mesh_parts[0], r.mesh_indices, r.mesh_vertices, &triangles_tested);
      }
      auto compound = std::make_unique<btCompoundShape>(true, 2);
      for (auto& p : r.mesh_parts) {
        p.shape = mesh_shape(p, p.indices, r.mesh_vertices, &triangles_tested);
        compound->addChildShape(btTransform::getIdentity(), p.shape.get());
      }
      return compound;
    }
  }
  return std::make_unique<btSphereShape>(0.005f);
}

void Impl::build_plan_map(ColliderRec& c, const btTransform& pose) {
  PlanMap& map = c.plan;
  map.clear();
  if (c.mesh_indices.size() < 3 * kPlanMapMinTriangles || c.comp == nullptr || c.comp->shape() != ColliderShape::Mesh ||
      !c.shape || c.shape->isConvex())
    return;
  std::vector<btVector3> w(c.mesh_vertices.size());
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = pose * c.mesh_vertices[i];
  const std::size_t n = c.mesh_indices.size() / 3;
  std::vector<PlanRect> rects(n);
  std::vector<float> spans(n);
  for (std::size_t t = 0; t < n; ++t) {
    rects[t] = plan_rect(w[std::size_t(c.mesh_indices[3 * t])], w[std::size_t(c.mesh_indices[3 * t + 1])],
                         w[std::size_t(c.mesh_indices[3 * t + 2])]);
    if (!(std::isfinite(rects[t].lx) && std::isfinite(rects[t].hx) && std::isfinite(rects[t].lz) &&
          std::isfinite(rects[t].hz)))
      return;
    spans[t] = rects[t].span();
  }
  // The grid spans the ordinary triangles only, so one huge triangle neither coarsens its
  // cells nor covers all of them; the big ones are tested by their bounds.
  const float big = big_span(spans);
  float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
  std::vector<Vec4> bigs;
  for (std::size_t t = 0; t < n; ++t) {
    const PlanRect& r = rects[t];
    if (spans[t] > big) {
      if (bigs.size() >= kPlanMaxBig) return;
      bigs.emplace_back(r.lx - kPlanMargin, r.lz - kPlanMargin, r.hx + kPlanMargin, r.hz + kPlanMargin);
      continue;
    }
    x0 = std::min(x0, r.lx);
    z0 = std::min(z0, r.lz);
    x1 = std::max(x1, r.hx);
    z1 = std::max(z1, r.hz);
  }
  if (!(x0 <= x1 && z0 <= z1)) return;
  x0 -= 2 * kPlanMargin;
  z0 -= 2 * kPlanMargin;
  x1 += 2 * kPlanMargin;
  z1 += 2 * kPlanMargin;
  const float cell = std::max({4.0f, (x1 - x0) / float(kPlanMaxCells), (z1 - z0) / float(kPlanMaxCells)});
  map.x0 = x0;
  map.z0 = z0;
  map.cell = cell;
  map.nx = std::clamp(int(std::ceil((x1 - x0) / cell)), 1, kPlanMaxCells);
  map.nz = std::clamp(int(std::ceil((z1 - z0) / cell)), 1, kPlanMaxCells);
  map.bits.assign((std::size_t(map.nx) * std::size_t(map.nz) + 63) / 64, 0);
  map.big = std::move(bigs);
  for (std::size_t t = 0; t < n; ++t) {
    if (spans[t] > big) continue;
    const PlanRect& r = rects[t];
    const int cx0 = plan_index(r.lx - kPlanMargin, map.x0, map.cell, map.nx);
    const int cx1 = plan_index(r.hx + kPlanMargin, map.x0, map.cell, map.nx);
    const int cz0 = plan_index(r.lz - kPlanMargin, map.z0, map.cell, map.nz);
    const int cz1 = plan_index(r.hz + kPlanMargin, map.z0, map.cell, map.nz);
    for (int z = cz0; z <= cz1; ++z)
      for (int x = cx0; x <= cx1; ++x) {
        const std::size_t bit = std::size_t(z) * std::size_t(map.nx) + std::size_t(x);
        map.bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
      }
  }
}

}  // namespace eng::physics_detail
