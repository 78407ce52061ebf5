// content/world/service_station.json: accepted as written, refused whole with
// the key and the reason on a bad value.
#include <gtest/gtest.h>

#include "content/service_station.h"

namespace {

TEST(ServiceStationContent, ReadsTheMechanicsAndTheLevelsThatCallThere) {
  // The message texts sit in a raw string, so the JSON needs no escaped quotes. The second
  // argument only names the source for error messages.
  auto r = content::ParseServiceStation(
      R"({"levels": [11, 3], "mechanics": [{"type": "TyreOpening", "task": "Tyre", "seconds": 4, "home": [7, 0, 2]}]})", "s.json");
  ASSERT_TRUE(r.status.ok) << r.status.message();
  ASSERT_EQ(r.data.mechanics.size(), 1u);
  EXPECT_EQ(r.data.mechanics[0].task, "Tyre");
  EXPECT_FLOAT_EQ(r.data.mechanics[0].seconds, 4.0f);
  EXPECT_FLOAT_EQ(r.data.mechanics[0].home.x, 7.0f);
  // The levels keep the order of the file, 11 before 3, since vector equality compares position by
  // position.
  EXPECT_EQ(r.data.levels, (std::vector<int>{11, 3}));
}

TEST(ServiceStationContent, ABadValueRefusesTheFileNamingItsKey) {
  struct Case {
    const char* text;
    const char* key;
  };
  // Each text breaks one value and is otherwise well formed, so the key expected can only come
  // from that value. A home of two numbers is named as a whole, while a bad level is named by its
  // index, levels[0].
  for (const Case& c : {Case{R"({"mechanics": [{"type": "Painter", "task": "t", "seconds": 1, "home": [0, 0, 0]}]})", "mechanics[0].type"},
                        Case{R"({"mechanics": [{"type": "EngineCheck", "task": "t", "seconds": -1, "home": [0, 0, 0]}]})", "mechanics[0].seconds"},
                        Case{R"({"mechanics": [{"type": "EngineCheck", "task": "t", "seconds": 1, "home": [0, 0]}]})", "mechanics[0].home"},
                        Case{R"({"mechanics": [], "levels": ["eleven"]})", "levels[0]"}}) {
    auto r = content::ParseServiceStation(c.text, "s.json");
    EXPECT_FALSE(r.status.ok) << c.text;
    EXPECT_EQ(r.status.key, c.key) << r.status.message();
    EXPECT_TRUE(r.data.mechanics.empty() && r.data.levels.empty()) << "nothing of a refused file is used";
  }
}

}  // namespace
