/*
 * Keeps reminders in memory and rewrites one JSON file after scheduling or taking some out.
 * set_folder chooses the file and replaces the list with its contents. Nothing here fires a
 * reminder: a caller has to poll take_due. Due times are absolute seconds, so a reminder that came
 * due between runs is handed out by the first take_due after loading. File errors that are found
 * go to the log, not to the caller.
 */
#include "platform/services/notifications.h"
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/files/regular_file.h"

namespace eng {

namespace {

using nlohmann::json;

std::int64_t unix_seconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Every field is written because from_json refuses an entry that lacks one; the keys must match
// there. The icon is stored as its number, so reordering SmallIcon would change the meaning of
// saved files.
json to_json(const LocalNotification& n) {
  return json{{"id", n.id},
              {"fire_at_unix_s", n.fire_at_unix_s},
              {"title", n.title},
              {"message", n.message},
              {"ticker", n.ticker},
              {"sound", n.sound},
              {"vibrate", n.vibrate},
              {"lights", n.lights},
              {"small_icon", static_cast<int>(n.small_icon)},
              {"small_icon_color", {n.small_icon_color.r, n.small_icon_color.g, n.small_icon_color.b, n.small_icon_color.a}},
              {"large_icon", n.large_icon}};
}

// False for anything but a well-formed entry.
bool from_json(const json& j, LocalNotification& n) {
  if (!j.is_object()) return false;
  // Presence and type are checked before get, which throws on a mismatched type.
  auto str = [&](const char* k, std::string& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto flag = [&](const char* k, bool& out) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  auto id = j.find("id");
  auto at = j.find("fire_at_unix_s");
  auto icon = j.find("small_icon");
  auto color = j.find("small_icon_color");
  if (id == j.end() || !id->is_number_integer() || at == j.end() || !at->is_number_integer()) return false;
  if (icon == j.end() || !icon->is_number_integer()) return false;
  int icon_index = icon->get<int>();
  // Keeps the cast below inside the enum: 5 is Star, 6 is refused. An icon added after Star needs
  // this bound moved.
  if (icon_index < 0 || icon_index > static_cast<int>(SmallIcon::Star)) return false;
  if (color == j.end() || !color->is_array() || color->size() != 4) return false;
  for (const auto& c : *color)
    if (!c.is_number()) return false;
  n.id = id->get<int>();
  n.fire_at_unix_s = at->get<std::int64_t>();
  n.small_icon = static_cast<SmallIcon>(icon_index);
  n.small_icon_color = {(*color)[0].get<float>(), (*color)[1].get<float>(), (*color)[2].get<float>(),
                        (*color)[3].get<float>()};
  // The chain stops at the first bad field and leaves n partly filled, so a caller must discard n
  // on false.
  return str("title", n.title) && str("message", n.message) && str("ticker", n.ticker) &&
         str("large_icon", n.large_icon) && flag("sound", n.sound) && flag("vibrate", n.vibrate) &&
         flag("lights", n.lights);
}

}  // namespace

NotificationService::NotificationService(World& world) : world_(world) {}

void NotificationService::set_folder(const std::string& dir) {
  file_ = dir.empty() ? std::string() : (std::filesystem::path(dir) / "reminders.json").string();
  // Cleared first because load appends. Reminders scheduled before this call are not carried over
  // to the new folder.
  pending_.clear();
  load();
}

void NotificationService::load() {
  if (file_.empty()) return;
  std::error_code ec;
  // A missing file is normal before the first save and is not logged. symlink_status does not
  // follow links, so a dangling link counts as present and is left to ReadRegularFile to judge.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
  std::string text, why;
  switch (ReadRegularFile(file_, 1u << 20, text, why)) {
    case ReadStatus::Ok: break;
    case ReadStatus::TooLarge: world_.log().error("Reminders file too large, ignored: " + file_); return;
    default: world_.log().error("Reminders file cannot be read, ignored: " + why); return;
  }
  // With exceptions turned off, malformed text yields a discarded value, tested next.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("reminders") || !j["reminders"].is_array()) {
    world_.log().error("Reminders file damaged, ignored: " + file_);
    return;
  }
  for (const auto& e : j["reminders"]) {
    LocalNotification n;
    // One bad entry does not cost the others. Past the limit the later entries are skipped: of 70
    // good ones the first 64 stay.
    if (from_json(e, n) && pending_.size() < kMaxPending) {
      pending_.push_back(std::move(n));
    } else {
      world_.log().warning("Reminder entry skipped in " + file_);
    }
  }
}

void NotificationService::save() const {
  if (file_.empty()) return;
  json list = json::array();
  for (const auto& n : pending_) list.push_back(to_json(n));
  // The text goes to a temporary file that then replaces the real one, so a failed write leaves
  // the previous reminders in place.
  std::string tmp = file_ + ".tmp";
  {
    const std::string text = json{{"reminders", list}}.dump(1) + "\n";
    std::string why;
    if (!WriteRegularFile(tmp, text.data(), text.size(), why)) {
      world_.log().error("Cannot write reminders to " + tmp + ": " + why);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file_, ec);
  if (ec) world_.log().error("Cannot write reminders to " + file_ + ": " + ec.message());
}

void NotificationService::schedule(LocalNotification n, std::chrono::seconds delay) {
  // With the clock at 1000, a delay of 60 is stored as 1060. A zero or negative delay is due at
  // the next take_due.
  n.fire_at_unix_s = unix_seconds(world_.device().utc_now()) + delay.count();
  world_.log().info("Reminder " + std::to_string(n.id) + " scheduled in " + std::to_string(delay.count()) + " s");
  if (world_.trace().active())
    world_.trace().write("notification", "\"id\":" + std::to_string(n.id) + ",\"delay_s\":" +
                                             std::to_string(delay.count()) + ",\"title\":" + json_quote(n.title));
  pending_.push_back(std::move(n));
  // The list is in scheduling order, not due order, so the 65th reminder pushes out the one added
  // first, even if others are due sooner.
  if (pending_.size() > kMaxPending) pending_.erase(pending_.begin());
  save();
}

std::vector<LocalNotification> NotificationService::take_due() {
  std::int64_t now = unix_seconds(world_.device().utc_now());
  std::vector<LocalNotification> due;
  std::vector<LocalNotification> keep;
  // A reminder due exactly now counts as due. Both lists keep the scheduling order.
  for (auto& n : pending_) (n.fire_at_unix_s <= now ? due : keep).push_back(std::move(n));
  pending_ = std::move(keep);
  // Saved after pending_ is replaced, so a restart does not hand these out again; polls that find
  // nothing write no file.
  if (!due.empty()) save();
  return due;
}

}  // namespace eng
