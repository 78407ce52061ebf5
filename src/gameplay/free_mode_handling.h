#pragma once
// Starts a mode run (free roaming, or truck rent with the rented truck): the
// truck on one of the start markers, a weather drawn for the run, the
// engine-start dialogue. While the run goes on it stands in for the world's
// activation zones around the job spots: every spot is hidden while a trailer
// is coupled, and a hidden spot offers again once no trailer is coupled and
// the truck is at least `reoffer_distance` away from it.
// The gameplay set-up enables it only in a mode run.
#include <vector>

#include "core/catalogue.h"
#include "platform/scene/world.h"

class FreeModeHandling : public eng::Component {
  ENG_COMPONENT(FreeModeHandling)
 public:
  // Scene-set.
  std::vector<eng::ObjectRef> truck_positions;  // the possible start markers
  std::vector<eng::ObjectRef> spots;            // the job spots' objects
  float reoffer_distance = 120.0f;
  // Code-set.
  WeatherType weather = WeatherType::Sunny;  // drawn for the run
  int start_index = -1;                      // the start marker drawn, -1 none

  void on_first_run() override;
  void on_frame() override;

  // Rain and rain with fog drop the ambient background that does not suit them.
  void WeatherSoundCheck();

 private:
  eng::Routine WeatherSoundLater();
};
