// The shipped models load through the glTF reader with the parts the game binds, every cargo the
// catalogue names has its model, rim sets show their face from outside with depth behind the
// flange, far versions are cheaper and match their near ones by material, and a damaged model file
// gives an error naming it, never a crash or a half-read mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temp_folder.h"
#include "content/status.h"
#include "content/vehicle_catalogue.h"
#include "platform/render/model.h"
#include "platform/scene/world.h"
#include "scenes/scene_models.h"

namespace {

std::string ModelPath(const std::string& name) { return content::Dir() + "/models/" + name + ".glb"; }

eng::ModelPtr Load(const std::string& name) {
  eng::ModelLoad l = eng::load_model(ModelPath(name));
  EXPECT_TRUE(l.model) << l.error;
  return l.model;
}

std::size_t Triangles(const eng::Model& m) { return m.mesh->index_count() / 3; }

TEST(SceneModels, EveryTruckIsItsOwnCabOnTheSharedChassis) {
  std::vector<std::vector<float>> outlines;  // per truck: roof, back of the paint
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("truck_" + std::to_string(i));
    eng::ModelPtr l = Load("truck_" + std::to_string(i));
    ASSERT_TRUE(l);
    const eng::Model& m = *l;
    ASSERT_EQ(m.mesh->submesh_count(), static_cast<int>(m.materials.size()));
    for (const char* part : {"Paint", "Glass", "Trim", "Chrome", "Lamp", "Rear", "Amber", "Frame"})
      EXPECT_GE(m.material_index(part), 0) << "no " << part;
    for (int s = 0; s < m.mesh->submesh_count(); ++s) EXPECT_GT(m.mesh->submesh(s).count, 0u);
    // Wider than the wheels' track only by the mirrors; long enough to carry the fifth wheel.
    EXPECT_LT(m.mesh->bounds_max.x, 1.6f);
    EXPECT_GT(m.mesh->bounds_min.x, -1.6f);
    EXPECT_GT(m.mesh->bounds_min.y, 0.2f);  // steps and skids clear the road
    EXPECT_LT(m.mesh->bounds_min.y, 0.9f);  // and reach below the frame
    EXPECT_GT(m.mesh->bounds_max.z, 3.3f);
    EXPECT_LT(m.mesh->bounds_min.z, -3.2f);
    // A shaped truck, within a phone's budget, and a far version a fraction of it.
    EXPECT_GE(Triangles(m), 5000u);
    EXPECT_LE(Triangles(m), 20000u);
    eng::ModelPtr far = Load("truck_" + std::to_string(i) + "_far");
    ASSERT_TRUE(far);
    EXPECT_LT(Triangles(*far) * 3, Triangles(m));
    const eng::SubMesh paint = m.mesh->submesh(m.material_index("Paint"));
    float roof = 0, back = 10;
    for (std::uint32_t k = paint.first; k < paint.first + paint.count; ++k) {
      const eng::Vec3 p = m.mesh->vertices[m.mesh->indices[k]].position;
      roof = std::max(roof, p.y);
      if (p.y > 2.0f) back = std::min(back, p.z);
    }
    // The cab's back stays clear of a trailer swinging round the fifth wheel.
    EXPECT_GT(back, -0.3f);
    outlines.push_back({roof, back});
  }
  for (std::size_t a = 0; a < outlines.size(); ++a)
    for (std::size_t b = a + 1; b < outlines.size(); ++b)
      EXPECT_NE(outlines[a], outlines[b]) << "trucks " << a << " and " << b << " share a cab outline";
}

// The nearest triangle a ray from +x meets at (y, z) on the wheel's face, or none.
struct Hit {
  bool any = false;
  bool faces_out = false;
  float x = 0.0f;
};
Hit RayFromOutside(const eng::Model& m, float y, float z) {
  Hit best;
  const eng::Mesh& mesh = *m.mesh;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const eng::Vec3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
                    c = mesh.vertices[mesh.indices[t + 2]].position;
    // Barycentric test in the (y, z) plane, then x on the triangle's plane.
    const float d = (b.y - a.y) * (c.z - a.z) - (c.y - a.y) * (b.z - a.z);
    if (std::abs(d) < 1e-12f) continue;
    const float u = ((y - a.y) * (c.z - a.z) - (c.y - a.y) * (z - a.z)) / d;
    const float v = ((b.y - a.y) * (z - a.z) - (y - a.y) * (b.z - a.z)) / d;
    if (u < 0 || v < 0 || u + v > 1) continue;
    const float x = a.x + u * (b.x - a.x) + v * (c.x - a.x);
    if (best.any && x <= best.x) continue;
    best = {true, glm::cross(b - a, c - a).x > 0.0f, x};
  }
  return best;
}

