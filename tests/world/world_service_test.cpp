// The world's meshes made a slice a frame (the browser's loading screen) against all at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/scene/world.h"
#include "world/world_service.h"

namespace {

// What a chunk's parts draw: index counts, bounds and kinds (none: a part without a mesh).
struct Drawn {
  std::size_t indices = 0;
  glm::vec3 min{0.0f}, max{0.0f};
  std::vector<world::MaterialKind> kinds;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> Summary(const std::vector<world::RenderChunk>& chunks) {
  std::vector<Drawn> out;
  for (const auto& c : chunks)
    for (const world::RenderChunk::Part* p : {&c.solids, &c.surfaces})
      out.push_back(p->mesh ? Drawn{p->mesh->index_count(), p->mesh->bounds_min, p->mesh->bounds_max, p->kinds} : Drawn{});
  return out;
}

const std::filesystem::path kCache = std::filesystem::temp_directory_path() / "longhaul_world_service_test";

}  // namespace

TEST(WorldService, RenderChunksMadeInSlicesMatchThoseMadeAtOnce) {
  std::vector<Drawn> whole;
  std::size_t chunks = 0;
  {
    eng::World world;
    auto& at_once = world.service<world::WorldService>();
    at_once.set_cache_dir(kCache);
    const std::vector<world::RenderChunk>* made = at_once.render_chunks();
    ASSERT_NE(made, nullptr);
    chunks = made->size();
    whole = Summary(*made);
  }
  eng::World world;
  auto& sliced = world.service<world::WorldService>();
  sliced.set_cache_dir(kCache);
  EXPECT_EQ(sliced.geometry_progress(), 0.0f);
  int geometry_steps = 0, mesh_steps = 0;
  while (!sliced.prepare_geometry(1e-9)) ASSERT_LT(++geometry_steps, 1000000);
  EXPECT_GT(geometry_steps, 100);
  EXPECT_EQ(sliced.geometry_progress(), 1.0f);
  float last = sliced.render_chunks_progress();
  EXPECT_EQ(last, 0.0f);
  while (!sliced.prepare_render_chunks(1e-9)) {
    ASSERT_LT(++mesh_steps, 1000000);
    ASSERT_GT(sliced.render_chunks_progress(), last);  // a chunk a step
    last = sliced.render_chunks_progress();
  }
  EXPECT_EQ(static_cast<std::size_t>(mesh_steps + 1), chunks);
  EXPECT_EQ(sliced.render_chunks_progress(), 1.0f);

  const std::vector<world::RenderChunk>* parts = sliced.render_chunks();
  ASSERT_NE(parts, nullptr);
  EXPECT_TRUE(Summary(*parts) == whole);
  // Asked again, the same meshes: made once for every scene load.
  EXPECT_EQ(sliced.render_chunks(), parts);
  EXPECT_TRUE(sliced.prepare_render_chunks(1e-9));
}
