/*
 * Counts a level's time down and, at the end, turns what is left into the time used. `time` is the
 * value others may set, while `remaining_` carries the same countdown and is reloaded when the two
 * disagree. `total_time` adds up the time granted, which GameOverTime reduces by the rest before
 * comparing it with the stored best.
 */
#include "gameplay/time_system.h"

#include <cmath>
#include <cstdio>

#include "core/data_storage.h"
#include "gameplay/game_manager.h"
#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "core/run.h"
#include "core/gameplay_view.h"

std::string TimeSystem::Format(float seconds) {
  // Not a number, negative or absurdly long (a tampered best time) must not
  // overflow the conversion.
  long long n = seconds > 0.0f ? static_cast<long long>(std::fmin(seconds, 1.0e9f)) : 0;  // toward zero
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", n / 60, n % 60);
  return buf;
}

void TimeSystem::on_first_run() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (run::IsModeRun()) {
    if (hub)
      if (auto* ui = hub->view.get()) ui->TimeUIRemove();
    set_enabled(false);
    return;
  }
  float t = 0.0f;
  if (hub)
    if (auto* l = hub->levels_designing.get()) t = l->LevelTime();
  time = total_time = t;
}

void TimeSystem::on_frame() {
  if (!time_resume) return;
  // After each frame `time` is exactly the float of `remaining_`, so a mismatch means `time` was
  // set from outside, or this is the first frame.
  if (static_cast<float>(remaining_) != time) remaining_ = time;
  remaining_ -= world().delta_time();
  time = static_cast<float>(remaining_);
  if (auto* t = timer.get()) t->text = Format(time);
  if (time <= 0.0f) {
    if (auto* hub = GamePlayInfo::instance.get())
      if (auto* gm = hub->game_manager.get()) gm->TimeRewardedVideo();
    // Without a game manager nothing would stop the timer; hold it here.
    time_resume = false;
  }
}

void TimeSystem::ResetTime(float t) {
  time = t;
  total_time += t;
}

void TimeSystem::GameOverTime() {
  const double left = static_cast<float>(remaining_) == time ? remaining_ : time;
  // With 300 s granted and 45 s left this gives 255, shown as 04:15.
  total_time = static_cast<float>(static_cast<double>(total_time) - left);
  if (auto* t = level_complete_time.get()) t->text = Format(total_time);
  DataStorage* store = DataStorage::instance.get();
  if (!store) return;
  int level = run::current_level;
  float best = store->BestTime(level);
  // A stored best below one second counts as no record yet.
  if (best < 1.0f || total_time < best) store->BestTime(level, total_time);
}