// Every rim set's face is seen from outside: what a ray from the wheel's outer side meets first
// faces it (the renderer culls faces turned away), and the face lies well behind the flange.
TEST(SceneModels, EveryRimSetShowsItsFaceWithDepthBehindTheFlange) {
  for (const char* name : {"wheel_star", "wheel_spoke", "wheel_disc"}) {
    SCOPED_TRACE(name);
    eng::ModelPtr rim = Load(name);
    ASSERT_TRUE(rim);
    ASSERT_GE(rim->material_index("Rim"), 0);
    const float flange = rim->mesh->bounds_max.x;
    int seen = 0, facing = 0, deep = 0;
    for (float r = 0.04f; r < 0.29f; r += 0.025f)
      for (int k = 0; k < 24; ++k) {
        const float a = 6.2831853f * (static_cast<float>(k) + 0.3f) / 24.0f;
        Hit h = RayFromOutside(*rim, std::cos(a) * r, std::sin(a) * r);
        if (!h.any) continue;
        ++seen;
        facing += h.faces_out;
        if (r > 0.18f) deep += flange - h.x > 0.03f;
      }
    ASSERT_GT(seen, 200) << "the rim does not cover the wheel's middle";
    EXPECT_GE(facing * 100, seen * 98) << "parts of the rim's face are turned into the wheel";
    EXPECT_GT(deep, 20) << "the face sits flush with the flange: no dish";
  }
}

TEST(SceneModels, WheelsTrailerCargoAndCarsLoadWithTheirBoundMaterials) {
  struct Case {
    std::string name;
    std::vector<std::string> materials;  // ones the game binds or looks up
  };
  std::vector<Case> cases = {{"tyre", {"Tyre"}},
                             {"trailer_chassis", {"Paint", "Rear", "Amber"}},
                             {"landing_legs", {"Frame"}},
                             {"light_bar", {"Chrome"}},
                             {"cargo_car_deck", {"Paint"}}};
  for (const char* car : {"car_hatchback", "car_saloon", "car_van", "car_pickup"})
    cases.push_back({car, {"Paint", "Glass", "HeadLamp", "TailLamp", "BrakeLamp", "IndicatorLeft", "IndicatorRight"}});
  // Every cargo the trailer's catalogue can carry has its piece's model.
  eng::Log log;
  const content::VehicleCatalogueData data = content::LoadVehicleCatalogue(log).data;
  std::set<std::string> cargo;
  for (const content::CargoSpec& c : data.trailer.cargo) cargo.insert(c.model);
  ASSERT_GE(cargo.size(), 12u) << "kinds of cargo share a look";
  for (const std::string& c : cargo) cases.push_back({"cargo_" + c, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::ModelPtr m = Load(c.name);
    ASSERT_TRUE(m);
    for (const std::string& mat : c.materials) EXPECT_GE(m->material_index(mat), 0) << mat;
    EXPECT_GT(m->mesh->index_count(), 0u);
    EXPECT_LE(m->materials.size(), c.name.rfind("cargo_", 0) == 0 ? 2u : 9u) << "a load of pieces costs a draw per material";
  }
  // The container's colour goes on its first material, which must be the paint.
  EXPECT_EQ(Load("cargo_container")->material_index("Paint"), 0);
}

// A far version is drawn with the near one's materials: its sub-meshes are put in the near one's
// material order, and one the near model lacks is left out.
TEST(SceneModels, AFarVersionIsMatchedToTheNearModelByMaterialName) {
  eng::World w;
  eng::GameObject* o = w.create("Truck");
  eng::MeshRenderer* r = scenes::AddModel(o, "truck_3", {}, nullptr, 55.0f);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->lod_mesh);
  EXPECT_EQ(r->lod_distance, 55.0f);
  eng::ModelPtr near = Load("truck_3"), far = Load("truck_3_far");
  ASSERT_TRUE(near && far);
  ASSERT_EQ(r->lod_mesh->submesh_count(), near->mesh->submesh_count());
  for (std::size_t i = 0; i < near->materials.size(); ++i) {
    const int j = far->material_index(near->materials[i].name);
    EXPECT_EQ(r->lod_mesh->submesh(static_cast<int>(i)).count, j >= 0 ? far->mesh->submesh(j).count : 0u)
        << near->materials[i].name;
  }
  // A model without a far version draws the same mesh at any distance.
  eng::MeshRenderer* plain = scenes::AddModel(w.create("Legs"), "landing_legs");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->lod_mesh);
}

TEST(SceneModels, ADamagedFileIsAnErrorNamingIt) {
  testing_support::TempFolder dir("models");
  std::ifstream in(ModelPath("horns"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 100u);
  std::string bad_index = good;  // an index far beyond the vertices, patched into the binary chunk
  bad_index.replace(bad_index.size() - 4, 4, std::string("\xff\xff\xff\x0f", 4));
  struct Case {
    const char* file;
    std::string bytes;
  };
  const Case cases[] = {{"empty.glb", ""}, {"text.glb", "not a model"}, {"truncated.glb", good.substr(0, good.size() / 2)},
                        {"index.glb", bad_index}};
  for (const Case& c : cases) {
    const std::string path = (dir / c.file).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    eng::ModelLoad l = eng::load_model(path);
    EXPECT_FALSE(l.model) << c.file;
    EXPECT_NE(l.error.find(path), std::string::npos) << l.error;
  }
  eng::ModelLoad missing = eng::load_model((dir / "missing.glb").string());
  EXPECT_FALSE(missing.model);
  EXPECT_FALSE(missing.error.empty());
}

}  // namespace
