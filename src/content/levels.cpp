/*
 * Reads the level catalogue and, when loading from a file, registers the cargo pictures its levels
 * name. One reader serves text and file input: it collects the levels in file order, then either
 * passes the whole catalogue on or replaces it with an empty one.
 */
#include "content/levels.h"

#include "content/item_icons.h"
#include "content/json_reader.h"

namespace content {

namespace {

Loaded<LevelCatalogue> FromDocument(const Document& doc) {
  Loaded<LevelCatalogue> out;
  LevelCatalogue& cat = out.data;
  const Value root = doc.root();
  cat.total_levels = root.integer_or("total_levels", cat.total_levels, 0, kMaxLevels);
  // Optional, unlike "levels" below: find() leaves it absent without a failure, and an absent list
  // has no elements.
  const Value videos = root.find("rewarded_video_level_number");
  for (std::size_t i = 0, n = videos.elements(0, kMaxLevels); i < n; ++i)
    cat.rewarded_video_level_number.push_back(videos[i].as_integer(0, kMaxLevels));

  const Value levels = root.get("levels");
  for (std::size_t i = 0, n = levels.elements(0, kMaxLevels); i < n; ++i) {
    const Value l = levels[i];
    // After a refusal the further reads would only give fallbacks, so the loop stops here.
    if (!l.as_object()) break;
    LevelsInfo info;
    info.company_name = l.text("company_name", 200);
    info.level_number = l.integer("level_number", 0, kMaxLevels - 1);
    info.level_reward = l.integer("level_reward", 0, kMaxReward);
    info.time = l.number("time", 1.0, kMaxLevelSeconds);
    info.weather_type = l.name<WeatherType>("weather_type");
    info.item_info.item_name = l.name<ItemName>("item_name");
    info.item_info.item_icon = l.text_or("item_icon", {});
    info.objective = l.text_or("objective", {});
    cat.levels.push_back(std::move(info));
  }
  out.status = doc.status();
  if (!out.status.ok) out.data = LevelCatalogue{};
  return out;
}

}  // namespace

Loaded<LevelCatalogue> ParseLevels(std::string_view text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<LevelCatalogue> LoadLevels(eng::Log& log, const std::string& path_in) {
  const std::string path = path_in.empty() ? Dir() + "/levels.json" : path_in;
  Loaded<LevelCatalogue> out = FromDocument(Document::read(path));
  if (!out.status.ok) log.error("Level catalogue: " + out.status.message());
  // Runs after a refusal too, but the level list is empty by then, so no picture is loaded.
  RegisterItemIcons(log, out.data.levels);
  return out;
}

}  // namespace content
