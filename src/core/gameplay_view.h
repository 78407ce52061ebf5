#pragma once
// What the gameplay systems show on the player's interface: dialogues,
// prompts, read-outs and the result panels. UIManager is the one
// implementation; systems below the interface reach it through the hub's
// `view`, so they never depend on the interface's own folder.
#include <string>

#include "core/ui_types.h"
#include "platform/scene/world.h"

class GameplayView : public eng::Component {
 public:
  virtual void Dialogue(DialogueType type, bool value) = 0;
  virtual void Prompt(PromotType type, bool value) = 0;
  // Whether a dialogue's panel is shown now.
  virtual bool IsDialogueShown(DialogueType type) const = 0;

  // Result panels: 0 completion, 1 level failed, 2 game over.
  virtual void EarnedCash(int index, int level_reward, int parking_bonus, int incentives, int penalties, int total) = 0;
  virtual void GameOverEarnedCash(int index, int incentives, int penalties, int total) = 0;
  // The level-fail panel tells the cargo's own failure text instead of the usual one.
  virtual void LevelFailStatus() = 0;

  // Read-outs and the job panel.
  virtual void Destination(int value) = 0;
  virtual void SpeedLimitTextUpdate(int value) = 0;
  virtual void FuelBar(float value) = 0;
  virtual void DamageBarHandling(float value) = 0;
  virtual void MapTargetUpdate(int index, PromotType promot_type, bool value) = 0;
  virtual void AttachTrailer(float percent, int digit) = 0;
  // The gauge's message: why the truck will not couple as it backs in now, or the usual one.
  virtual void AttachTrailerAdvice(CouplingAdvice advice) = 0;
  virtual void DetachButton(bool value) = 0;
  virtual void JobTitle(const std::string& value) = 0;
  // A mode run: the free-roaming label in place of the job title and distance.
  virtual void JobAndDestinationDisable() = 0;
  // The job selection: option `index` with its title and cargo picture; the first `count` options shown.
  virtual void JobOptions(int index, const std::string& company_name, const std::string& job_sprite) = 0;
  virtual void JobOptionsShown(int count) = 0;
  virtual void TimeUIRemove() = 0;
  virtual void OnOffButtonsUpdate(ButtonName name, bool value) = 0;
  virtual void HeadLightBtn(int value) = 0;
  virtual void CruiseOn(bool on) = 0;
  virtual void HandBrakeSound() = 0;
  // The vehicle panel moves to the top edge while the camera is in the cab.
  virtual void DashboardView(bool value) = 0;

  // Stops the truck (hand brake, throttle off) or lets it go again.
  virtual void StopTruck() = 0;
  virtual void ReleaseTruck() = 0;

  // The run's first dialogue (the delivery briefing gives way to the engine start).
  virtual void StartGame() = 0;
  // A career level opens on its delivery card: who for, the cargo's picture, the pay and the time allowed.
  virtual void DeliveryTask(const std::string& company, const std::string& cargo_icon, int reward, float seconds) = 0;

  // The first level's tutorial: the gear was put in reverse; the trailer was reached.
  virtual void TutorialGearDone() = 0;
  virtual void TutorialResume() = 0;
};
