#pragma once
#include "app/options.h"

namespace app {

// Runs the game as the options say; returns the process exit status.
int Run(const Options& options);
// Prints every stored key of the store at `path` as JSON lines.
int PrintPrefs(const std::string& path);
// The built-in performance scenarios, one JSON line per figure.
int RunBench();

}  // namespace app
