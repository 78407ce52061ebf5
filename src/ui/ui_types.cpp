/*
 * Turns the two interface enums into printable names by using the enumerator's value as the index
 * into a fixed table, with "Unknown" for a value outside it.
 */
#include "ui/ui_types.h"

const char* to_string(DialogueType t) {
  // The order must follow the enumerator values: entry 7 is "LevelFail" because LevelFail is 7. A
  // name left out or inserted in the middle would shift the names after it.
  static const char* const names[] = {
      "MainMenu",      "Setting",          "Exit",           "Pause",           "TimeRewardedVideo",
      "OutofFuel",     "Objective",        "LevelFail",      "LevelComplete",   "GameComplete",
      "RateUs",        "NotEnoughCash",    "ParkingDialogue", "ModeVideoDialogue", "GamePlayUI",
      "DeliveryTaskOption", "EngineStart", "GameOver",       "DoubleRewardPanel", "JobSelection",
      "QuitJob",       "HealthRewardedVideo", "RentPackage", "FullScreenMapUI", "SetTarget",
      "RemoveTarget",  "QuitPreviousJob",  "ModeSelectionUnlock"};
  int i = static_cast<int>(t);
  // The bound comes from the table's own size, so a value without a name gives "Unknown".
  return i >= 0 && i < static_cast<int>(sizeof names / sizeof *names) ? names[i] : "Unknown";
}

const char* to_string(PromotType t) {
  static const char* const names[] = {"FreeCam",          "AttachTrailer",     "FuelBarRefill",
                                      "MapTarget",        "TollTax",           "RedSignalViolation",
                                      "GreenSignalReward", "TurnSignalViolation", "TurnSignalReward",
                                      "TollPlazaNotification"};
  int i = static_cast<int>(t);
  return i >= 0 && i < static_cast<int>(sizeof names / sizeof *names) ? names[i] : "Unknown";
}
