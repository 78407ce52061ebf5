/*
 * Gives the interface's dialogues and prompts fixed numbers and declares the lookups that name
 * them. The numbers run from 0 without gaps because to_string uses them directly as table indices,
 * so a new value needs its name at the same place there.
 */
#pragma once
// Dialogues, prompts and the command names shared by the gameplay interface.

enum class DialogueType {
  MainMenu = 0,
  Setting = 1,
  Exit = 2,
  Pause = 3,
  TimeRewardedVideo = 4,
  OutofFuel = 5,
  Objective = 6,
  LevelFail = 7,
  LevelComplete = 8,
  GameComplete = 9,
  RateUs = 10,
  NotEnoughCash = 11,
  ParkingDialogue = 12,
  ModeVideoDialogue = 13,
  GamePlayUI = 14,
  DeliveryTaskOption = 15,
  EngineStart = 16,
  GameOver = 17,
  DoubleRewardPanel = 18,
  JobSelection = 19,
  QuitJob = 20,
  HealthRewardedVideo = 21,
  RentPackage = 22,
  FullScreenMapUI = 23,
  SetTarget = 24,
  RemoveTarget = 25,
  QuitPreviousJob = 26,
  ModeSelectionUnlock = 27,
};

enum class PromotType {
  FreeCam = 0,
  AttachTrailer = 1,
  FuelBarRefill = 2,
  MapTarget = 3,
  TollTax = 4,
  RedSignalViolation = 5,
  GreenSignalReward = 6,
  TurnSignalViolation = 7,
  TurnSignalReward = 8,
  TollPlazaNotification = 9,
};

// Visible is 0, so a zero-initialised State means visible.
enum class State { dialogue_visible = 0, dialogue_invisible = 1 };

const char* to_string(DialogueType t);
const char* to_string(PromotType t);
