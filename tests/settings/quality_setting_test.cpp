// The player's graphics quality applied to a gameplay scene when it is
// built: the scenery of that level, sky, fog, light, anti-aliasing and the
// per-level objects.
#include "settings/quality_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_storage.h"
#include "platform/device/device.h"

namespace {

// A gameplay scene's few objects the quality touches.
class QualityScene {
 public:
  using GameObject = eng::GameObject;
  // Builds the component for `quality` on a device of `memory_mb`; template
  // i names its object "Set i".
  QualitySetting* Build(int quality, int memory_mb, int layers = 4) {
    world.device().set_memory_mb(memory_mb);
    // The store is created only when there is no instance yet, so a second Build in the same world
    // reuses it.
    if (!DataStorage::instance) world.create("DataStorage")->add<DataStorage>();
    DataStorage::instance->QualitySettingIndex(quality);
    GameObject* cam = world.create("Main Camera");
    cam->set_tag("MainCamera");
    main = cam->add<eng::Camera>();
    sun = world.create("Sun");
    // Sun and sky start inactive, so finding one active later proves that the component switched
    // it on.
    sun->set_active(false);
    sky = world.create("DynamicSky");
    sky->set_active(false);
    GameObject* o = world.create("QualitySetting");
    // The object stays inactive while the fields are filled, because the component must not apply
    // a quality before its templates, levels and objects are set.
    o->set_active(false);
    auto* q = o->add<QualitySetting>();
    for (int i = 0; i < 5; ++i)
      q->scenery_templates.push_back({"Set " + std::to_string(i), [](GameObject&) {}});
    // Row q holds the template indexes for quality q: quality 1 places "Set 0" and "Set 1", and
    // quality 3 places all five.
    q->scenery_levels = {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3, 4}};
    layer.clear();
    for (int i = 0; i < layers; ++i) {
      layer.push_back(world.create("Layer" + std::to_string(i)));
      q->per_layer.push_back(layer.back());
    }
    q->random_skybox = sky;
    q->directional_light = sun;
    // Activation does the work: callers read the placed scenery and the sky straight after Build,
    // without running a frame.
    o->set_active(true);
    return q;
  }
  // Names come back in placement order, which the level test compares too. Every reference in
  // `placed` must still point to a live object.
  std::vector<std::string> Placed(const QualitySetting& q) const {
    std::vector<std::string> names;
    for (const auto& r : q.placed) names.push_back(r->name());
    return names;
  }
  eng::World world;
  eng::Camera* main = nullptr;
  GameObject* sun = nullptr;
  GameObject* sky = nullptr;
  std::vector<GameObject*> layer;
};

class Quality : public ::testing::Test, public QualityScene {};

TEST(QualityLevels, EachLevelPlacesItsSceneryAndPicksSkyFogAndAntiAliasing) {
  struct Case {
    int quality, memory;
    std::vector<std::string> placed;
    bool top;
    bool msaa;
  };
  const std::vector<Case> cases = {
      {0, 4000, {"Set 0"}, false, false},
      {1, 4000, {"Set 0", "Set 1"}, false, true},
      {2, 4000, {"Set 0", "Set 1", "Set 2"}, false, true},
      {3, 4000, {"Set 0", "Set 1", "Set 2", "Set 3", "Set 4"}, true, true},
      // The top level on a small device: the scenery and fixed sky of the level below.
      {3, 1000, {"Set 0", "Set 1", "Set 2"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " at " + std::to_string(c.memory) + " MB");
    // A new scene for each case keeps the sky, fog and placed objects of one quality from leaking
    // into the next.
    QualityScene scene;
    QualitySetting* q = scene.Build(c.quality, c.memory);
    EXPECT_EQ(scene.Placed(*q), c.placed);
    EXPECT_EQ(q->top_quality(), c.top);
    auto& look = eng::RenderSettings::get(scene.world);
    EXPECT_EQ(look.fog, c.top);
    EXPECT_EQ(scene.sky->active_self(), c.top);
    if (!c.top) {
      EXPECT_TRUE(scene.sun->active_self());
      EXPECT_EQ(look.ambient_mode, eng::AmbientMode::Flat);
      EXPECT_EQ(look.sky_top.b, q->fix_skybox.top.b);
    }
    EXPECT_EQ(scene.main->allow_msaa, c.msaa);
    // The per-level object follows the stored quality, not the reduced one: quality 3 at 1000 MB
    // places the scenery of level 2 but still activates layer 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.layer[static_cast<std::size_t>(i)]->active_self(), i == c.quality) << i;
  }
}

TEST_F(Quality, ALevelBeyondThePerLevelListLeavesEveryObjectInactive) {
  // Quality 3 has no entry in a list of two. The index is not brought down to the last object;
  // both are simply switched off.
  Build(3, 4000, 2);
  EXPECT_FALSE(layer[0]->active_self());
  EXPECT_FALSE(layer[1]->active_self());
}

}  // namespace
