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
    const auto run = testlayout::RunLevel(folder, folder / "content", testlayout::kTouchToTheBay, 56);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.trace.find("\"coupled\":true"), std::string::npos) << "the fingers never coupled the trailer";
    EXPECT_TRUE(Shown(run.trace, "LevelComplete")) << "heading " << heading << ": the bay never took the rig";
    eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
    EXPECT_EQ(store.get_int("LevelNumber2"), 1) << heading;
  }
}

// The heading of the trace's truck line, or -1.
float Heading(const std::string& trace) {
  const std::string key = "\"heading\":";
  const auto at = trace.rfind(key);  // the last truck line: where the run ended
  return at == std::string::npos ? -1.0f : std::stof(trace.substr(at + key.size()));
}

// How far the truck turned left of east (the street's heading), in degrees.
float LeftOfEast(const std::string& trace) {
  const float h = Heading(trace);
  return h < 0.0f ? 0.0f : std::fmod(90.0f - h + 360.0f, 360.0f);
}

// The trace's line saying the run stopped because `widget` could not be touched.
std::string Refusal(const std::string& trace) {
  const auto at = trace.find("touch refused: ");
  return at == std::string::npos ? std::string() : trace.substr(at, trace.find('\n', at) - at);
}

// Pause, Settings, one step of the steering mode (`arrow` "SteeringRight" or
// "SteeringLeft"), close, resume: fingers only, on the running level.
std::string ChangeSteeringMode(const std::string& arrow) {
  return R"({"at": 0.3, "touch": "StartGameButton"}
{"at": 0.5, "touch": "EngnieStartButton"}
{"at": 2.0, "touch": "PauseButton"}
{"at": 2.5, "touch": "SettingButton"}
{"at": 3.0, "touch": ")" + arrow + R"("}
{"at": 3.5, "touch": "SettingCloseButton"}
{"at": 4.0, "touch": "ResumeButton"}
{"at": 4.5, "touch": "ThrottlePedal", "seconds": 4}
)";
}

// The steering mode changed on the pause card's settings takes effect at once:
// wheel to arrows brings up the arrows, which steer; arrows to wheel puts the
// wheel back, which steers, and the arrows go.
TEST(StreetByTouch, TheSteeringModeChangedWhileDrivingSwapsTheControls) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("street-steering");
  testlayout::MakeContent(folder / "content", {{"world/road_network.json", testlayout::Street{}.Json()}});
  {
    SCOPED_TRACE("wheel to arrows");
    const auto run = testlayout::RunLevel(
        folder, folder / "content",
        ChangeSteeringMode("SteeringRight") + R"({"at": 5.0, "touch": "SteerLeftButton", "seconds": 3}
{"at": 8.2, "touch": "SteeringWheel"}
)",
        9);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(Refusal(run.trace).find("\\\"SteeringWheel\\\""), std::string::npos)
        << "the run should end at the touch of the hidden wheel, not at: " << Refusal(run.trace);
    const float left = LeftOfEast(run.trace);
    EXPECT_GT(left, 10.0f) << "the left arrow did not steer";
    EXPECT_LT(left, 180.0f);
  }
  {
    SCOPED_TRACE("arrows to wheel");
    {
      eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
      ASSERT_EQ(store.get_int("SteeringOption"), 1) << "the first run stored the arrows";
    }
    // The wheel's middle is 169, 157 at 1280 x 720: a thumb from its right edge three quarters round
    // to the left (over the top) and held there.
    std::string held = "[[269, 157], [169, 257], [69, 157], [169, 57]";
    for (int i = 0; i < 12; ++i) held += ", [169, 57]";
    const auto run = testlayout::RunLevel(
        folder, folder / "content",
        ChangeSteeringMode("SteeringLeft") + R"({"at": 5.0, "drag": )" + held + R"(], "seconds": 3}
{"at": 8.2, "touch": "SteerLeftButton"}
)",
        9);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(Refusal(run.trace).find("\\\"SteerLeftButton\\\""), std::string::npos)
        << "the run should end at the touch of the hidden arrow, not at: " << Refusal(run.trace);
    const float left = LeftOfEast(run.trace);
    EXPECT_GT(left, 10.0f) << "the wheel did not steer";
    EXPECT_LT(left, 180.0f);
  }
}

// While free roaming is locked, the pause card offers it for a video: the
// offer opens the mode-unlock card, the video opens free roaming for good and
// the drive goes on; once open, the offer is gone.
TEST(StreetByTouch, ThePauseCardOffersFreeRoamingForAVideo) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("street-mode-video");
  testlayout::MakeContent(folder / "content", {{"world/road_network.json", testlayout::Street{}.Json()}});
  const std::string pause = R"({"at": 0.3, "touch": "StartGameButton"}
{"at": 0.5, "touch": "EngnieStartButton"}
{"at": 2.0, "touch": "PauseButton"}
{"at": 2.5, "touch": "FreeRoamingOfferButton"}
)";
  const auto run = testlayout::RunLevel(folder, folder / "content", pause + R"({"at": 3.0, "touch": "ModeVideoButton"}
{"at": 3.5, "touch": "ThrottlePedal", "seconds": 0.5}
)", 4.5);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Shown(run.trace, "ModeVideoDialogue"));
  EXPECT_NE(run.trace.find("\"name\":\"ModeVideoDialogue\",\"shown\":false"), std::string::npos);
  EXPECT_NE(run.trace.find("Free roaming unlocked by a video"), std::string::npos);
  {
    eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
    EXPECT_EQ(store.get_int("FreeRoaming"), 1);
    EXPECT_EQ(store.get_int("LevelNumber5"), 0) << "the levels themselves stay locked";
  }
  const auto again = testlayout::RunLevel(folder, folder / "content", pause, 3);
  EXPECT_EQ(again.status, 2) << "free roaming is open: no offer on the pause card";
  EXPECT_NE(Refusal(again.trace).find("FreeRoamingOfferButton"), std::string::npos) << Refusal(again.trace);
}

