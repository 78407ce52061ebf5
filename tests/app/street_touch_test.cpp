// Career runs played by a finger on a small street through the real
// executable: what a player meets between coupling and the result card.
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs/pref_store.h"
#include "support/street_run.h"

namespace fs = std::filesystem;

namespace {

bool Shown(const std::string& trace, const std::string& dialogue) {
  return trace.find("\"name\":\"" + dialogue + "\",\"shown\":true") != std::string::npos;
}

// A bay facing north takes a rig that stands a little left of north as well
// as one a little right of it: headings wrap at 0/360.
TEST(StreetByTouch, ABayFacingNorthTakesARigEitherSideOfNorth) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  for (float heading : {358.0f, 2.0f}) {
    testing_support::TempFolder folder("street-north");
    testlayout::Street street;
    street.heading = heading;
    street.bay_heading = 0.0f;
    testlayout::MakeContent(folder / "content", {{"world/road_network.json", street.Json()}});
    const auto run = testlayout::RunLevel(folder, folder / "content", testlayout::kTouchToTheBay, 62);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.trace.find("\"coupled\":true"), std::string::npos) << "the fingers never coupled the trailer";
    EXPECT_TRUE(Shown(run.trace, "LevelComplete")) << "heading " << heading << ": the bay never took the rig";
    eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
    EXPECT_EQ(store.get_int("LevelNumber2"), 1) << heading;
  }
}

}  // namespace
