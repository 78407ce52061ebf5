#pragma once
// The nine scenes in build order. Every scene change is an offset from the
// current index, so this order binds every screen that changes scene.
namespace scene {

enum Index {
  kStartUp = 0,
  kMainMenu = 1,
  kModeSelection = 2,
  kLevelSelection = 3,
  kLoadingGarage = 4,
  kGarage = 5,
  kTruckRent = 6,
  kLoadingGameplay = 7,
  kGameplay = 8,
};

// The offset a screen passes to go from scene `from` back to scene `to`.
constexpr int OffsetBack(Index from, Index to) { return static_cast<int>(from) - static_cast<int>(to); }

}  // namespace scene