// The game time of the first trace line holding `what`, or -1.
double At(const std::string& trace, const std::string& what) {
  const auto at = trace.find(what);
  if (at == std::string::npos) return -1.0;
  const auto line = trace.rfind('\n', at) + 1;
  return std::stod(trace.substr(line + 5));  // {"t":
}

// The drop bay takes the rig and the camera flies round it before the result;
// the Skip button, shown only while it flies, cuts the flight short.
TEST(StreetByTouch, TheDeliveryEndsWithAFlightRoundTheRigThatSkipCuts) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("street-flight");
  testlayout::MakeContent(folder / "content", {{"world/road_network.json", testlayout::Street{}.Json()}});
  {
    SCOPED_TRACE("watched");
    const auto run = testlayout::RunLevel(folder, folder / "content", testlayout::kTouchToTheBay, 58);
    ASSERT_EQ(run.status, 0) << run.output;
    const double parked = At(run.trace, "Parking bonus 500"), done = At(run.trace, "\"name\":\"LevelComplete\",\"shown\":true");
    ASSERT_GT(parked, 0.0) << "the rig was not parked";
    ASSERT_GT(done, 0.0);
    EXPECT_GT(done - parked, 5.0) << "no flight before the result";
    EXPECT_LT(done - parked, 10.0);
  }
  {
    SCOPED_TRACE("skipped");
    const auto run = testlayout::RunLevel(folder, folder / "content",
                                          testlayout::kTouchToTheBay + R"({"at": 49.5, "touch": "SkipButton"}
)",
                                          52);
    ASSERT_EQ(run.status, 0) << run.output;
    const double done = At(run.trace, "\"name\":\"LevelComplete\",\"shown\":true");
    EXPECT_GT(done, 49.5);
    EXPECT_LT(done, 51.0) << "Skip did not end the flight";
  }
  const auto early = testlayout::RunLevel(folder, folder / "content", R"({"at": 1.0, "touch": "SkipButton"})", 2);
  EXPECT_EQ(early.status, 2) << "nothing flies yet: no Skip button";
}

// A delivery that calls at the service station: "Park for me" at its bay
// parks the truck for the service (the level goes on), Skip ends the service
// and its flight, and the drop point after it completes the level.
TEST(StreetByTouch, TheServiceBaysParkOfferServesTheTruckAndTheDeliveryGoesOn) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("street-service");
  testlayout::Street street;
  street.extra_anchors = R"(,
    {"name": "service_station", "kind": "service_station", "pos": )" +
                         street.At(70) + R"(, "heading": 90, "spots": [{"pos": )" + street.At(70) +
                         R"(, "heading": 90, "size": [6, 24]}]})";
  testlayout::MakeContent(folder / "content", {{"world/road_network.json", street.Json()},
                                               {"world/service_station.json", R"({"levels": [1], "mechanics": [
    {"type": "EngineOilDrop", "task": "OilDrop", "seconds": 3.0, "home": [-7.0, 0.0, 4.0]},
    {"type": "TyreOpening", "task": "TyreOpen", "seconds": 4.0, "home": [7.0, 0.0, 2.0]}]})"}});
  // To the station as to a bay, "Park for me" there, Skip the service; on at a walk to the drop point.
  const std::string script = std::string(testlayout::kToTheRoad) + R"({"at": 23.6, "touch": "trueButton"}
{"at": 30.0, "touch": "SkipButton"}
{"at": 31.0, "touch": "CruiseButton"}
)" + testlayout::IntoTheBay(46.27);
  const auto before = testlayout::RunLevel(folder, folder / "content", script, 35);
  ASSERT_EQ(before.status, 0) << before.output;
  EXPECT_GT(At(before.trace, "Service station: the mechanics are on their way"), 23.0);
  EXPECT_FALSE(Shown(before.trace, "LevelComplete")) << "the park offer at the service bay ended the whole level";
  EXPECT_GT(At(before.trace, "Service station: skipped"), 29.9);
  {
    eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
    EXPECT_EQ(store.get_int("LevelNumber2"), 0) << "the next level opened without the delivery";
  }
  fs::remove_all(folder / "data");
  const auto delivered = testlayout::RunLevel(folder, folder / "content", script, 64);
  ASSERT_EQ(delivered.status, 0) << delivered.output;
  EXPECT_GT(At(delivered.trace, "Parking bonus 500"), 50.0) << "the drop point after the service did not take the rig";
  EXPECT_TRUE(Shown(delivered.trace, "LevelComplete"));
  eng::PrefStore store((folder / "data" / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("LevelNumber2"), 1);
}

}  // namespace
