// The free-roaming layout of content/free_mode.json: the shipped file, and
// damaged files refused as a whole with the key and the reason.
#include <gtest/gtest.h>

#include <string>

#include "content/free_mode_content.h"
#include "platform/log/log.h"

namespace {

// Parses the free-roaming layout from the shipped file and from text held in memory. kGood is a
// small valid layout with one spot that drops at a lot and one that drops at a parking bay, so
// both forms are read. Damaged swaps one piece of it to make each broken variant but the last, and
// the tests compare the status key, the reason and the data that come back.
const std::string kGood = R"({"reoffer_distance": 90, "trailer_offset": [20, -4],
  "truck_starts": ["destination_00", "destination_01"],
  "spots": [{"job_spot": "job_spot_00", "drop_lot": "job_09", "cargo": ["Fruits", "TreeLogs"]},
            {"job_spot": "job_spot_01", "drop_parking": "drop_parking_07", "bay": 2, "cargo": ["OilDrums"]}]})";

// Replaces only the first occurrence of `from`, which must be in kGood: otherwise find gives npos
// and replace throws std::out_of_range.
std::string Damaged(const std::string& from, const std::string& to) {
  std::string s = kGood;
  s.replace(s.find(from), from.size(), to);
  return s;
}

TEST(FreeModeLayout, ShippedLayoutLoadsWithEverySpotOfferingAndADropPoint) {
  eng::Log log;
  const auto f = content::LoadFreeMode(log);
  ASSERT_TRUE(f.status.ok) << f.status.message();
  EXPECT_FALSE(f.data.truck_starts.empty());
  ASSERT_FALSE(f.data.spots.empty());
  for (const auto& s : f.data.spots) {
    EXPECT_FALSE(s.cargo.empty()) << s.job_spot;
    // Comparing the two emptiness flags for inequality demands exactly one drop point: both set or
    // both empty makes the flags equal and fails.
    EXPECT_NE(s.drop_parking.empty(), s.drop_lot.empty()) << s.job_spot;
  }
}

TEST(FreeModeLayout, ReadsEveryFieldOfAGoodFile) {
  const auto f = content::ParseFreeMode(kGood, "free_mode.json");
  ASSERT_TRUE(f.status.ok) << f.status.message();
  EXPECT_FLOAT_EQ(f.data.reoffer_distance, 90.0f);
  EXPECT_FLOAT_EQ(f.data.trailer_offset[1], -4.0f);
  ASSERT_EQ(f.data.spots.size(), 2u);
  EXPECT_EQ(f.data.spots[0].drop_lot, "job_09");
  // The order of the cargo list is kept as well as its contents.
  EXPECT_EQ(f.data.spots[0].cargo, (std::vector<ItemName>{ItemName::Fruits, ItemName::TreeLogs}));
  EXPECT_EQ(f.data.spots[1].drop_parking, "drop_parking_07");
  EXPECT_EQ(f.data.spots[1].bay, 2);
}

TEST(FreeModeLayout, DamagedFilesAreRefusedNamingKeyAndReasonAndGiveNoSpots) {
  struct Case {
    const char* what;
    std::string text, key, reason;
  };
  // Indexes in the keys count from 0, so replacing TreeLogs, second in the first spot, is reported
  // as spots[0].cargo[1]. The "no drop point" case also removes the trailing comma, which keeps
  // the text valid JSON and leaves the drop rule as the reason. Text that is not JSON has no key
  // to name, so its key is empty.
  const Case cases[] = {
      {"unknown cargo", Damaged("\"TreeLogs\"", "\"Pianos\""), "spots[0].cargo[1]", "'Pianos' is not one of"},
      {"four job options", Damaged("[\"OilDrums\"]", "[\"OilDrums\", \"Fruits\", \"Generator\", \"Petroleum\"]"),
       "spots[1].cargo", "at most 3"},
      {"no cargo", Damaged("[\"OilDrums\"]", "[]"), "spots[1].cargo", "at least 1"},
      {"both drop points", Damaged("\"drop_lot\": \"job_09\"", "\"drop_lot\": \"job_09\", \"drop_parking\": \"x\""),
       "spots[0]", "one of drop_parking and drop_lot"},
      {"no drop point", Damaged("\"drop_lot\": \"job_09\", ", ""), "spots[0]", "one of drop_parking and drop_lot"},
      {"negative bay", Damaged("\"bay\": 2", "\"bay\": -1"), "spots[1].bay", "at least 0"},
      {"no truck starts", Damaged("[\"destination_00\", \"destination_01\"]", "[]"), "truck_starts", "at least 1"},
      {"spot name not text", Damaged("\"job_spot_01\"", "7"), "spots[1].job_spot", "text"},
      {"not JSON", "{", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto f = content::ParseFreeMode(c.text, "free_mode.json");
    EXPECT_FALSE(f.status.ok);
    EXPECT_EQ(f.status.key, c.key) << f.status.message();
    // Only part of the reason is matched, so the rest of the wording may change without breaking
    // the table.
    EXPECT_NE(f.status.reason.find(c.reason), std::string::npos) << f.status.message();
    // Refusal is all or nothing: when spots[1] is the damaged one, the sound spots[0] and the
    // truck starts before it must not come through either.
    EXPECT_TRUE(f.data.spots.empty());
    EXPECT_TRUE(f.data.truck_starts.empty());
  }
}

}  // namespace
