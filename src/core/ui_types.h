#pragma once
// Dialogues, prompts and the command names shared by the gameplay interface.
#include <string>

#include "platform/scene/enum_names.h"

ENG_ENUM(DialogueType, MainMenu, Setting, Exit, Pause, TimeRewardedVideo, OutofFuel, Objective, LevelFail,
         LevelComplete, GameComplete, RateUs, NotEnoughCash, ParkingDialogue, ModeVideoDialogue, GamePlayUI,
         DeliveryTaskOption, EngineStart, GameOver, DoubleRewardPanel, JobSelection, QuitJob, HealthRewardedVideo,
         RentPackage, FullScreenMapUI, SetTarget, RemoveTarget, QuitPreviousJob, ModeSelectionUnlock)

ENG_ENUM(PromotType, FreeCam, AttachTrailer, FuelBarRefill, MapTarget, TollTax, RedSignalViolation, GreenSignalReward,
         TurnSignalViolation, TurnSignalReward, TollPlazaNotification)

// Why backing onto a trailer is not coupling it, told on the attach gauge.
ENG_ENUM(CouplingAdvice, None, TooFast, OffLine)

ENG_ENUM(ButtonName, HeadLight, Indicator, LeftIndicator, RightIndicator, Wiper, GearBox, HandBrake, AutoAcceleration)

ENG_ENUM(RewardedVideo, FreeCash, ExtraTime, FuelRefill, ModeUnlock, LevelUnlock, StoreFreeCash, DoubleReward, HealthRefill, None)

enum class State { dialogue_visible = 0, dialogue_invisible = 1 };

// enum_name's result is copied into a string the caller owns, so it can be joined into log lines
// or keys directly.
inline std::string to_string(DialogueType t) { return std::string(eng::enum_name(t)); }
inline std::string to_string(PromotType t) { return std::string(eng::enum_name(t)); }
