#pragma once
#include "app/options.h"

namespace app {

// Exit statuses beyond 0 (clean), 1 (unusable files at start), 2 (bad arguments), 3 (autopilot failed).
constexpr int kExitStoreNotSaved = 4;  // the preference store could not be used or a write failed
constexpr int kExitOutputLost = 5;     // writing analytics.jsonl or the trace failed during the run
constexpr int kExitReplayDiverged = 6; // a replay did not end in the state its recording ended in

// Runs the game as the options say; returns the process exit status.
int Run(const Options& options);
// Prints every stored key of the store at `path` as JSON lines.
int PrintPrefs(const std::string& path);
// The built-in performance scenarios, one JSON line per figure.
int RunBench();

}  // namespace app
