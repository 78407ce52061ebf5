// The front end through the real executable: from the start-up scene to the
// wheel by script, the funnel it reports, a returning player, and what each
// menu screen shows in a real window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns the lines without their line ends. A file that cannot be opened gives an empty list, so
// a run that wrote no trace fails the comparison with the expected scenes instead of crashing
// here.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Values of `field` ("index":8 / "event":"X") on the trace lines of `type`, in order.
std::vector<std::string> Trace(const fs::path& file, const std::string& type, const std::string& field) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(file)) {
    // The match is on plain text, so it relies on the trace being written without spaces around
    // the colon. Lines of the type that lack the field are skipped too, so the result can be
    // shorter than the number of such lines.
    if (l.find("\"type\":\"" + type + "\"") == std::string::npos) continue;
    auto at = l.find("\"" + field + "\":");
    if (at == std::string::npos) continue;
    // Steps over the field's two quotes and the colon: for "index":8 that is 5 + 3 = 8 characters,
    // which lands on the 8.
    at += field.size() + 3;
    // The value ends at the first comma or closing brace, so this suits numbers and simple names,
    // not texts that contain either character.
    auto end = l.find_first_of(",}", at);
    std::string v = l.substr(at, end - at);
    if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
    out.push_back(v);
  }
  return out;
}

// The caller must have checked LONGHAUL_BIN first, because a null pointer cannot be made into a
// std::string. Calls with the same folder share one data directory, which is how a second start
// meets what the first one stored. Output is appended, so out.txt keeps both runs.
int Game(const testing_support::TempFolder& dir, const std::string& args) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  std::string cmd = std::string(bin) + " --headless --data-dir " + dir.str() + " " + args + " >>" +
                    (dir / "out.txt").string() + " 2>&1";
  return std::system(cmd.c_str());
}

// The temporary stream closes at the end of the statement, so the text is on disk before the game
// is started.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(FrontEnd, ScriptLeadsFromConsentToTheWheelAndAReturningPlayerSkipsConsent) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder dir("front-end");
  Write(dir / "play.jsonl",
        "{\"at\": 1.0, \"tap\": \"OkButton\"}\n"
        "{\"at\": 7.0, \"tap\": \"PlayButton\"}\n"
        "{\"at\": 9.5, \"tap\": \"ModeCareerTile\"}\n"
        "{\"at\": 12.5, \"tap\": \"LevelButton0\"}\n"
        "{\"at\": 16.0, \"tap\": \"SelectButton\"}\n");
  ASSERT_EQ(Game(dir, "--script " + (dir / "play.jsonl").string() + " --trace " + (dir / "t1.jsonl").string() +
                         " --seconds 20"),
            0)
      << testing_support::Tail(dir / "out.txt");
  // The whole list is compared, so a scene that is skipped, repeated or out of order fails the
  // test.
  EXPECT_EQ(Trace(dir / "t1.jsonl", "scene", "index"),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "7", "8"}));
  std::vector<std::string> events = Trace(dir / "t1.jsonl", "analytics", "event");
  std::vector<std::string> funnel;
  // Other analytics events may come in between; only the order of the kept ones matters.
  for (const std::string& e : events)
    if (e.find("_Scene") != std::string::npos || e == "SplashScreen_Ok") funnel.push_back(e);
  EXPECT_EQ(funnel, (std::vector<std::string>{"SplashScreen_Ok", "MainMenu_Scene", "ModeSelection_Scene",
                                              "LevelSelection_Scene", "VehicleSelection_Scene", "GamePlay_Scene"}));

  // The second start finds the consent stored: the menu comes 5 s after start, no panel to tap.
  ASSERT_EQ(Game(dir, "--trace " + (dir / "t2.jsonl").string() + " --seconds 6"), 0);
  std::vector<std::string> lines = Lines(dir / "t2.jsonl");
  bool menu_at_5 = false;
  for (const std::string& l : lines)
    if (l.find("\"type\":\"scene\"") != std::string::npos && l.find("\"index\":1") != std::string::npos)
      menu_at_5 = l.find("\"t\":5.0") != std::string::npos;
  EXPECT_TRUE(menu_at_5) << testing_support::Tail(dir / "t2.jsonl");
  // The check for an empty list comes first because front() needs at least one element.
  EXPECT_TRUE(Trace(dir / "t2.jsonl", "analytics", "event").empty() ||
              Trace(dir / "t2.jsonl", "analytics", "event").front() != "SplashScreen_Ok");
}

