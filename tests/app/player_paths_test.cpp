// Every path a player takes, played through the real executable by fingers
// only: script touches and drags, which land where a finger would and are
// refused on a hidden or covered widget, and the touch autopilot for the long
// drives (it drags the wheel, holds the pedals and touches the buttons it
// sees). Script waits hold the script until the game gets there, so nothing
// here counts on how long a drive takes. First-run settings throughout: a
// 1 GB device's for the first level, a 4 GB device's for the rest.
#include <nlohmann/json.hpp>

#include "garage_game.h"

namespace {

using nlohmann::json;

// The lines of a run's trace.
std::vector<json> Lines(const std::string& trace) {
  std::vector<json> out;
  std::istringstream in(trace);
  for (std::string l; std::getline(in, l);) {
    json j = json::parse(l, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

std::vector<int> Scenes(const std::vector<json>& lines) {
  std::vector<int> out;
  for (const json& j : lines)
    if (j.value("type", "") == "scene") out.push_back(j.value("index", -1));
  return out;
}

std::vector<int> CashChanges(const std::vector<json>& lines) {
  std::vector<int> out;
  for (const json& j : lines)
    if (j.value("type", "") == "cash") out.push_back(j.value("change", 0));
  return out;
}

// The dialogues shown and the log lines starting with one of `logs`, in order.
std::vector<std::string> Seen(const std::vector<json>& lines, const std::vector<std::string>& logs = {}) {
  std::vector<std::string> out;
  for (const json& j : lines) {
    const std::string type = j.value("type", "");
    if ((type == "dialogue" || type == "prompt") && j.value("shown", false)) out.push_back(j.value("name", ""));
    if (type != "log") continue;
    const std::string text = j.value("text", "");
    for (const std::string& l : logs)
      if (text.rfind(l, 0) == 0) out.push_back(text);
  }
  return out;
}

// Entries starting with each of `want` appear in `seen` in this order (other entries between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want) {
  std::size_t at = 0;
  for (const std::string& s : seen)
    if (at < want.size() && s.rfind(want[at], 0) == 0) ++at;
  if (at == want.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing \"" << want[at] << "\" in " << ::testing::PrintToString(seen);
}

bool Logged(const std::vector<json>& lines, const std::string& start) {
  for (const json& j : lines)
    if (j.value("type", "") == "log" && j.value("text", "").rfind(start, 0) == 0) return true;
  return false;
}

// A script line at `at` with the rest of its object `rest` ("\"touch\": \"X\"").
std::string Line(double at, const std::string& rest) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", at);
  return std::string("{\"at\": ") + buf + ", " + rest + "}";
}

// The main menu on a day with a reward due: the card opens by itself; its day is claimed and the card
// closed, from `at` on, within a second.
std::vector<std::string> ClaimTheDailyReward(int day = 0, double at = 0.0) {
  const std::string card = "\"DayCard" + std::to_string(day) + "/ClaimButton\"";
  return {Line(at + 0.2, "\"wait\": " + card + ", \"seconds\": 30"), Line(at + 0.5, "\"touch\": " + card),
          Line(at + 0.6, "\"wait\": \"DailyCloseButton\", \"seconds\": 10"),
          Line(at + 0.9, "\"touch\": \"DailyCloseButton\"")};
}

// Fresh install to the second level's garage: consent, the daily reward, PLAY, the career, the first
// level's card, a part bought and fitted in the garage, Drive, the first level driven by fingers, Next,
// and the level selection that opens with the second level selected, so one touch starts it.
TEST(PlayerPaths, FromAFreshInstallThroughTheFirstLevelToTheSecondLevelsGarage) {
  garage_game::Game g("first-play");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::vector<std::string> script = {R"({"at": 0.1, "wait": "OkButton", "seconds": 30})",
                                     R"({"at": 0.15, "touch": "OkButton"})"};
  for (std::string& l : ClaimTheDailyReward()) script.push_back(l);
  for (const char* l : {
           R"({"at": 1.1, "wait": "PlayButton", "seconds": 10})",
           R"({"at": 1.5, "touch": "PlayButton"})",
           R"({"at": 1.6, "wait": "ModeCareerTile", "seconds": 20})",
           R"({"at": 2.0, "touch": "ModeCareerTile"})",
           R"({"at": 2.5, "touch": "ModeCareerTile"})",
           R"({"at": 2.6, "wait": "LevelButton0/Highlight", "seconds": 20})",
           R"({"at": 3.0, "touch": "LevelButton0"})",
           // The garage: the roof horns (800) out of the day's 1000.
           R"({"at": 3.1, "wait": "TabParts", "seconds": 60})",
           R"({"at": 3.5, "touch": "TabParts"})",
           R"({"at": 4.0, "touch": "Accessory0"})",
           R"({"at": 4.5, "touch": "BuyOptionButton"})",
           R"({"at": 5.0, "touch": "FitOptionButton"})",
           R"({"at": 5.5, "touch": "SelectButton"})",
           // The touch autopilot drives the level; the result card leads on.
           R"({"at": 5.6, "wait": "NextButton", "seconds": 900})",
           R"({"at": 6.0, "touch": "NextButton"})",
           R"({"at": 6.1, "wait": "LevelButton1/Highlight", "seconds": 60})",
           R"({"at": 6.5, "touch": "LevelButton1"})",
           R"({"at": 6.6, "wait": "SelectButton", "seconds": 60})",
           R"({"at": 7.0, "quit": true})",
       })
    script.push_back(l);
  g.Script(script);
  const std::string rec = (g.dir / "first-play.rec").string();
  ASSERT_EQ(g.Run("--device-memory 1000 --autopilot-touch --record " + rec), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_EQ(Scenes(lines), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 3, 4, 5}));
  EXPECT_TRUE(Logged(lines, "Level 0"));
  EXPECT_TRUE(Logged(lines, "Level 1")) << "the touch on the card the selection opened with started it";
  // Following the first level's cards: in reverse, straight back onto the trailer behind the truck.
  const std::vector<std::string> driven = Seen(lines, {"Autopilot: "});
  EXPECT_TRUE(InOrder(driven, {"DeliveryTaskOption", "Autopilot: engine start", "EngineStart", "Autopilot: back onto the trailer",
                               "AttachTrailer", "GamePlayUI", "LevelComplete"}));
  for (const std::string& s : driven) EXPECT_NE(s.rfind("Autopilot: drive to the trailer", 0), 0u) << "no turn to make";
  std::vector<int> cash = CashChanges(lines);
  ASSERT_EQ(cash.size(), 3u) << ::testing::PrintToString(cash);
  EXPECT_EQ(cash[0], 1000) << "day 1";
  EXPECT_EQ(cash[1], -800) << "the roof horns";
  EXPECT_GE(cash[2], 1500) << "the first level's pay";
  auto p = g.Prefs();
  EXPECT_EQ(p["UserConsent"], 1);
  EXPECT_EQ(p["DailyRewardIndex"], 1);
  EXPECT_EQ(p["Vehicle0Accessories0"], 1);
  EXPECT_EQ(p["Vehicle0CurrentAccessories0"], 1);
  EXPECT_EQ(p["LevelNumber1"], 1);
  EXPECT_EQ(p["LastSelectedLevel"], 1);
  EXPECT_EQ(p["TotalEarning"], 1000 - 800 + cash[2]);

  // The recording holds the fingers, the script's and the autopilot's alike, and plays back to the same state.
  const std::string cmd = g.bin + " --headless --replay " + rec + " --data-dir " + (g.dir / "replay").string() + " > " +
                          (g.dir / "replay.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(g.dir / "replay.txt");
  EXPECT_NE(testing_support::Tail(g.dir / "replay.txt").find("the replay matches its recording"), std::string::npos);
}

// The route assist switched on in the menu's settings, a later level picked, and the level played
// with the assist steering: the touch autopilot only touches Assist and works the pedals; no finger
// lands on the wheel.
TEST(PlayerPaths, ALaterLevelFinishedWithTheRouteAssistSteering) {
  garage_game::Game g("assisted");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::map<std::string, int> seed{{"LastSelectedLevel", 4}};
  for (int i = 1; i <= 4; ++i) seed["LevelNumber" + std::to_string(i)] = 1;
  g.Seed(seed);
  std::vector<std::string> script = ClaimTheDailyReward();
  for (const char* l : {
           R"({"at": 1.5, "touch": "SettingButton"})",
           R"({"at": 2.0, "touch": "AidsButton"})",
           R"({"at": 2.5, "touch": "RouteAssistSwitch"})",
           R"({"at": 3.0, "touch": "AidsBackButton"})",
           R"({"at": 3.5, "touch": "SettingCloseButton"})",
           R"({"at": 4.0, "touch": "PlayButton"})",
           R"({"at": 4.1, "wait": "ModeCareerTile", "seconds": 20})",
           R"({"at": 4.5, "touch": "ModeCareerTile"})",
           R"({"at": 5.0, "touch": "ModeCareerTile"})",
           // The selection opens on the fifth card's page with it selected.
           R"({"at": 5.1, "wait": "LevelButton0/Highlight", "seconds": 20})",
           R"({"at": 5.5, "touch": "LevelButton0"})",
           R"({"at": 5.6, "wait": "SelectButton", "seconds": 60})",
           R"({"at": 6.0, "touch": "SelectButton"})",
       })
    script.push_back(l);
  g.Script(script);
  const std::string rec = (g.dir / "assisted.rec").string();
  ASSERT_EQ(g.Run("--scene 1 --device-memory 4000 --autopilot-touch --record " + rec), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_TRUE(Logged(lines, "Level 4"));
  EXPECT_TRUE(InOrder(Seen(lines, {"Route assist", "Reversing assist", "Parking bonus", "Autopilot: the route"}),
                      {"Autopilot: the route assist steers, the autopilot keeps to the pedals", "Route assist on",
                       "Route assist: lining up ahead of the trailer", "AttachTrailer",
                       "Route assist: this park is assisted, no parking bonus", "Parking bonus 0", "LevelComplete"}));
  // Steered in its own lane, the rig meets the oncoming cars side by side, not head on.
  int hits = 0;
  for (const json& j : lines) hits += j.value("text", "").rfind("Truck damaged", 0) == 0;
  EXPECT_LE(hits, 2);
  auto p = g.Prefs();
  EXPECT_EQ(p["RouteAssist"], 1) << "switched on by the touch";
  EXPECT_EQ(p["LevelNumber5"], 1);
  // Every finger that went down in the gameplay scene: none on the wheel (bottom left).
  std::uint64_t driving = 0;
  for (const json& j : lines)
    if (j.value("type", "") == "scene" && j.value("index", -1) == 8) driving = j.value("frame", 0ull);
  ASSERT_GT(driving, 0u);
  std::ifstream in(rec);
  int downs = 0, on_wheel = 0;
  for (std::string l; std::getline(in, l);) {
    json j = json::parse(l, nullptr, false);
    if (j.is_discarded() || !j.contains("events") || j.value("frame", 0ull) <= driving) continue;
    for (const json& e : j["events"])
      if (e.value("e", "") == "down") {
        ++downs;
        on_wheel += e.value("x", 0.0) < 320 && e.value("y", 0.0) < 310;
      }
  }
  EXPECT_GT(downs, 10);
  EXPECT_EQ(on_wheel, 0);
}

// Free roaming, open once levels 1 to 5 are, picked from the mode selection; the touch autopilot
// drives to a job spot, picks its first job by touch and delivers it, then the next.
TEST(PlayerPaths, AFreeRoamingJobPickedAndDelivered) {
  garage_game::Game g("free-roam");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::map<std::string, int> seed;
  for (int i = 1; i <= 5; ++i) seed["LevelNumber" + std::to_string(i)] = 1;
  g.Seed(seed);
  std::vector<std::string> script = ClaimTheDailyReward();
  for (const char* l : {
           R"({"at": 1.5, "touch": "PlayButton"})",
           R"({"at": 1.6, "wait": "ModeFreeTile", "seconds": 20})",
           R"({"at": 2.0, "touch": "ModeFreeTile"})",
           R"({"at": 2.5, "touch": "ModeFreeTile"})",
           R"({"at": 2.6, "wait": "SelectButton", "seconds": 60})",
           R"({"at": 3.0, "touch": "SelectButton"})",
       })
    script.push_back(l);
  g.Script(script);
  ASSERT_EQ(g.Run("--scene 1 --seed 2 --device-memory 4000 --autopilot-touch"), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_EQ(Scenes(lines), (std::vector<int>{1, 2, 4, 5, 7, 8}));
  EXPECT_TRUE(InOrder(Seen(lines), {"EngineStart", "JobSelection", "AttachTrailer", "LevelComplete", "JobSelection",
                                    "LevelComplete"}));
  std::vector<int> cash = CashChanges(lines);
  ASSERT_EQ(cash.size(), 3u) << ::testing::PrintToString(cash);
  EXPECT_GE(cash[1], 5500) << "the job's 5000 and the parking bonus";
  EXPECT_GE(cash[2], 5500);
}

// From the pause card: the settings panel, the graphics quality lowered (the mirror and the mini-map
// go with it), the mini-map switched back on, the sound a step down; the music slider on the card.
TEST(PlayerPaths, TheSettingsChangedFromThePauseCardWhileDriving) {
  garage_game::Game g("pause-settings");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Script({
      R"({"at": 0.3, "touch": "StartGameButton"})",
      R"({"at": 0.5, "touch": "EngnieStartButton"})",
      R"({"at": 0.6, "wait": "PauseButton", "seconds": 10})",
      R"({"at": 1.0, "touch": "PauseButton"})",
      R"({"at": 1.5, "touch": "SettingButton"})",
      R"({"at": 2.0, "touch": "QualityLeft"})",
      R"({"at": 2.5, "touch": "MiniMapSwitch"})",
      R"({"at": 3.0, "touch": "SoundDown"})",
      R"({"at": 3.5, "touch": "SettingCloseButton"})",
      R"({"at": 4.0, "touch": "MusicSlider"})",
      R"({"at": 4.5, "touch": "ResumeButton"})",
      R"({"at": 5.0, "quit": true})",
  });
  ASSERT_EQ(g.Run("--scene 8 --level 3 --device-memory 4000"), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_TRUE(InOrder(Seen(lines, {"Quality level"}), {"GamePlayUI", "Pause", "Quality level 1 applied"}));
  auto p = g.Prefs();
  EXPECT_EQ(p["QualitySettingIndex"], 1);
  EXPECT_EQ(p["Mirror"], 0);
  EXPECT_EQ(p["MiniMap"], 1);
  // The volumes are floats: read them from the print-out.
  std::ifstream in(g.dir / "prefs.jsonl");
  std::map<std::string, double> volume;
  for (std::string l; std::getline(in, l);) {
    json j = json::parse(l, nullptr, false);
    if (!j.is_discarded() && j.value("type", "") == "float") volume[j.value("key", "")] = j.value("value", -1.0);
  }
  EXPECT_NEAR(volume["SoundVolume"], 0.4, 1e-4) << "a step down from the first-run 0.5";
  EXPECT_NEAR(volume["MusicVolume"], 0.5, 0.02) << "the slider where the finger landed, its middle";
}

// The full-screen map of a free-roaming run: opened from the mini-map, a destination made the target
// by touching its ring, removed again by touching it once more.
TEST(PlayerPaths, TheFullScreenMapsTargetSetAndRemoved) {
  garage_game::Game g("map-target");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Seed({{"CurrentMode", 1}});
  g.Script({
      R"({"at": 0.5, "touch": "EngnieStartButton"})",
      R"({"at": 0.6, "wait": "MiniMap", "seconds": 10})",
      R"({"at": 1.0, "touch": "MiniMap"})",
      // It opens over the truck: the zoom slider's far end (bottom right) shows the whole world.
      R"({"at": 1.05, "wait": "MapZoomSlider", "seconds": 10})",
      R"({"at": 1.08, "touch": [1255, 50]})",
      R"({"at": 1.1, "wait": "destination_03Button", "seconds": 10})",
      R"({"at": 1.5, "touch": "destination_03Button"})",
      R"({"at": 1.6, "wait": "SetTargetButton", "seconds": 10})",
      R"({"at": 2.0, "touch": "SetTargetButton"})",
      R"({"at": 2.5, "touch": "destination_03Button"})",
      R"({"at": 2.6, "wait": "RemoveTargetButton", "seconds": 10})",
      R"({"at": 3.0, "touch": "RemoveTargetButton"})",
      R"({"at": 3.5, "touch": "destination_03Button"})",
      R"({"at": 3.6, "wait": "CancelSetTargetButton", "seconds": 10})",
      R"({"at": 4.0, "touch": "CancelSetTargetButton"})",
      R"({"at": 4.5, "touch": "MapCloseButton"})",
      R"({"at": 5.0, "quit": true})",
  });
  ASSERT_EQ(g.Run("--scene 8 --level 18 --device-memory 4000"), 0) << g.Out();
  // Set: the next touch offers to remove it. Removed: the next offers to set it again.
  EXPECT_TRUE(InOrder(Seen(Lines(g.Trace())),
                      {"FullScreenMapUI", "SetTarget", "RemoveTarget", "SetTarget", "GamePlayUI"}));
}

// Truck rent opens 48 hours after the first start: the next day's reward, PLAY, the rent tile, a
// package picked and paid, and the rented truck driven off.
TEST(PlayerPaths, ATruckRentedAndDriven) {
  garage_game::Game g("rent");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::vector<std::string> script = ClaimTheDailyReward();
  script.push_back(R"({"at": 1.1, "device": {"clock_offset_hours": 49}})");
  for (const std::string& l : ClaimTheDailyReward(1, 1.5)) script.push_back(l);
  for (const char* l : {
           R"({"at": 3.0, "touch": "PlayButton"})",
           R"({"at": 3.1, "wait": "ModeRentTile", "seconds": 20})",
           R"({"at": 3.5, "touch": "ModeRentTile"})",
           R"({"at": 4.0, "touch": "ModeRentTile"})",
           R"({"at": 4.1, "wait": "RentButton", "seconds": 30})",
           R"({"at": 4.5, "touch": "RentButton"})",
           R"({"at": 4.6, "wait": "RentSelectButton0", "seconds": 10})",
           R"({"at": 5.0, "touch": "RentSelectButton0"})",
           R"({"at": 5.1, "wait": "SelectButton", "seconds": 10})",
           R"({"at": 5.5, "touch": "SelectButton"})",
           R"({"at": 5.6, "wait": "EngnieStartButton", "seconds": 60})",
           R"({"at": 6.0, "touch": "EngnieStartButton"})",
           R"({"at": 7.5, "quit": true})",
       })
    script.push_back(l);
  g.Script(script);
  ASSERT_EQ(g.Run("--scene 1 --device-memory 4000"), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_EQ(Scenes(lines), (std::vector<int>{1, 2, 6, 7, 8}));
  EXPECT_TRUE(InOrder(Seen(lines, {"Rent: "}), {"RentPackage", "Rent: ", "EngineStart", "GamePlayUI"}));
  auto p = g.Prefs();
  int rented = -1;
  for (int v = 0; v < 5; ++v)
    if (p["VehicleRent" + std::to_string(v)] == 1) rented = v;
  ASSERT_GE(rented, 0) << "no truck is rented";
  EXPECT_GE(p["Vehicle" + std::to_string(rented) + "Hours"], 1);
  EXPECT_EQ(p["CurrentMode"], 2);
  std::vector<int> cash = CashChanges(lines);
  ASSERT_FALSE(cash.empty());
  EXPECT_LT(cash.back(), 0) << "the package was paid for";
}

// Home from the card a finished level shows: back at the main menu, with the level paid and the
// next one unlocked.
TEST(PlayerPaths, HomeFromTheResultCard) {
  garage_game::Game g("home");
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Seed({{"LevelNumber1", 1}});
  g.Script({
      R"({"at": 0.1, "wait": "LevelComplete/Card/Buttons/HomeButton", "seconds": 900})",
      R"({"at": 0.5, "touch": "LevelComplete/Card/Buttons/HomeButton"})",
      // The main menu, with the day's reward offered.
      R"({"at": 0.6, "wait": "DayCard0/ClaimButton", "seconds": 30})",
      R"({"at": 1.0, "quit": true})",
  });
  ASSERT_EQ(g.Run("--scene 8 --level 1 --device-memory 4000 --autopilot-touch"), 0) << g.Out();
  const std::vector<json> lines = Lines(g.Trace());
  EXPECT_EQ(Scenes(lines), (std::vector<int>{8, 1}));
  EXPECT_TRUE(InOrder(Seen(lines), {"LevelComplete", "DailyReward"}));
  EXPECT_EQ(g.Prefs()["LevelNumber2"], 1);
}

}  // namespace
