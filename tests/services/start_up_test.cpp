// The start-up services: the ads-ready flag, analytics start-up, links and reminders.
#include <gtest/gtest.h>

#include "platform/services/ads.h"
#include "platform/services/notifications.h"
#include "services/start_up.h"

namespace {

// Two components share one object but wait for different things: the analytics status settles
// after two frames without any ads, while the plugin flag stays false until the ads service is
// initialized.
TEST(StartUp, PluginsFlagFollowsTheAdsStartAndAnalyticsAnswersOnTheNextFrame) {
  eng::World w;
  eng::GameObject* o = w.create("Services");
  o->add<PluginsInitialization>();
  auto* analytics = o->add<AnalyticsInitialization>();
  // The flag is static and outlives the world, so it is reset by hand in case another test in the
  // same process left it true.
  PluginsInitialization::isPluginInitialized = false;
  w.frame();
  w.frame();  // the dependency check answers a frame after it was asked
  EXPECT_FALSE(PluginsInitialization::isPluginInitialized);  // requests are skipped until the SDK starts
  EXPECT_EQ(analytics->dependency_status, DependencyStatus::Available);
  EXPECT_TRUE(w.log().contains("Enabling data collection."));
  EXPECT_TRUE(w.log().contains("Set user properties."));
  w.service<eng::AdsService>().initialize(true);
  w.frame();
  w.frame();
  EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
  EXPECT_TRUE(w.log().contains("Plugins Initialized Successfully.....!!!"));
}

TEST(StartUp, AnalyticsThatCannotRecordLogsAnErrorAndTheGameGoesOn) {
  eng::World w;
  // Analytics is switched off before the component is created, so its check meets a service that
  // cannot record. Data collection must then never be announced in the log.
  w.analytics().set_enabled(false);
  auto* analytics = w.create("Services")->add<AnalyticsInitialization>();
  w.frame();
  w.frame();
  EXPECT_EQ(analytics->dependency_status, DependencyStatus::Unavailable);
  EXPECT_FALSE(w.log().contains("Enabling data collection."));
}

TEST(StartUp, LinksOpenAndEveryReminderIsANewOneADayAhead) {
  eng::World w;
  eng::GameObject* o = w.create("Buttons");
  o->add<OpenUrl>()->invoke("OpenURL", "https://longhaul.example/news");
  EXPECT_EQ(w.device().last_opened_url(), "https://longhaul.example/news");

  auto* reminders = o->add<LocalNotificationHandler>();
  reminders->notify = {{"Come back", "Your reward waits"}, {"Day 2", "Claim it"}, {"Road", "Trucks"}};
  // The index counts from 0, so 1 picks "Day 2". With three entries, 9 is brought down to index 2,
  // "Road".
  int a = reminders->Schedule(1);
  int b = reminders->Schedule(9);  // beyond the list: its last entry
  const auto& pending = w.service<eng::NotificationService>().pending();
  ASSERT_EQ(pending.size(), 2u);  // the first is not cancelled
  EXPECT_NE(a, b);
  EXPECT_GE(a, 0);
  EXPECT_EQ(pending[0].title, "Day 2");
  EXPECT_EQ(pending[1].title, "Road");
  EXPECT_EQ(pending[0].ticker, "Ticker");
  EXPECT_EQ(pending[0].small_icon, eng::SmallIcon::Heart);
  EXPECT_EQ(pending[0].large_icon, "app_icon");
  // The device clock is read after scheduling, so the difference can fall slightly short of 86400
  // seconds; the 5 second tolerance absorbs that.
  auto now = std::chrono::duration_cast<std::chrono::seconds>(w.device().utc_now().time_since_epoch()).count();
  EXPECT_NEAR(static_cast<double>(pending[0].fire_at_unix_s - now), 24 * 3600.0, 5.0);
}

}  // namespace
