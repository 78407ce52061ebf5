#pragma once
// One --bench figure: a JSON line with its name, value and unit, flushed at once so that a
// figure printed before a later scenario fails is not lost.
#include <cstdio>
#include <string>

namespace app {

inline void BenchPrint(const std::string& name, double value, const char* unit) {
  std::printf("{\"name\":\"%s\",\"value\":%.4f,\"unit\":\"%s\"}\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

}  // namespace app
