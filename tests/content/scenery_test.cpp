// The content tables the quality and the cab view read: which scenery goes
// where at each quality level, and the cab's look-around limits.
#include <gtest/gtest.h>

#include "content/cab_view.h"
#include "content/scenery.h"

namespace {

// Loads the shipped scenery table and cab limits, then gives their parsers small broken texts. The
// scenery table holds a list of kinds and four quality levels, whose rows are indices into that
// list, so density is worked out by following each index to its spacing. A refused text has to
// name the key at fault and leave default data behind.
TEST(SceneryTable, EachShippedLevelIsAtLeastAsDenseAsTheOneBelow) {
  content::Loaded<content::SceneryTable> t = content::LoadScenery(content::Dir() + "/world/scenery.json");
  ASSERT_TRUE(t.status.ok) << t.status.message();
  // Sums the props per metre of one quality level: kinds spaced 10 and 20 metres apart give 0.1 +
  // 0.05 = 0.15. A longer row is therefore not enough by itself, as wide spacings add little.
  auto density = [&](std::size_t q) {
    float props_per_metre = 0.0f;
    for (int k : t.data.levels[q]) props_per_metre += 1.0f / t.data.kinds[static_cast<std::size_t>(k)].spacing;
    return props_per_metre;
  };
  // The comparison is strict, so two neighbouring levels with equal density fail.
  for (std::size_t q = 1; q < 4; ++q) EXPECT_GT(density(q), density(q - 1)) << q;
}

TEST(SceneryTable, BadEntriesAreRefusedWithTheirKey) {
  struct Case {
    const char* name;
    const char* text;
    const char* key;
  };
  // In the unknown kind row "a" is defined and "b" is not, so the key points at row 1, entry 0.
  const Case cases[] = {
      {"unknown model", R"({"kinds": {"a": {"model": "statue", "spacing": 10}}, "levels": [[], [], [], []]})", "kinds.a.model"},
      {"unknown kind", R"({"kinds": {"a": {"model": "tree", "spacing": 10}}, "levels": [["a"], ["b"], [], []]})", "levels[1][0]"},
      {"three levels", R"({"kinds": {}, "levels": [[], [], []]})", "levels"},
      {"spacing too small", R"({"kinds": {"a": {"model": "tree", "spacing": 1}}, "levels": [[], [], [], []]})", "kinds.a.spacing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::Loaded<content::SceneryTable> t = content::ParseScenery(c.text, "scenery.json");
    EXPECT_FALSE(t.status.ok);
    EXPECT_EQ(t.status.key, c.key);
    // Kinds that were read before the fault are dropped too, so no half-filled table gets out.
    EXPECT_TRUE(t.data.kinds.empty());
    for (const auto& row : t.data.levels) EXPECT_TRUE(row.empty());
  }
}

TEST(CabViewContent, TheShippedFileLoadsAndABadLimitIsRefusedWithItsKey) {
  content::Loaded<content::CabView> shipped = content::LoadCabView(content::Dir() + "/vehicles/cab.json");
  ASSERT_TRUE(shipped.status.ok) << shipped.status.message();
  // Yaw 0 has to lie strictly between the limits, so the view can turn to both sides of it.
  EXPECT_LT(shipped.data.min_yaw, 0.0f);
  EXPECT_GT(shipped.data.max_yaw, 0.0f);
  content::Loaded<content::CabView> bad = content::ParseCabView(R"({"max_pitch": -10})", "cab.json");
  EXPECT_FALSE(bad.status.ok);
  EXPECT_EQ(bad.status.key, "max_pitch");
  EXPECT_FLOAT_EQ(bad.data.max_pitch, 15.0f) << "the defaults stand in";
}

}  // namespace
