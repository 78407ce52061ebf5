#pragma once
// One stored key as a --print-prefs line: {"key":…,"type":"int|float|string","value":…}.
#include <string>

#include "platform/prefs/pref_store.h"

namespace app {

// Without the line end. A float prints as the shortest text that reads back
// as the float the game stored; a double beyond float range (written by
// another tool) as a double; not a number or infinite as null.
std::string PrefLine(const eng::PrefEntry& e);

}  // namespace app
