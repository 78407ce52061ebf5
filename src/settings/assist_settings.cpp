/*
 * Keeps the settings table and reads stored values through it, so each key's range and first-run
 * value come from its own row.
 */
#include "settings/assist_settings.h"

namespace assists {

const std::vector<SettingEntry>& Settings() {
  static const std::vector<SettingEntry> kAll = {
      {kReversingGuide, "Reversing guide in every level", 0, 1},
      {kParkingSensor, "Parking sensor tone", 0, 1},
      {kRouteAssist, "Route steering assist", 0, 1},
      {kReversingAssist, "Reversing assist", 0, 1},
      {kColourBlindPalette, "Colour-blind safe colours", 0, 1},
      {kLargeText, "Larger text", 0, 1},
      {kAudioCues, "Audio cues", 0, 1},
      {kRumble, "Controller rumble", 0, 1},
  };
  return kAll;
}

int Setting(const eng::PrefStore& prefs, std::string_view key) {
  // A key missing from the table gives 0 without the store being read.
  for (const SettingEntry& e : Settings())
    if (e.key == key) return prefs.get_int(key, 0, e.max, e.first_run);
  return 0;
}

}  // namespace assists
