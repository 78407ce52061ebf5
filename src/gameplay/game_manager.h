#pragma once
// Decides how a run ends (completed, job completed, failed, game over), pays
// the run's cash into the store and unlocks the next career level.
#include "platform/scene/world.h"

class GamePlayInfo;

class GameManager : public eng::Component {
  ENG_COMPONENT(GameManager)
 public:
  void on_first_run() override;

  void LevelFail();
  void GameOver();
  void LevelComplete();
  void JobComplete();
  void TimeRewardedVideo();
  void GameStop();
  void GameResume();
  // A mode run's next job may end again ("Next" on the result panel).
  void StartNextJob();
  // The run has been completed, failed or lost; a second ending is refused.
  bool RunEnded() const { return run_ended_; }

  // LevelReward + parking_bonus + reward_points - rule_violation_points.
  static int CompletionTotal(int level_reward, const GamePlayInfo& hub);

 private:
  void Fail(bool game_over);
  // Starts the completion panel's count-up and returns the total it pays.
  int PresentCompletionPay();
  eng::Routine ShowCompletionDialogue(bool last_level);
  // False (with a warning) once the run, or in a mode run the current job, has ended.
  bool MayEnd(const char* how, bool job);
  bool run_ended_ = false;
  bool job_ended_ = false;
};
