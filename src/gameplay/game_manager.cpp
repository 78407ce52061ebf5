/*
 * Settles how a run or a mode-run job ends, with one gate, one payment and one result panel. The
 * public endings first ask MayEnd, whose two flags stop a second ending from paying again; the
 * cash is then worked out from the points gathered in the GamePlayInfo hub and added to the store.
 * Endings of the whole run write their results in one preference transaction and log the outcome
 * after it. GameStop and GameResume hold and release the truck and the clock without touching the
 * end flags.
 */
#include "gameplay/game_manager.h"

#include "cameras/camera_control.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "core/run.h"
#include "settings/sound_manager.h"
#include "gameplay/time_system.h"
#include "core/gameplay_view.h"
#include "gameplay/vehicle_setting.h"

namespace {
// Each of these lookups can return null, so a caller tests the pointer before using it.
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
DataStorage* store() { return DataStorage::instance.get(); }
SoundManager* sound() { return SoundManager::instance.get(); }
GameplayView* ui() { return hub() ? hub()->view.get() : nullptr; }
void stop_truck() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->StopVehicle();
}
}  // namespace

// Adds in long long, so large figures cannot overflow int on the way to CashFigure. A reward of
// 5000 with bonus 500, points 200 and violations 300 hands it 5400.
int GameManager::CompletionTotal(int level_reward, const GamePlayInfo& h) {
  return DataStorage::CashFigure(static_cast<long long>(level_reward) + h.parking_bonus + h.reward_points -
                                 static_cast<long long>(h.rule_violation_points));
}

void GameManager::on_first_run() {
  auto& analytics = world().analytics();
  if (run::IsModeRun()) {
    analytics.log_event("StartMode" + std::to_string(store() ? store()->CurrentMode() : 0));
  } else {
    // The event number is one above current_level: 0 is logged as StartLevel1.
    analytics.log_event("StartLevel" + std::to_string(run::current_level + 1));
  }
  if (auto* s = sound()) {
    s->BackGroundMusicChange(-1);
    s->GamePlayBackgroudSound();
  }
  if (auto* d = store()) d->AdvanceFirstCycle(5, "GamePlay_Scene");
}

// Sets the flag as well as testing it, so a caller that gets true must carry the ending through.
// Either flag refuses: after JobComplete a LevelFail is turned away too, until StartNextJob clears
// the job flag.
bool GameManager::MayEnd(const char* how, bool job) {
  if (run_ended_ || job_ended_) {
    world().log().warning(std::string(how) + " refused: this " + (job_ended_ && !run_ended_ ? "job" : "run") +
                          " has already ended");
    return false;
  }
  (job ? job_ended_ : run_ended_) = true;
  return true;
}

// Clears the job flag alone; once run_ended_ is set, no further job can be completed.
void GameManager::StartNextJob() { job_ended_ = false; }

// Shared by both losing endings, which differ in the dialogue and the panel number. Level reward
// and parking bonus do not count here: points 200 with violations 500 hand CashFigure -300.
void GameManager::Fail(bool game_over) {
  if (!MayEnd(game_over ? "GameOver" : "LevelFail", false)) return;
  int level = run::current_level;
  auto& analytics = world().analytics();
  DataStorage* d = store();
  // Read before the transaction sets the flag, so the first-time event can still be logged after
  // the commit. It is true only with a store, which is why d is used untested below.
  bool first = d && !d->FirstLevelFail();
  if (auto* s = sound()) s->LevelFail();
  if (auto* u = ui()) u->Dialogue(game_over ? DialogueType::GameOver : DialogueType::LevelFail, true);
  GamePlayInfo* h = hub();
  int incentives = h ? h->reward_points : 0;
  int penalties = h ? h->rule_violation_points : 0;
  int total = DataStorage::CashFigure(static_cast<long long>(incentives) - penalties);
  // The run's writes land together, and analytics tells of them only once they are stored.
  {
    eng::PrefTransaction payout(world().prefs());
    if (first) d->FirstLevelFail(true);
    if (d) d->ChangeCash(total);
    payout.commit();
  }
  if (first) analytics.log_event("LevelFailFirstTime" + std::to_string(level));
  analytics.log_event("FailLevel" + std::to_string(level + 1));
  if (auto* u = ui()) u->GameOverEarnedCash(game_over ? 2 : 1, incentives, penalties, total);
}

