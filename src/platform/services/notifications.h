#pragma once
// Local notifications: reminders the phone shows later, even with the game
// closed. This machine has no notification centre, so scheduled reminders are
// kept in "reminders.json" in the data folder, where a launcher (or a test)
// can read them; the ones not yet due survive restarts.
//
// Reach it as world.service<eng::NotificationService>(). Without a folder the
// reminders are kept in memory only. A damaged file is logged and ignored.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace eng {

// The service's fixed set of small icons.
enum class SmallIcon { Bell = 0, Clock = 1, Event = 2, Heart = 3, Message = 4, Star = 5 };

struct LocalNotification {
  int id = 0;
  std::int64_t fire_at_unix_s = 0;  // UTC seconds; set by schedule()
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  bool vibrate = true;
  bool lights = true;
  SmallIcon small_icon = SmallIcon::Bell;
  Color small_icon_color{1, 1, 1, 1};
  std::string large_icon;
};

class NotificationService : public Service {
 public:
  static constexpr std::size_t kMaxPending = 64;  // the oldest go first beyond this

  explicit NotificationService(World& world);

  // Keeps the reminders in `dir`/reminders.json and reads what it holds.
  void set_folder(const std::string& dir);
  const std::string& file() const { return file_; }

  // Schedules one reminder `delay` from the device's clock now. Earlier ones stay.
  void schedule(LocalNotification n, std::chrono::seconds delay);
  const std::vector<LocalNotification>& pending() const { return pending_; }
  // Removes and returns the reminders due by the device's clock now.
  std::vector<LocalNotification> take_due();

 private:
  void load();
  void save() const;

  World& world_;
  std::string file_;
  std::vector<LocalNotification> pending_;
};

}  // namespace eng
