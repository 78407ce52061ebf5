/*
 * Puts one record of the job list into play and answers for its reward and time. ActiveLevel finds
 * the record for the career level and passes its index to ItemActivate, which places truck and
 * trailer, sets the markers, fills the HUD and starts a delayed weather check. The other methods
 * work from current_job_index, so it must be set before they are asked. ActiveDropPointParking is
 * the second stage and opens the spot that ItemActivate hid.
 */
#include "gameplay/level_designing.h"

#include "cargo/trailer_items.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "settings/sound_manager.h"
#include "core/gameplay_view.h"
#include "gameplay/vehicle_setting.h"

namespace {
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
}  // namespace

void LevelDesigning::on_first_run() {
  if (run::IsModeRun()) current_job_reward = kModeJobReward;
}

// A mode run ignores the record and pays current_job_reward, which starts at kModeJobReward. An
// index outside the list gives 0.
int LevelDesigning::LevelReward() const {
  if (run::IsModeRun()) return current_job_reward;
  if (current_job_index < 0 || current_job_index >= static_cast<int>(levels.size())) return 0;
  return levels[static_cast<size_t>(current_job_index)].level_reward;
}

float LevelDesigning::LevelTime() const {
  if (current_job_index < 0 || current_job_index >= static_cast<int>(levels.size())) return 0.0f;
  return levels[static_cast<size_t>(current_job_index)].time;
}

// Returns a copy, so changing the result does not alter the catalogue.
std::optional<LevelsInfo> LevelDesigning::FindJob(ItemName item_name) const {
  for (const auto& l : levels)
    if (l.item_info.item_name == item_name) return l;
  return std::nullopt;
}

// Points into `levels`, so the pointer must not be kept across a change to that vector. Null when
// the index is out of range.
const LevelsInfo* LevelDesigning::ActiveJob() const {
  if (current_job_index < 0 || current_job_index >= static_cast<int>(levels.size())) return nullptr;
  return &levels[static_cast<std::size_t>(current_job_index)];
}

// When no record carries the number, nothing is touched and the previous job index stays.
void LevelDesigning::ActiveLevel() {
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].level_number == run::current_level) {
      ItemActivate(static_cast<int>(i));
      return;
    }
}

// A bad index is refused before any state changes.
void LevelDesigning::ItemActivate(int index) {
  if (index < 0 || index >= static_cast<int>(levels.size())) return;
  current_job_index = index;
  const LevelsInfo& job = levels[static_cast<std::size_t>(index)];
  const ItemInfo& item = job.item_info;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (hub && hub->trailer)
    if (auto* cargo = hub->trailer->get<TrailerItems>()) cargo->ItemSettings(item.item_name);
  if (hub)
    if (auto* setting = hub->vehicle_setting.get()) {
      setting->VehiclePositions(hub->truck.get(), item.starting_pos_truck.get());
      setting->VehiclePositions(hub->trailer.get(), item.starting_pos_trailer.get());
    }
  // Starting state of the trip: the arrow to the trailer shows, while the parking spot stays
  // hidden until ActiveDropPointParking.
  set_shown(item.parking, false);
  set_shown(item.extra_visible_item, true);
  set_shown(item.arrow_truck_to_trailer, true);
  set_shown(item.arrow_2d_truck_to_trailer, false);
  set_shown(item.arrow_2d_parking, false);
  if (hub)
    if (auto* ui = hub->view.get()) {
      ui->JobTitle(job.company_name);
      ui->DeliveryTask(job.company_name, item.item_icon, job.level_reward, job.time);
    }
  start_routine(WeatherSoundLater());
}

eng::Routine LevelDesigning::WeatherSoundLater() {
  co_await eng::wait_seconds(3.0f);
  WeatherSoundCheck();
}

void LevelDesigning::WeatherSoundCheck() {
  // The job is looked up when the wait is over, so a job activated in the meantime decides.
  const LevelsInfo* job = ActiveJob();
  if (!job) return;
  if (job->weather_type == WeatherType::Rain || job->weather_type == WeatherType::RainWithFog)
    if (auto* s = SoundManager::instance.get()) s->RemoveGamePlayBackgroundSource();
}

void LevelDesigning::ActiveDropPointParking() {
  const LevelsInfo* job = ActiveJob();
  if (!job) return;
  set_shown(job->item_info.parking, true);
  set_shown(job->item_info.arrow_truck_to_trailer, false);
}
