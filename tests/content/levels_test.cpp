// The level catalogue: what the game ships, and what damaged files give.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/levels.h"

namespace {

// Feeds level catalogues to the parser as text and to the loader as files, and checks the data,
// the status and the log lines that come back. One small valid catalogue is the base: the damaged
// cases are mostly that text with a single piece replaced, so a refusal can be put down to that
// piece. The shipped catalogue is also checked for its content, such as distinct level numbers and
// cargo that suits the company. A refused text must give default data along with the file, key and
// reason.
const std::string kGood = R"({
  "total_levels": 1,
  "rewarded_video_level_number": [1],
  "levels": [
    {"company_name": "A", "level_number": 0, "level_reward": 1500, "time": 290, "weather_type": "Sunny",
     "item_name": "CargoBoxes", "objective": "Deliver."},
    {"company_name": "B", "level_number": 1, "level_reward": 1750, "time": 360.5, "weather_type": "RainWithFog",
     "item_name": "TreeLogs"}
  ]
})";

// kGood with its first `from` replaced by `to`.
std::string Damaged(const std::string& from, const std::string& to) {
  // Just the first match changes, which decides the level that is hit. "290" occurs in levels[0],
  // while "level_number": 1 first matches in levels[1], because the entry before it has number 0.
  std::string s = kGood;
  const auto at = s.find(from);
  // An ASSERT cannot be used in a function that returns a value, so a piece that is not found is
  // reported here and the text goes back unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Builds a catalogue of n complete entries, all with level number 0, so that with 1001 of them the
// length of the list is what gets refused.
std::string ManyLevels(int n) {
  std::string s = R"({"levels": [)";
  for (int i = 0; i < n; ++i)
    s += std::string(i ? "," : "") + R"({"company_name":"X","level_number":0,"level_reward":1,"time":9,"weather_type":"Sunny","item_name":"Fruits"})";
  return s + "]}";
}

// The status tells only whether the file was accepted, so the log is read as well: a warning on an
// accepted file fails the test too.
TEST(LevelCatalogue, ShippedCatalogueLoadsWithoutErrorOrWarning) {
  eng::Log log;
  const auto cat = content::LoadLevels(log);
  ASSERT_TRUE(cat.status.ok) << cat.status.message();
  ASSERT_EQ(cat.data.levels.size(), 18u);
  std::set<int> numbers;
  for (const auto& l : cat.data.levels) {
    numbers.insert(l.level_number);
    EXPECT_FALSE(l.company_name.empty());
    EXPECT_GT(l.level_reward, 0);
    EXPECT_GT(l.time, 0.0f);
  }
  EXPECT_EQ(numbers.size(), 18u);
  // total_levels is the highest level number, not the number of entries. In kGood two levels
  // numbered 0 and 1 go with a total of 1.
  EXPECT_EQ(*numbers.rbegin(), cat.data.total_levels);
  for (const auto& line : log.captured()) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
}

// What the shipped levels tell a player: a company whose name says its trade hauls a cargo of
// that trade, and the briefing names the cargo in words, not by its kind's code name.
TEST(LevelCatalogue, ShippedCompaniesHaulTheirOwnTradeAndBriefingsNameItInWords) {
  // Ties a word in a company name to the cargo kinds that fit it, given by their enum names.
  struct Trade {
    const char* word;
    std::set<std::string> cargo;
  };
  const Trade trades[] = {
      {"Produce", {"Fruits", "Vegetables"}}, {"Farm", {"Fruits", "Vegetables"}}, {"Orchard", {"Fruits"}},
      {"Dairy", {"MilkTransport"}},          {"Fuel", {"Petroleum", "OilDrums"}}, {"Crude", {"OilDrums", "Petroleum"}},
      {"Timber", {"TreeLogs"}},              {"Water", {"WaterContainer"}},       {"Auto", {"CarTransport"}},
      {"Car", {"CarTransport"}},             {"Container", {"SimpleContainer", "WaterContainer"}},
  };
  eng::Log log;
  const auto cat = content::LoadLevels(log);
  ASSERT_TRUE(cat.status.ok) << cat.status.message();
  for (const auto& l : cat.data.levels) {
    const std::string cargo(eng::enum_name(l.item_info.item_name));
    for (const Trade& t : trades) {
      // The match is a case-sensitive substring search. A name with none of the words is not
      // judged, and a name with two of them has to satisfy both rows. Since "Car" is also part of
      // longer words such as "Carrier", a new company name can fall under a row by its spelling
      // alone.
      if (l.company_name.find(t.word) == std::string::npos) continue;
      EXPECT_TRUE(t.cargo.count(cargo)) << "level " << l.level_number << ": " << l.company_name << " carries " << cargo;
    }
    // Each briefing is searched for the code names of all kinds, not just its own cargo, so text
    // copied from another level is caught as well.
    for (ItemName kind : eng::enum_values<ItemName>())
      EXPECT_EQ(l.objective.find(std::string(eng::enum_name(kind))), std::string::npos) << l.objective;
    // Two full stops in a row fail, which also rules out an ellipsis in a briefing.
    EXPECT_EQ(l.objective.find(".."), std::string::npos) << l.objective;
  }
}

TEST(LevelCatalogue, ReadsEveryFieldOfAGoodFile) {
  const auto cat = content::ParseLevels(kGood, "levels.json");
  ASSERT_TRUE(cat.status.ok) << cat.status.message();
  ASSERT_EQ(cat.data.levels.size(), 2u);
  const LevelsInfo& b = cat.data.levels[1];
  EXPECT_EQ(b.company_name, "B");
  EXPECT_EQ(b.level_number, 1);
  EXPECT_EQ(b.level_reward, 1750);
  EXPECT_FLOAT_EQ(b.time, 360.5f);
  EXPECT_EQ(b.weather_type, WeatherType::RainWithFog);
  EXPECT_EQ(b.item_info.item_name, ItemName::TreeLogs);
  // The second entry has no objective and still loads, so that key is optional and reads as empty
  // text. A missing company_name, by contrast, is refused.
  EXPECT_EQ(b.objective, "");
  EXPECT_EQ(cat.data.levels[0].objective, "Deliver.");
  EXPECT_EQ(cat.data.total_levels, 1);
  EXPECT_EQ(cat.data.rewarded_video_level_number, std::vector<int>{1});
}

// One broken text and the refusal expected for it. The key is empty where the text as a whole is
// at fault, for example when it is not valid JSON, since no single value can be named then.
struct Damage {
  const char* what;
  std::string text;
  const char* key;      // the key path the status names
  const char* reason;   // a part of the reason
};

TEST(LevelCatalogue, DamagedFilesAreRefusedNamingKeyAndReasonAndGiveAnEmptyCatalogue) {
  // Each row breaks one rule, and the limits are met from outside: 3000000000 is more than a
  // 32-bit int can hold (2147483647), 31536000 seconds are 365 days, and 1001 entries are one more
  // than allowed. 1e400 is beyond the largest double, about 1.8e308, so it is refused without a
  // key, unlike the year, which is a readable number out of range. List positions in keys count
  // from 0, so the "x" in [1, "x"] is entry 1.
  const Damage cases[] = {
      {"total_levels of the wrong type", Damaged(R"("total_levels": 1)", R"("total_levels": "seventeen")"), "total_levels", "whole number"},
      {"negative total_levels", Damaged(R"("total_levels": 1)", R"("total_levels": -1)"), "total_levels", "at least 0"},
      {"negative reward", Damaged("1750", "-500"), "levels[1].level_reward", "at least 0, is -500"},
      {"reward as text", Damaged("1750", R"("1750")"), "levels[1].level_reward", "whole number"},
      {"reward beyond the cash range", Damaged("1750", "3000000000"), "levels[1].level_reward", "at most"},
      {"reward with a fraction", Damaged("1750", "17.5"), "levels[1].level_reward", "whole number"},
      {"zero time", Damaged("290", "0"), "levels[0].time", "at least 1"},
      {"time as text", Damaged("290", R"("fast")"), "levels[0].time", "must be a number"},
      {"time of a year", Damaged("290", "31536000"), "levels[0].time", "at most"},
      {"time beyond a double", Damaged("290", "1e400"), "", "too large"},
      {"fractional level number", Damaged(R"("level_number": 1)", R"("level_number": 1.5)"), "levels[1].level_number", "whole number"},
      {"missing company", Damaged(R"("company_name": "A", )", ""), "levels[0].company_name", "missing"},
      {"company as a number", Damaged(R"("company_name": "A")", R"("company_name": 7)"), "levels[0].company_name", "text"},
      {"company name too long", Damaged(R"("company_name": "A")", R"("company_name": ")" + std::string(300, 'x') + "\""),
       "levels[0].company_name", "longer than 200"},
      {"unknown weather", Damaged("RainWithFog", "Foggy"), "levels[1].weather_type", "'Foggy' is not one of Sunny, SunnyWithClouds"},
      {"cargo by number", Damaged(R"("TreeLogs")", "15"), "levels[1].item_name", "must be a name"},
      {"objective not text", Damaged(R"("Deliver.")", "[]"), "levels[0].objective", "text"},
      {"level not an object", Damaged(R"("levels": [)", R"("levels": [3, )"), "levels[0]", "must be an object"},
      {"levels not a list", R"({"levels": {"a": 1}})", "levels", "must be a list"},
      {"levels missing", R"({"total_levels": 17})", "levels", "missing"},
      {"video level not a number", Damaged("[1]", R"([1, "x"])"), "rewarded_video_level_number[1]", "whole number"},
      {"huge level list", ManyLevels(1001), "levels", "1001 entries, at most 1000"},
      {"truncated", kGood.substr(0, kGood.size() / 2), "", "not valid JSON"},
      {"empty file", "", "", "not valid JSON"},
      {"a list, not an object", "[1, 2]", "", "must be a JSON object"},
      {"deep nesting", Damaged(R"("Deliver.")", std::string(100, '[') + std::string(100, ']')), "", "nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto cat = content::ParseLevels(c.text, "levels.json");
    EXPECT_FALSE(cat.status.ok);
    EXPECT_EQ(cat.status.file, "levels.json");
    EXPECT_EQ(cat.status.key, c.key) << cat.status.message();
    // The reason is compared by a part of it, so its wording can grow without breaking the row,
    // but the key above has to match exactly.
    EXPECT_NE(cat.status.reason.find(c.reason), std::string::npos) << cat.status.message();
    EXPECT_TRUE(cat.data.levels.empty());
    EXPECT_TRUE(cat.data.rewarded_video_level_number.empty());
    // 17 is the default. kGood says 1, so for the texts made from it this shows that a total read
    // before the bad value is not kept.
    EXPECT_EQ(cat.data.total_levels, 17);
  }
}

TEST(LevelCatalogue, TheFirstBadValueIsTheOneNamed) {
  std::string text = Damaged("1750", "-1");
  // Now both levels are bad: levels[0] has a time that is text and levels[1] a negative reward.
  // The later one was damaged first, so the order of the edits plays no part in which is named.
  text.replace(text.find("290"), 3, R"("late")");
  const auto cat = content::ParseLevels(text, "levels.json");
  // The message joins file, key and reason with a colon and a space.
  EXPECT_EQ(cat.status.message(), "levels.json: levels[0].time: must be a number");
}

TEST(LevelCatalogue, ARefusedOrMissingFileIsLoggedAsAnErrorNamingTheFile) {
  eng::Log log;
  const auto missing = content::LoadLevels(log, "/nonexistent/levels.json");
  EXPECT_FALSE(missing.status.ok);
  // With no key to name, the message goes straight from the file to the reason.
  EXPECT_TRUE(log.contains("Level catalogue: /nonexistent/levels.json: cannot be read"));
  ASSERT_FALSE(log.captured().empty());
  EXPECT_EQ(log.captured().back().level, eng::LogLevel::Error);
}

// An empty list is accepted, while a missing "levels" key is refused. The absent total_levels
// falls back to its default of 17.
TEST(LevelCatalogue, EmptyListIsAValidCatalogue) {
  const auto cat = content::ParseLevels(R"({"levels": []})", "levels.json");
  EXPECT_TRUE(cat.status.ok) << cat.status.message();
  EXPECT_TRUE(cat.data.levels.empty());
  EXPECT_EQ(cat.data.total_levels, 17);
}

}  // namespace
