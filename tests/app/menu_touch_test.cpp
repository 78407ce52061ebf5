// The main menu by touch through the real executable: an open panel or card
// is all a finger reaches; the menu's floating buttons stay under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/python_tools.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Menu : ::testing::Test {
  testing_support::TempFolder folder{"menu-touch"};
  std::string bin;
  void SetUp() override {
    const char* b = std::getenv("LONGHAUL_BIN");
    if (!b) GTEST_SKIP() << "LONGHAUL_BIN not set";
    bin = b;
  }
  struct Run {
    int status = -1;
    std::string trace;
  };
  Run Longhaul(const std::string& script, const std::string& args) {
    std::ofstream(folder / "s.jsonl", std::ios::trunc) << script;
    const std::string cmd = bin + " --headless --scene 1 --data-dir " + (folder / "data").string() + " --script " +
                            (folder / "s.jsonl").string() + " --trace " + (folder / "t.jsonl").string() + " " + args +
                            " > " + (folder / "out.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    Run r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(folder / "t.jsonl");
    r.trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }
  // The trace line saying why the run stopped at a touch.
  static std::string Refusal(const std::string& trace) {
    const auto at = trace.find("touch refused: ");
    if (at == std::string::npos) return {};
    const auto from = trace.rfind('\n', at) + 1;
    return trace.substr(from, trace.find('\n', at) - from);
  }
};

// The first start opens the daily reward: claim it and close the card first.
constexpr const char* kClaimed = R"({"at": 1.0, "touch": "ClaimButton"}
{"at": 2.0, "touch": "DailyCloseButton"}
)";

TEST_F(Menu, TheDailyRewardButtonStaysUnderTheSettingsAndExitPanels) {
  for (auto [open, panel] : {std::pair{"SettingButton", "SettingPanel"}, std::pair{"ExitButton", "ExitPanel"}}) {
    SCOPED_TRACE(open);
    fs::remove_all(folder / "data");
    const Run r = Longhaul(std::string(kClaimed) + R"({"at": 2.5, "touch": ")" + open + R"("}
{"at": 3.5, "touch": "DailyRewardButton"}
)",
                           "--seconds 5");
    EXPECT_EQ(r.status, 2) << "the daily reward opened over the " << panel;
    EXPECT_NE(Refusal(r.trace).find("script line 4"), std::string::npos) << Refusal(r.trace);
    EXPECT_NE(Refusal(r.trace).find(panel), std::string::npos) << Refusal(r.trace);
    EXPECT_EQ(r.trace.find("\"name\":\"DailyReward\",\"shown\":true", r.trace.find("\"t\":2.5")), std::string::npos);
  }
}

// A cross-promotion picture downloaded on an earlier start shows on the menu,
// under the daily-reward card: Day 1's Claim is the card's, and the picture
// takes a finger only once the card is closed.
TEST_F(Menu, TheCrossPromotionPictureStaysUnderTheDailyRewardCard) {
  testing_support::TempFolder served("menu-cp-served");
  ASSERT_TRUE(testing_support::RunPython({testing_support::SupportScript("make_zips.py"), served.str(), "png",
                                          "com.other.game.png", "64", "64"}));
  ASSERT_TRUE(testing_support::RunPython({testing_support::SupportScript("make_zips.py"), served.str(), "good",
                                          "com.other.game.png=" + (served / "com.other.game.png").string()}));
  fs::rename(served / "good.zip", served / "com.longhaul.cargotruck.zip");
  testing_support::LocalHttpServer server(served.str());
  const std::string cp = "--content-server " + server.url("/files");

  // A first start fetches the pictures (the download runs beside the frames).
  Run first = Longhaul(R"({"at": 1.0, "touch": "ClaimButton"})", cp + " --seconds 600");
  ASSERT_EQ(first.status, 0) << first.trace;
  ASSERT_NE(first.trace.find("CP Plugin: Download Complete"), std::string::npos) << "no download";
  fs::remove(folder / "data" / "prefs.sqlite3");  // a day 1 again, with the pictures kept

  const Run covered = Longhaul(R"({"at": 3.0, "touch": "CPAdButton"})", cp + " --seconds 4");
  EXPECT_NE(covered.trace.find("Files Loaded And Ready: True"), std::string::npos);
  EXPECT_EQ(covered.status, 2) << "the picture took a finger through the daily card";
  EXPECT_NE(Refusal(covered.trace).find("is covered by"), std::string::npos)
      << Refusal(covered.trace);
  EXPECT_EQ(covered.trace.find("Open URL"), std::string::npos);

  fs::remove(folder / "data" / "prefs.sqlite3");
  const Run claimed = Longhaul(std::string(kClaimed) + R"({"at": 3.0, "touch": "CPAdButton"})", cp + " --seconds 4");
  EXPECT_EQ(claimed.status, 0) << Refusal(claimed.trace);
  EXPECT_NE(claimed.trace.find("\"type\":\"cash\",\"value\":1000"), std::string::npos) << "day 1 was not claimed";
  EXPECT_NE(claimed.trace.find("Open URL https://play.google.com/store/apps/details?id=com.other.game"),
            std::string::npos);
}

}  // namespace
