// Procedural meshes: closed, outward-facing, with the parts materials rely on.
#include <gtest/gtest.h>

#include "platform/render/components.h"

using namespace eng;

namespace {

// Signed volume from the triangles: positive when every face points outward.
float signed_volume(const Mesh& m, SubMesh sm) {
  double v = 0;
  // The i + 2 bound skips an incomplete triangle at the end of the range.
  for (std::uint32_t i = sm.first; i + 2 < sm.first + sm.count; i += 3) {
    Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
         c = m.vertices[m.indices[i + 2]].position;
    // Each triangle forms a tetrahedron with the origin, whose signed volume is this product over
    // 6. For a closed mesh the parts outside the solid cancel, while a flipped face subtracts its
    // share instead of adding it.
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(Meshes, SolidsAreOutwardFacingWithTheirVolume) {
  EXPECT_NEAR(signed_volume(*meshes::box({2, 3, 4}), meshes::box({2, 3, 4})->submesh(0)), 24.0f, 1e-3f);
  auto cyl = meshes::cylinder(1.0f, 2.0f, 64);
  // Radius 1 and height 2 give about 6.283. With 64 flat sides the volume is about 6.273, so the
  // tolerance of 0.05 covers the difference.
  EXPECT_NEAR(signed_volume(*cyl, cyl->submesh(0)), 3.14159f * 2.0f, 0.05f);
  // Normals agree with the winding.
  auto box = meshes::box();
  for (std::size_t i = 0; i < box->indices.size(); i += 3) {
    const auto& v = box->vertices;
    Vec3 a = v[box->indices[i]].position, b = v[box->indices[i + 1]].position, c = v[box->indices[i + 2]].position;
    // The cross product follows the winding, so a positive dot product means the stored normal
    // points to the same side.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), v[box->indices[i]].normal), 0.0f);
  }
}

TEST(Meshes, ModelsHaveTheirSubMeshesAndSitOnTheGround) {
  struct Case {
    const char* name;
    MeshPtr mesh;
    int submeshes;
  };
  const Case cases[] = {
      {"cab", meshes::truck_cab(), 4},     {"trailer", meshes::trailer(), 4}, {"building", meshes::building(), 3},
      {"tree", meshes::tree(), 2},         {"lamp", meshes::lamp_post(), 2},  {"road", meshes::road_strip(50), 3},
      {"wheel", meshes::wheel(), 2},       {"crate", meshes::cargo_crate(), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mesh->submesh_count(), c.submeshes) << c.name;
    std::uint32_t total = 0;
    for (int i = 0; i < c.mesh->submesh_count(); ++i) total += c.mesh->submesh(i).count;
    // The counts must add up to the whole index buffer, so indices left out of every submesh show
    // up as a shortfall.
    EXPECT_EQ(total, c.mesh->indices.size()) << c.name;
    // ASSERT stops at the first bad index instead of reporting every one of them.
    for (auto idx : c.mesh->indices) ASSERT_LT(idx, c.mesh->vertices.size()) << c.name;
    if (std::string(c.name) != "wheel") {
      EXPECT_NEAR(c.mesh->bounds_min.y, 0.0f, 0.01f) << c.name;
    }
  }
  // The road has dashed lane markings: many marking quads for a long strip.
  auto road = meshes::road_strip(90, 12, 2);
  // A quad takes six indices, so this asks for at least 12 quads, or 72 indices.
  EXPECT_GE(road->submesh(2).count / 6, 2u + 10u);
  EXPECT_NEAR(road->bounds_max.z, 90.0f, 1e-3f);
}

TEST(Camera, ViewportPointsKeepTheObjectsRightOnTheRight) {
  World world;
  GameObject* o = world.create("Cam");
  auto* cam = o->add<Camera>();
  o->set_position({0, 0, -10});
  // The viewport centre is 0.5, so a point to the right gives a larger x. The z result is the
  // distance ahead: from -10 to 0 is 10.
  Vec3 right = cam->world_to_viewport_point({5, 0, 0}, 16.0f / 9.0f);
  Vec3 up = cam->world_to_viewport_point({0, 3, 0}, 16.0f / 9.0f);
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-4f);
  EXPECT_GT(up.y, 0.5f);
  EXPECT_NEAR(right.z, 10.0f, 1e-3f);
  o->set_euler({0, 90, 0});  // now facing +x
  // The camera still stands at z = -10, so this point is 10 units straight ahead and lands in the
  // middle.
  Vec3 ahead = cam->world_to_viewport_point({10, 0, -10}, 1.0f);
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
  Vec3 origin;
  // The way back: the ray through the centre must point along +x, where the camera now faces.
  Vec3 dir = cam->viewport_ray({0.5f, 0.5f}, 1.0f, origin);
  EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
}

TEST(Camera, MainIsTheOneTaggedMainCamera) {
  World world;
  // Created first and left untagged, so taking simply the first camera would fail the check below.
  world.create("Other")->add<Camera>();
  GameObject* m = world.create("Main");
  m->set_tag("MainCamera");
  auto* main = m->add<Camera>();
  EXPECT_EQ(Camera::main(world), main);
  m->set_active(false);
  // With the tagged camera inactive, the lookup falls back to another active one.
  EXPECT_EQ(Camera::main(world), world.find("Other")->get<Camera>());
}

TEST(RenderSettings, GetFindsTheScenesOneOrMakesIt) {
  World world;
  RenderSettings& a = RenderSettings::get(world);
  a.fog = false;
  // Comparing addresses proves that the second call returned the same object, not an equal copy.
  EXPECT_EQ(&RenderSettings::get(world), &a);
  EXPECT_NE(world.find("Render Settings"), nullptr);
}

TEST(Quality, HigherLevelsNeverGiveLess) {
  // Comparing neighbours 0-1, 1-2 and 2-3 is enough to order all four levels.
  for (int q = 1; q <= 3; ++q) {
    QualityProfile lo = quality_profile(q - 1), hi = quality_profile(q);
    EXPECT_GE(hi.shadow_map, lo.shadow_map);
    EXPECT_GE(hi.msaa, lo.msaa);
    EXPECT_GE(hi.max_lights, lo.max_lights);
    EXPECT_GE(hi.draw_distance, lo.draw_distance);
  }
  EXPECT_EQ(quality_profile(-4).msaa, quality_profile(0).msaa);  // out of range clamps
  EXPECT_EQ(quality_profile(9).shadow_map, quality_profile(3).shadow_map);
}

}  // namespace
