#pragma once
// The start-up scene's services: the consent panel, the ads and analytics
// start-up, buttons that open a web address, and the reminder the daily
// reward schedules.
#include <string>
#include <vector>

#include "platform/scene/world.h"

// The consent panel (its own object). Asked once; the answer is stored.
class UserConsent : public eng::Component {
  ENG_COMPONENT(UserConsent)
  ENG_OPERATIONS(UserConsent)
 public:
  static constexpr float kHandOverSeconds = 5.0f;
  eng::ObjectRef bg;  // shown while the next scene loads
  std::string privacy_policy_url = "https://longhaul.example/privacy";

  void on_first_run() override;
  void Ok();
  void PrivacyPolicy();
  void LoadLevel();

 private:
  void HandOver();
  eng::Routine LoadLater();
  bool handing_over_ = false;
};

// Records the ads SDK's successful start in the flag every ad request checks.
class PluginsInitialization : public eng::Component {
  ENG_COMPONENT(PluginsInitialization)
 public:
  static inline bool isPluginInitialized = false;
  static inline bool isRewarded = false;
  void on_first_run() override;

 private:
  eng::Connection started_;
};

ENG_ENUM(DependencyStatus, Unavailable, Available)

// Starts analytics once its dependency check answers (on the main thread).
class AnalyticsInitialization : public eng::Component {
  ENG_COMPONENT(AnalyticsInitialization)
 public:
  DependencyStatus dependency_status = DependencyStatus::Unavailable;
  void on_first_run() override;

 private:
  eng::Routine CheckDependencies();
};

// A button that opens a web address in the system browser.
class OpenUrl : public eng::Component {
  ENG_COMPONENT(OpenUrl)
  ENG_OPERATIONS(OpenUrl)
 public:
  void OpenURL(const std::string& url);
};

struct NotificationInfo {
  std::string title;
  std::string message;
};

// Schedules the reminder a daily-reward claim asks for, 24 hours ahead.
class LocalNotificationHandler : public eng::Component {
  ENG_COMPONENT(LocalNotificationHandler)
 public:
  static constexpr int kDelayHours = 24;
  std::vector<NotificationInfo> notify;  // at least 3: 0 and 1 fixed uses, 2.. at random

  // Schedules entry `index` (clamped to the list); returns the reminder's new random id.
  int Schedule(int index);
};