void GameManager::LevelFail() { Fail(false); }
void GameManager::GameOver() { Fail(true); }

void GameManager::LevelComplete() {
  if (!MayEnd("LevelComplete", false)) return;
  int level = run::current_level;
  auto& analytics = world().analytics();
  DataStorage* d = store();
  GamePlayInfo* h = hub();
  bool first = d && !d->FirstLevelComplete();
  if (auto* u = ui()) u->Dialogue(DialogueType::GamePlayUI, false);
  if (h)
    if (auto* cam = h->camera_control.get()) cam->LevelCompleteView();
  if (auto* s = sound()) s->LevelComplete();
  stop_truck();
  // The level equal to `last` unlocks no successor and ends with the GameComplete panel.
  int last = d ? d->total_levels : run::kLastCareerLevel;
  // The pay-out (best time, next level, cash) is one transaction, and
  // analytics tells of the completion only once it is stored.
  {
    eng::PrefTransaction payout(world().prefs());
    if (first) d->FirstLevelComplete(true);
    if (h)
      if (auto* t = h->time_system.get()) t->GameOverTime();
    int total = PresentCompletionPay();
    if (d && level != last) d->LevelStatus(level + 1, 1);
    if (d) d->ChangeCash(total);
    payout.commit();
  }
  if (first) analytics.log_event("LevelCompleteFirstTime" + std::to_string(level));
  analytics.log_event("CompleteLevel" + std::to_string(level + 1));
  start_routine(ShowCompletionDialogue(level == last));
}

// The total given to the panel is also the one returned, so the caller must pay exactly this value
// for panel and store to agree.
int GameManager::PresentCompletionPay() {
  GamePlayInfo* h = hub();
  int reward = 0;
  if (h)
    if (auto* l = h->levels_designing.get()) reward = l->LevelReward();
  int total = h ? CompletionTotal(reward, *h) : reward;
  if (auto* u = ui())
    u->EarnedCash(0, reward, h ? h->parking_bonus : 0, h ? h->reward_points : 0, h ? h->rule_violation_points : 0,
                  total);
  return total;
}

// Resumes after LevelComplete has returned. last_level is passed by value, so a later change of
// current_level cannot alter the choice of panel.
eng::Routine GameManager::ShowCompletionDialogue(bool last_level) {
  co_await eng::wait_seconds(1.0f);
  if (auto* u = ui()) u->Dialogue(last_level ? DialogueType::GameComplete : DialogueType::LevelComplete, true);
}

// Sets the job flag but not the run flag, unlocks no level and shows its panel without the
// one-second wait.
void GameManager::JobComplete() {
  if (!MayEnd("JobComplete", true)) return;
  if (auto* u = ui()) u->Dialogue(DialogueType::GamePlayUI, false);
  int total = PresentCompletionPay();
  if (auto* d = store()) d->ChangeCash(total);
  // Reported once the cash is stored.
  world().analytics().log_event("CompleteJob" + std::to_string(run::current_level + 1));
  if (auto* s = sound()) s->LevelComplete();
  stop_truck();
  if (auto* u = ui()) u->Dialogue(DialogueType::LevelComplete, true);
}

void GameManager::TimeRewardedVideo() {
  GameStop();
  if (auto* u = ui()) u->Dialogue(DialogueType::TimeRewardedVideo, true);
}

// Truck and clock stay held until something resumes them, as GameResume does; the run itself has
// not ended.
void GameManager::GameStop() {
  stop_truck();
  if (auto* h = hub())
    if (auto* t = h->time_system.get()) t->TimeResume(false);
}

void GameManager::GameResume() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->ResumeVehicle();
  if (auto* h = hub())
    if (auto* t = h->time_system.get()) t->TimeResume(true);
}
