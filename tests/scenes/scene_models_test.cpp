// The shipped models load through the glTF reader with the parts the game binds, and a damaged
// model file gives an error naming it, never a crash or a half-read mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../app/temp_folder.h"
#include "content/status.h"
#include "platform/render/model.h"

namespace {

std::string ModelPath(const std::string& name) { return content::Dir() + "/models/" + name + ".glb"; }

TEST(SceneModels, EveryTruckIsItsOwnCabOnTheSharedChassis) {
  std::vector<std::vector<float>> outlines;  // per truck: width, roof, length of the paint
  for (int i = 0; i < 5; ++i) {
    eng::ModelLoad l = eng::load_model(ModelPath("truck_" + std::to_string(i)));
    ASSERT_TRUE(l.model) << l.error;
    const eng::Model& m = *l.model;
    ASSERT_EQ(m.mesh->submesh_count(), static_cast<int>(m.materials.size()));
    for (const char* part : {"Paint", "Glass", "Trim", "Chrome", "Lamp", "Rear", "Amber", "Frame"})
      EXPECT_GE(m.material_index(part), 0) << "truck_" << i << " has no " << part;
    for (int s = 0; s < m.mesh->submesh_count(); ++s) EXPECT_GT(m.mesh->submesh(s).count, 0u);
    // Wider than the wheels' track only by the mirrors; long enough to carry the fifth wheel.
    EXPECT_LT(m.mesh->bounds_max.x, 1.6f);
    EXPECT_GT(m.mesh->bounds_min.x, -1.6f);
    EXPECT_GT(m.mesh->bounds_min.y, 0.2f);  // steps and skids clear the road
    EXPECT_LT(m.mesh->bounds_min.y, 0.9f);  // and reach below the frame
    EXPECT_GT(m.mesh->bounds_max.z, 3.3f);
    EXPECT_LT(m.mesh->bounds_min.z, -3.2f);
    const eng::SubMesh paint = m.mesh->submesh(m.material_index("Paint"));
    float roof = 0, back = 10;
    for (std::uint32_t k = paint.first; k < paint.first + paint.count; ++k) {
      const eng::Vec3 p = m.mesh->vertices[m.mesh->indices[k]].position;
      roof = std::max(roof, p.y);
      if (p.y > 2.0f) back = std::min(back, p.z);
    }
    outlines.push_back({roof, back});
  }
  for (std::size_t a = 0; a < outlines.size(); ++a)
    for (std::size_t b = a + 1; b < outlines.size(); ++b)
      EXPECT_NE(outlines[a], outlines[b]) << "trucks " << a << " and " << b << " share a cab outline";
}

TEST(SceneModels, WheelsTrailerAndCargoLoadWithTheirBoundMaterials) {
  struct Case {
    const char* name;
    const char* material;  // one the game swaps for its own
  };
  const Case cases[] = {{"tyre", "Tyre"}, {"wheel_star", "Rim"}, {"wheel_spoke", "Rim"}, {"wheel_disc", "Rim"},
                        {"trailer_chassis", "Paint"}, {"cargo_crates", "Paint"}, {"cargo_container", "Paint"},
                        {"cargo_tank", "Paint"}, {"cargo_logs", "Bark"}, {"light_bar", "Chrome"}};
  for (const Case& c : cases) {
    eng::ModelLoad l = eng::load_model(ModelPath(c.name));
    ASSERT_TRUE(l.model) << l.error;
    EXPECT_GE(l.model->material_index(c.material), 0) << c.name;
    EXPECT_GT(l.model->mesh->index_count(), 0u) << c.name;
  }
  // The container's colour goes on its first material, which must be the paint.
  EXPECT_EQ(eng::load_model(ModelPath("cargo_container")).model->material_index("Paint"), 0);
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
