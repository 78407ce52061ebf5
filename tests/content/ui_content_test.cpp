// The interface's looks file: bad entries are named by file, key and reason
// and left out; a missing entry gets the built-in look and one warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ui_content.h"
#include "content/status.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, made in SetUp and removed with its contents in TearDown, so
// no test reads a file left by another.
class UiContentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "longhaul-ui-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's writable
    // buffer and why tmpl holds the real folder name afterwards. A failed assertion here keeps the
    // test body from running.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  // Every call writes the same path and truncates what was there, so a test can go through many
  // texts in one folder. The unnamed stream is destroyed at the end of its statement, which
  // flushes and closes the file before the path is handed to a loader.
  std::string Write(const std::string& text) {
    std::string path = dir + "/gameplay.json";
    std::ofstream(path) << text;
    return path;
  }
  std::string dir;
};

TEST_F(UiContentFile, TheShippedFileLoadsCleanly) {
  content::UiContentLoad r = content::LoadUiContent(content::Dir() + "/ui/gameplay.json");
  for (const std::string& e : r.errors) ADD_FAILURE() << e;
  EXPECT_TRUE(r.content.HasWidget("ThrottlePedal"));
  EXPECT_EQ(r.content.Card("Pause").title, "Paused");
  EXPECT_EQ(r.content.Button("ResumeButton").label, "Resume");
}

TEST_F(UiContentFile, ReadsPlacementColoursStylesAndTexts) {
  std::string path = Write(R"({
    "palette": {"go": "#33ad52ff"},
    "text_styles": {"big": {"font_size": 40, "text_color": "#ff0000", "align": "right"}},
    "widgets": {"Gas": {"anchor": "bottom_right", "position": [-24, 22], "size": [124, 220],
                        "sprite": "rounded", "color": "go", "label": "GAS", "style": "big", "font_size": 26}},
    "dialogues": {"Pause": {"size": [560, 440], "title": "Paused", "modal": true}},
    "buttons": {"ResumeButton": {"label": "Resume", "color": "go"}},
    "prompts": {"TollTax": "Toll paid"},
    "texts": {"Step": "3.34"}
  })");
  content::UiContentLoad r = content::LoadUiContent(path);
  ASSERT_TRUE(r.ok()) << r.errors.front();
  const eng::ui::Look& gas = r.content.Widget("Gas");
  // An anchor is a pair of fractions with y counted from the bottom: bottom_right gives x 1 and y
  // 0.
  EXPECT_EQ(gas.anchor, (eng::Vec2{1, 0}));
  EXPECT_EQ(gas.size, (eng::Vec2{124, 220}));
  // The widget names the palette entry "go", and the green byte of #33ad52ff is 0xad, or 173, so
  // the channel is 173 / 255, about 0.678.
  EXPECT_NEAR(gas.color.g, 0xad / 255.0f, 1e-4);
  EXPECT_FLOAT_EQ(gas.font_size, 26);  // the widget's own size wins over its style
  EXPECT_EQ(gas.align, 2);
  // The colour comes from the style "big". Its six digits give no alpha, and the result is opaque.
  EXPECT_EQ(gas.text_color, (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(r.content.Card("Pause").size, (eng::Vec2{560, 440}));
  EXPECT_EQ(r.content.Prompt("TollTax"), "Toll paid");
  EXPECT_EQ(r.content.Text("Step"), "3.34");
}

TEST_F(UiContentFile, BadEntriesAreNamedAndLeftOut) {
  struct Case {
    const char* json;
    const char* error;  // the start of the message after the file name
  };
  const Case cases[] = {
      {R"({"widgets": {"Gas": {"size": [1]}}})", "widgets.Gas.size: expects two numbers"},
      {R"({"widgets": {"Gas": {"size": [-5, 10]}}})", "widgets.Gas.size: sizes must not be negative"},
      {R"({"widgets": {"Gas": {"anchor": "middle"}}})", "widgets.Gas.anchor: unknown anchor"},
      {R"({"widgets": {"Gas": {"color": "grean"}}})", "widgets.Gas.color: \"grean\" is neither"},
      {R"({"widgets": {"Gas": {"colour": "#ffffff"}}})", "widgets.Gas.colour: unknown key"},
      {R"({"widgets": {"Gas": {"style": "huge"}}})", "widgets.Gas.style: no text style"},
      {R"({"widgets": {"Gas": {"align": "middle"}}})", "widgets.Gas.align: expects centre, left or right"},
      {R"({"palette": {"go": "green"}})", "palette.go: expects"},
      {R"({"dialogues": {"Pause": {"title": 3}}})", "dialogues.Pause.title: expects a text"},
      {R"({"buttons": {"Ok": {"font_size": 0}}})", "buttons.Ok.font_size: must be at least 1"},
      {R"({"widget": {}})", "widget: unknown section"},
      {R"([1, 2])", ""},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.json);
    content::UiContentLoad r = content::LoadUiContent(path);
    // Stops the test before errors[0] is read from an empty list, and also shows that one mistake
    // gives one message, not a chain of them.
    ASSERT_EQ(r.errors.size(), 1u) << c.json;
    // rfind with position 0 can match only at the very start, so this tests a prefix: the path, a
    // colon and then the key and reason. For the list at the top level the expected rest is empty,
    // so only the path is checked.
    EXPECT_EQ(r.errors[0].rfind(path + ": " + c.error, 0), 0u) << r.errors[0];
    // One bad key drops the whole widget: with "size": [1] there is no Gas entry at all, not one
    // lacking its size.
    EXPECT_FALSE(r.content.HasWidget("Gas")) << c.json;
  }
  content::UiContentLoad missing = content::LoadUiContent(dir + "/none.json");
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

TEST_F(UiContentFile, AMissingEntryGetsThePlainLookAndOneWarning) {
  eng::Log log;
  content::UiContent c = content::LoadGameplayUi(log, Write("{}"));
  // Asks three times for the same absent entries, so that a warning given on each lookup would be
  // counted as three below.
  for (int i = 0; i < 3; ++i) {
    const eng::ui::Look& l = c.Widget("CameraButton");
    EXPECT_GE(l.size.x, 74);
    EXPECT_GE(l.size.y, 74);
    EXPECT_EQ(l.label, "CameraButton");
    EXPECT_EQ(c.Button("HomeButton").label, "HomeButton");
  }
  // Counts only lines that name CameraButton, because HomeButton is absent too and may have a line
  // of its own.
  int warnings = 0;
  for (const auto& line : log.captured())
    if (line.text.find("CameraButton") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
