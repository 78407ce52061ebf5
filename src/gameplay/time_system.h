#pragma once
// The level timer of a career level: counts down while the HUD is up, offers
// extra time when it runs out, and keeps the best time per level.
#include <string>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class TimeSystem : public eng::Component {
  ENG_COMPONENT(TimeSystem)
 public:
  eng::Ref<eng::ui::Text> timer;
  eng::Ref<eng::ui::Text> level_complete_time;
  float time = 0.0f;
  bool time_resume = false;
  float total_time = 0.0f;

  bool TimeResume() const { return time_resume; }
  void TimeResume(bool value) { time_resume = value; }
  void ResetTime(float t);
  void GameOverTime();

  void on_first_run() override;
  void on_frame() override;

  // "{0:00}:{1:00}" of whole minutes and seconds, truncated toward zero.
  static std::string Format(float seconds);

 private:
  // `time` counted down in double: a float loses a frame's worth of seconds
  // every few frames in a long level. Taken up again when `time` is set.
  double remaining_ = 0.0;
};