TEST(FrontEnd, HomeFromALevelReturnsToOneStoreAndOneSoundManager) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder dir("front-end-home");
  Write(dir / "home.jsonl",
        "{\"at\": 2.0, \"invoke\": \"UIManager\", \"op\": \"ControlsHandling\", \"arg\": \"Home\"}\n"
        "{\"at\": 4.0, \"tap\": \"PlayButton\"}\n"
        "{\"at\": 6.0, \"invoke\": \"ModeSelection\", \"op\": \"ModeSelectBtn\", \"arg\": \"7\"}\n"
        "{\"at\": 6.1, \"invoke\": \"ModeSelection\", \"op\": \"ModeSelect\", \"arg\": \"9\"}\n");
  ASSERT_EQ(Game(dir, "--scene 8 --level 0 --script " + (dir / "home.jsonl").string() + " --trace " +
                         (dir / "t.jsonl").string() + " --seconds 7"),
            0)
      << testing_support::Tail(dir / "out.txt");
  // The list must end at 2: the two refused choices at 6.0 and 6.1 may not load a further scene.
  EXPECT_EQ(Trace(dir / "t.jsonl", "scene", "index"), (std::vector<std::string>{"8", "1", "2"}));
  int duplicates = 0, refused = 0;
  for (const std::string& l : Lines(dir / "t.jsonl")) {
    // Each comparison adds 0 or 1, so these count matching lines, not occurrences.
    duplicates += l.find("Destroy duplicate instance") != std::string::npos;
    refused += l.find("\"warning\"") != std::string::npos && l.find("ModeSelection") != std::string::npos;
  }
  EXPECT_EQ(duplicates, 0);  // the menu made nothing twice
  EXPECT_EQ(refused, 2);     // a tile or mode out of range: one warning each, no crash
}

struct Shot {
  const char* name;
  int scene;
  int frames;
};

TEST(FrontEnd, MenuScreensShowTheirButtonsAndTexts) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder dir("front-end-shots");
  for (const Shot& s : {Shot{"menu", 1, 90}, Shot{"modes", 2, 90}, Shot{"levels", 3, 150}, Shot{"loading", 4, 1}}) {
    SCOPED_TRACE(s.name);
    fs::path png = dir / (std::string(s.name) + ".png");
    // No --headless here, since a picture has to be drawn. The SDL variables let it run without a
    // display or sound device, and hold for this one command only.
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " +
                      dir.str() + " --scene " + std::to_string(s.scene) + " --frames " + std::to_string(s.frames) +
                      " --screenshot " + png.string() + " >>" + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, so pixel i starts at byte
    // i * 3; n receives the file's own channel count and is not used.
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    // Button greens, title yellows and text whites are all on screen.
    int green = 0, yellow = 0, text = 0;
    for (int i = 0; i < w * h; ++i) {
      int r = px[i * 3], g = px[i * 3 + 1], b = px[i * 3 + 2];
      // The three ranges cannot overlap: green needs red below 90 while the others need it above
      // 180, and yellow needs blue below 100 while text needs it above 200. A pixel of 255, 210,
      // 40 counts as yellow only.
      green += g > 150 && r < 90 && b < 120;
      yellow += r > 220 && g > 180 && b < 100;
      text += r > 180 && g > 190 && b > 200;
    }
    stbi_image_free(px);
    EXPECT_GT(yellow, 300) << "no title";
    EXPECT_GT(text, 300) << "no text";
    // Only the main menu and the level screen are held to the green count; the mode and loading
    // screens need just title and text.
    if (s.scene == 1 || s.scene == 3) {
      EXPECT_GT(green, 1000) << "no play button";
    }
  }
}

}  // namespace
