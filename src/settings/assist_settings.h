#pragma once
// The stored settings of the driving aids and accessibility options: keys,
// first-run values and the labels a settings panel shows. Every key is an
// int, off (0) until the player turns it on, as the settings panel's switches
// read an absent key; a value outside its range reads its first-run value.
#include <string_view>
#include <vector>

#include "platform/prefs/pref_store.h"

namespace assists {

inline constexpr std::string_view kReversingGuide = "ReversingGuide";    // 1: the guide beyond the first levels too
inline constexpr std::string_view kParkingSensor = "ParkingSensor";      // 1: the tone while reversing
inline constexpr std::string_view kRouteAssist = "RouteAssist";          // 1: the one-touch route steering is offered
inline constexpr std::string_view kReversingAssist = "ReversingAssist";  // 1: the reversing assist is offered
inline constexpr std::string_view kColourBlindPalette = "ColourBlindPalette";
inline constexpr std::string_view kLargeText = "LargeText";
inline constexpr std::string_view kAudioCues = "AudioCues";
inline constexpr std::string_view kRumble = "Rumble";

struct SettingEntry {
  std::string_view key;
  std::string_view label;  // what the settings panel shows
  int first_run = 0;
  int max = 1;             // values 0..max
};

// In the order a panel lists them.
const std::vector<SettingEntry>& Settings();
// The stored value, or the first-run value when absent or out of range.
int Setting(const eng::PrefStore& prefs, std::string_view key);

}  // namespace assists
