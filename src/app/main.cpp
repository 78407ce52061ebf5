#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "platform/device/device.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) is a full disk: a write past it fails with
  // EFBIG and each writer falls back, instead of the signal ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  eng::tune_allocator();
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::Parse(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "longhaul: %s\n%s", parsed.error.c_str(), app::Usage());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::Usage(), stdout);
    std::fputs(app::Help(), stdout);
    return 0;
  }
  if (parsed.options.bench) return app::RunBench();
  return app::Run(parsed.options);
}
