// The cargo pictures of the job cards: every catalogue entry's picture ships,
// and a damaged, missing or escaping one is a warning and no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "content/item_icons.h"
#include "content/levels.h"
#include "content/status.h"
#include "platform/render/texture.h"

namespace fs = std::filesystem;

namespace {

// Loads the shipped level catalogue, registers the cargo pictures its entries name, and reads them
// back as sprites, comparing their size and transparency. A second test builds a folder with one
// whole picture and several bad ones. Registration gives back a count and writes to the log, while
// the sprite lookup takes just a name, so a picture counts as shown when the sprite found carries
// the name asked for.
TEST(ItemIcons, EveryShippedJobHasItsOwnPicture) {
  eng::Log log;
  const auto cat = content::LoadLevels(log);
  ASSERT_EQ(cat.data.levels.size(), 18u);
  EXPECT_EQ(content::RegisterItemIcons(log, cat.data.levels), 18);
  for (const auto& line : log.captured()) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
  std::vector<std::string> seen;
  for (const LevelsInfo& l : cat.data.levels) {
    const std::string& icon = l.item_info.item_icon;
    EXPECT_EQ(icon, "cargo/" + std::string(eng::enum_name(l.item_info.item_name))) << l.company_name;
    auto size = eng::sprite_native_size(icon);
    ASSERT_TRUE(size.has_value()) << icon;
    EXPECT_EQ(size->x, 128.0f) << icon;
    EXPECT_EQ(size->y, 128.0f) << icon;
    // A picture, not a blank square: some texels clear, some solid.
    eng::TexturePtr t = eng::find_sprite(icon);
    int clear = 0, solid = 0;
    // Index 3 is the alpha byte of the first four-byte texel. A 128 by 128 picture has 16384
    // texels, so the two lower limits leave ample room for soft edges.
    for (std::size_t i = 3; i < t->rgba.size(); i += 4) {
      if (t->rgba[i] == 0) ++clear;
      if (t->rgba[i] == 255) ++solid;
    }
    EXPECT_GT(clear, 1000) << icon;
    EXPECT_GT(solid, 2000) << icon;
    seen.push_back(icon);
  }
  EXPECT_EQ(eng::find_sprite(seen.front())->name, seen.front());
  EXPECT_NE(eng::find_sprite(seen.front()).get(), eng::find_sprite(seen.back()).get());
}

TEST(ItemIcons, BadPicturesAreWarnedAboutAndLeftOut) {
  testing_support::TempFolder folder("item-icons");
  fs::create_directories(folder / "cargo");
  fs::copy_file(fs::path(content::Dir()) / "ui" / "cargo" / "Fruits.png", folder / "cargo" / "Good.png");
  {
    std::ifstream in(folder / "cargo" / "Good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The unnamed stream closes at the end of the statement, so the half picture is on disk before
    // anything reads it.
    std::ofstream(folder / "cargo" / "Cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(folder / "cargo" / "Text.png", std::ios::binary) << "not a picture";
  }
  struct Case {
    std::string icon;
    bool shown;
    std::string warning;  // part of the one warning it gives
  };
  const std::vector<Case> cases = {
      {"cargo/Good", true, ""},
      {"cargo/Cut", false, "Cut.png"},
      {"cargo/Text", false, "Text.png"},
      {"cargo/Missing", false, "no file"},
      {"../cargo/Good", false, "bad name"},
      {"/etc/passwd", false, "bad name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    eng::Log log;
    // The result counts levels, not pictures: two levels sharing a good picture give 2, while two
    // sharing a bad one give 0 and a single warning.
    std::vector<LevelsInfo> levels(2);  // the same picture twice is read and warned about once
    for (LevelsInfo& l : levels) l.item_info.item_icon = c.icon;
    EXPECT_EQ(content::RegisterItemIcons(log, levels, folder.str()), c.shown ? 2 : 0);
    int warnings = 0;
    for (const auto& line : log.captured())
      if (line.level == eng::LogLevel::Warning) {
        ++warnings;
        // An empty warning text is found in any line, so for the good picture it is the count of 0
        // below that catches a stray warning.
        EXPECT_NE(line.text.find(c.warning), std::string::npos) << line.text;
      }
    EXPECT_EQ(warnings, c.shown ? 0 : 1);
    // The lookup is dereferenced for refused names too, so it has to return a sprite even then; a
    // differing name is what marks the refusal.
    EXPECT_EQ(eng::find_sprite(c.icon)->name == c.icon, c.shown);
  }
}

}  // namespace
