/*
 * Drives one run of the executable after another inside a single temporary folder. Ready must come
 * first, since it fills the path that Run and Prefs put into their shell commands. Seed and Script
 * write the files a run reads, and Trace and Out read what the latest Run left. The store stays in
 * the folder between runs, so a second Run carries on from the first.
 */
#pragma once
// Running the real executable on a data folder of its own: a store seeded
// before the run, a script, and what the run left (--print-prefs, the trace).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace garage_game {

struct Game {
  explicit Game(const std::string& stem = "garage") : dir(stem) {}
  testing_support::TempFolder dir;
  std::string bin;

  bool Ready() {
    const char* b = std::getenv("LONGHAUL_BIN");
    if (b) bin = b;
    return b != nullptr;
  }
  // Seeds int keys of the store before a run.
  void Seed(const std::map<std::string, int>& ints) {
    // The store is local, so it is destroyed before a run opens the same file.
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    for (auto& [k, v] : ints) store.set_int(k, v);
  }
  void Script(const std::vector<std::string>& lines) {
    // Opening truncates, so a second Script replaces the first.
    std::ofstream out(dir / "script.jsonl");
    for (auto& l : lines) out << l << "\n";
  }
  // Runs headless; returns the exit status.
  int Run(const std::string& args) {
    std::string cmd = bin + " --headless --data-dir " + dir.str() + " --script " + (dir / "script.jsonl").string() +
                      " --trace " + (dir / "trace.jsonl").string() + " " + args + " > " + (dir / "out.txt").string() +
                      " 2>&1";
    // This is the raw value from std::system, so compare it only with 0.
    return std::system(cmd.c_str());
  }
  // Every int key as --print-prefs prints it.
  std::map<std::string, long long> Prefs() {
    std::string cmd = bin + " --data-dir " + dir.str() + " --print-prefs > " + (dir / "prefs.jsonl").string();
    std::map<std::string, long long> out;
    // A failed command gives an empty map, where p["x"] reads 0 just as for an absent key.
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir / "prefs.jsonl");
    for (std::string l; std::getline(in, l);) {
      auto k = l.find("\"key\":\"");
      auto t = l.find("\"type\":\"int\"");
      auto v = l.find("\"value\":");
      if (k == std::string::npos || t == std::string::npos || v == std::string::npos) continue;
      // Skips the 7 characters of "key":" to reach the name; 8 below does the same for "value":,
      // and atoll stops at the first non-digit.
      k += 7;
      out[l.substr(k, l.find('"', k) - k)] = std::atoll(l.c_str() + v + 8);
    }
    return out;
  }
  std::string Trace() {
    std::ifstream in(dir / "trace.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Out() { return testing_support::Tail(dir / "out.txt"); }
};

// Arguments go out as quoted strings without escaping, so "1" arrives as text, and an empty one
// leaves the field out.
inline std::string Invoke(double at, const std::string& component, const std::string& op, const std::string& arg = "") {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", at);
  std::string line = std::string("{\"at\": ") + buf + ", \"invoke\": \"" + component + "\", \"op\": \"" + op + "\"";
  if (!arg.empty()) line += ", \"arg\": \"" + arg + "\"";
  return line + "}";
}
inline std::string Clock(double at, double hours) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "{\"at\": %.3f, \"device\": {\"clock_offset_hours\": %.4f}}", at, hours);
  return buf;
}

}  // namespace garage_game
