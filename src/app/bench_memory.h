#pragma once
// Peak resident memory of gameplay runs for --bench, each in a child process of its own so that
// one run's peak is not another's: level 17 driven by the autopilot for two minutes in a 1280x720
// window at each quality, in SDL's offscreen window and in an X window (on an Xvfb server the
// bench starts), and a headless autopilot soak over several levels with the resident size after
// each level (growth over the soak shows as the last less the first).
#include <filesystem>

namespace app {

void RunMemoryBench(const std::filesystem::path& dir);

}  // namespace app
