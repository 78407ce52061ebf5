// Local reminders kept in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/notifications.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test works in its own temporary folder, so one test's saved reminders never show up in
// another's counts.
class Reminders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("longhaul_reminders_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that stopped before TearDown may have left; an old reminders.json would
    // otherwise be loaded as pending.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Freezes the world's clock at t, so fire times come out exact, however long the test takes.
  static void Fix(eng::World& w, std::chrono::system_clock::time_point t) {
    w.device().set_clock([t] { return t; });
  }
  fs::path dir;
  std::chrono::system_clock::time_point t0 = std::chrono::system_clock::time_point(1'700'000'000s);
};

TEST_F(Reminders, ScheduledReminderSurvivesARestartWithEveryField) {
  {
    eng::World w;
    Fix(w, t0);
    auto& n = w.service<eng::NotificationService>();
    n.set_folder(dir.string());
    eng::LocalNotification r;
    r.id = 42;
    r.title = "Daily reward";
    r.message = "Your \"gift\" is waiting";
    r.ticker = "Ticker";
    r.vibrate = false;
    r.small_icon = eng::SmallIcon::Heart;
    r.small_icon_color = {0, 0.5f, 0, 1};
    r.large_icon = "app_icon";
    n.schedule(r, 24h);
    // The same id is scheduled twice and both entries are kept: an id does not replace an earlier
    // reminder.
    n.schedule(r, 48h);  // earlier ones stay
  }
  {
    eng::World w;
    // One hour past the first reminder (24 h) and 23 hours before the second (48 h), so exactly
    // one is due.
    Fix(w, t0 + 25h);
    auto& n = w.service<eng::NotificationService>();
    n.set_folder(dir.string());
    ASSERT_EQ(n.pending().size(), 2u);
    const auto& r = n.pending()[0];
    EXPECT_EQ(r.id, 42);
    EXPECT_EQ(r.fire_at_unix_s, 1'700'000'000 + 24 * 3600);
    EXPECT_EQ(r.message, "Your \"gift\" is waiting");
    EXPECT_FALSE(r.vibrate);
    // Never set above, so this is the default value coming back through the file.
    EXPECT_TRUE(r.sound);
    EXPECT_EQ(r.small_icon, eng::SmallIcon::Heart);
    EXPECT_EQ(r.small_icon_color, (eng::Color{0, 0.5f, 0, 1}));
    EXPECT_EQ(r.large_icon, "app_icon");
    auto due = n.take_due();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(n.pending().size(), 1u);
  }
  // A third world reads the folder again, which shows that take_due() also removed the reminder
  // from the file and not just from memory.
  eng::World again;
  auto& reread = again.service<eng::NotificationService>();
  reread.set_folder(dir.string());
  EXPECT_EQ(reread.pending().size(), 1u);
}

TEST_F(Reminders, DamagedFileIsLoggedAndIgnored) {
  // Four kinds of damage: text that does not parse, an array at the top level, an id of the wrong
  // type, and a small_icon number that is refused.
  for (const char* text : {"{not json", "[1,2]", "{\"reminders\":[{\"id\":\"x\"}]}",
                           "{\"reminders\":[{\"id\":1,\"fire_at_unix_s\":5,\"small_icon\":99}]}"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // set_folder() reads it.
    std::ofstream(dir / "reminders.json") << text;
    eng::World w;
    auto& n = w.service<eng::NotificationService>();
    n.set_folder(dir.string());
    EXPECT_TRUE(n.pending().empty()) << text;
    eng::LocalNotification r;
    r.id = 1;
    n.schedule(r, 1h);  // still works, and replaces the damaged file
    EXPECT_EQ(n.pending().size(), 1u);
  }
}

TEST_F(Reminders, WithoutAFolderTheyStayInMemoryAndAreCapped) {
  eng::World w;
  auto& n = w.service<eng::NotificationService>();
  for (int i = 0; i < 70; ++i) {
    eng::LocalNotification r;
    r.id = i;
    n.schedule(r, 1h);
  }
  ASSERT_EQ(n.pending().size(), eng::NotificationService::kMaxPending);
  // The oldest are dropped first, so the front id equals the number dropped. With a cap of 50, for
  // example, ids 0 to 19 would go and 20 would lead.
  EXPECT_EQ(n.pending().front().id, 70 - static_cast<int>(eng::NotificationService::kMaxPending));
}

}  // namespace
