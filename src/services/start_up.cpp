/*
 * Takes the player from the consent panel to the next scene while ads and analytics start up. A
 * stored answer and a tap on Ok both end in the same hand-over, which starts the ads service,
 * hides the panel's look and loads the next scene after a wait. The start of the ads raises a
 * static flag, and analytics are checked a frame after their component first runs. Opening links
 * and scheduling reminders stand apart from that sequence.
 */
#include "services/start_up.h"

#include <algorithm>
#include <chrono>

#include "core/data_storage.h"
#include "platform/services/ads.h"
#include "platform/services/notifications.h"
#include "platform/ui/widgets.h"

// ---- consent ----

void UserConsent::on_first_run() {
  int consent = world().prefs().get_int("UserConsent");
  world().log().info("Consent  " + std::to_string(consent));
  // Ok stores 1, so zero means the question is still open and the panel waits for a tap.
  if (consent != 0) HandOver();
}

void UserConsent::Ok() {
  // FirstCycleTest keeps the analytics event to the first Ok recorded in the preferences; the
  // consent itself is written on every tap.
  if (world().prefs().get_int("FirstCycleTest") == 0) {
    world().prefs().set_int("FirstCycleTest", 1);
    world().analytics().log_event("SplashScreen_Ok");
  }
  world().prefs().set_int("UserConsent", 1);
  HandOver();
}

void UserConsent::PrivacyPolicy() { world().device().open_url(privacy_policy_url); }

void UserConsent::HandOver() {
  // The flag is not lowered again in this class, so a second tap on Ok cannot start the ads or the
  // wait twice.
  if (handing_over_) return;
  handing_over_ = true;
  world().service<eng::AdsService>().initialize(true);
  if (auto* b = bg.get()) b->set_active(true);
  // The panel's look goes now; the object itself stays until the load, since it runs the wait.
  for (eng::GameObject* c : object().children()) c->set_active(false);
  if (auto* img = object().get<eng::ui::Image>()) img->set_enabled(false);
  start_routine(LoadLater());
}

eng::Routine UserConsent::LoadLater() {
  co_await eng::wait_seconds(kHandOverSeconds);
  LoadLevel();
  object().set_active(false);  // the panel goes with the routine's last step
}

void UserConsent::LoadLevel() { world().load_scene(world().active_scene() + 1); }

eng::OperationTable UserConsent::describe_operations() {
  return eng::OperationTable()
      .add("Ok", &UserConsent::Ok)
      .add("PrivacyPolicy", &UserConsent::PrivacyPolicy)
      .add("LoadLevel", &UserConsent::LoadLevel);
}

// ---- plug-ins and analytics ----

void PluginsInitialization::on_first_run() {
  auto& ads = world().service<eng::AdsService>();
  auto on_start = [this] {
    isPluginInitialized = true;
    world().log().info("Plugins Initialized Successfully.....!!!");
  };
  // The ads may have started before this runs; waiting for an event already sent would leave the
  // flag down.
  if (ads.initialized()) {
    on_start();
    return;
  }
  started_ = ads.initialized_event.connect(on_start);
}

void AnalyticsInitialization::on_first_run() { start_routine(CheckDependencies()); }

eng::Routine AnalyticsInitialization::CheckDependencies() {
  // The answer comes back on the main thread, a frame later.
  co_await eng::next_frame();
  eng::Analytics& analytics = world().analytics();
  // The engine turns analytics off when its log cannot be written.
  dependency_status = analytics.enabled() ? DependencyStatus::Available : DependencyStatus::Unavailable;
  if (dependency_status == DependencyStatus::Available) {
    world().log().info("Enabling data collection.");
    analytics.set_enabled(true);
    world().log().info("Set user properties.");
  } else {
    world().log().error("Could not resolve all analytics dependencies: " +
                        std::string(eng::enum_name(dependency_status)));
  }
}

// ---- links and reminders ----

void OpenUrl::OpenURL(const std::string& url) { world().device().open_url(url); }

eng::OperationTable OpenUrl::describe_operations() { return eng::OperationTable().add("OpenURL", &OpenUrl::OpenURL); }

int LocalNotificationHandler::Schedule(int index) {
  eng::LocalNotification n;
  n.id = world().random().range(0, 2147483647);  // 0 .. 2147483646
  // The index is clamped to the list: with three entries, -1 reads entry 0 and 7 reads entry 2.
  // The empty check has to come first, because size() - 1 would wrap round at zero.
  if (!notify.empty()) {
    std::size_t i = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), notify.size() - 1);
    n.title = notify[i].title;
    n.message = notify[i].message;
  }
  n.ticker = "Ticker";
  n.sound = n.vibrate = n.lights = true;
  n.small_icon = eng::SmallIcon::Heart;
  n.small_icon_color = {0.0f, 0.5f, 0.0f, 1.0f};
  n.large_icon = "app_icon";
  world().service<eng::NotificationService>().schedule(n, std::chrono::hours(kDelayHours));
  return n.id;
}
