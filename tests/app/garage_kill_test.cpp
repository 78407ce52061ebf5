// The real executable killed (SIGKILL) at random moments while the garage
// buys trucks, paints, engine kits, rim sets and accessories: whatever moment
// it dies, the cash that is gone is exactly the price of what is owned.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "content/vehicle_catalogue.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

constexpr int kTrials = 80;
constexpr unsigned kMostParallel = 6;
constexpr int kStartCash = 2'000'000;

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Runs to the end (kill_after < 0) or kills it then; returns the wall seconds taken.
double RunOrKill(const std::vector<std::string>& args, double kill_after) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = Spawn(args);
  if (pid < 0) return -1.0;
  if (kill_after >= 0.0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kill_after));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shopping list: every truck with all its paints, kits, rim sets and accessories.
std::string ShoppingScript(int trucks) {
  std::string s;
  double at = 0.1;
  auto op = [&](const std::string& name, const std::string& arg = "") {
    s += "{\"at\": " + std::to_string(at) + ", \"invoke\": \"VehicleSelection\", \"op\": \"" + name + "\"";
    if (!arg.empty()) s += ", \"arg\": \"" + arg + "\"";
    s += "}\n";
    at += 0.02;
  };
  for (int v = 0; v < trucks; ++v) {
    if (v > 0) op("IndexChange", "1");
    op("BuyVehicle");
    op("OptionsSelect", "1");
    for (int t = 1; t <= 7; ++t) {
      op("TextureSelect", std::to_string(t));
      op("TextureBuy");
    }
    op("OptionsSelect", "2");
    for (int k = 0; k < 4; ++k) {
      op("EngineSelect", std::to_string(k));
      op("EngineBuy");
    }
    op("OptionsSelect", "3");
    for (int w = 0; w < 3; ++w) {
      op("WheelSelect", std::to_string(w));
      op("AccessoriesBuy");
    }
    op("AccessoriesApply", "0");
    op("AccessoriesApply", "1");
    op("AccessoriesApply", "2");
    op("AccessoriesBuy");
    op("OptionsSelect", "0");
  }
  s += "{\"at\": " + std::to_string(at + 0.1) + ", \"quit\": true}\n";
  return s;
}

// What the owned things cost, by the catalogue (truck 0 and paint 0 come free).
long long OwnedPrice(eng::PrefStore& store, const content::VehicleCatalogueData& cat) {
  long long sum = 0;
  for (std::size_t v = 0; v < cat.trucks.size(); ++v) {
    const auto& t = cat.trucks[v];
    const std::string key = "Vehicle" + std::to_string(v);
    if (v > 0 && store.get_int(key) == 1) sum += t.vehicle_price;
    for (std::size_t i = 1; i < t.customizations.size(); ++i)
      if (store.get_int(key + "Texture" + std::to_string(i)) == 1) sum += t.customizations[i].price;
    for (std::size_t k = 1; k < t.engine.size(); ++k)
      if (store.get_int(key + "Engine" + std::to_string(k - 1)) == 1) sum += t.engine[k].price;
    for (std::size_t w = 0; w < t.wheels.size(); ++w)
      if (store.get_int(key + "Wheel" + std::to_string(w)) == 1) sum += t.wheels[w].price;
    for (std::size_t a = 0; a < t.accessories.size(); ++a)
      if (store.get_int(key + "Accessories" + std::to_string(a)) == 1) sum += t.accessories[a].second;
  }
  return sum;
}

TEST(GarageKilled, CashAndOwnershipAgreeWhateverMomentTheGameDies) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  eng::Log log;
  log.set_console(false);
  const content::VehicleCatalogueData cat = content::LoadVehicleCatalogue(log).data;
  testing_support::TempFolder root("garage-kill");
  {
    std::ofstream out(root / "shop.jsonl");
    out << ShoppingScript(static_cast<int>(cat.trucks.size()));
  }
  auto args_for = [&](const std::filesystem::path& dir) {
    return std::vector<std::string>{bin, "--headless", "--scene", "5", "--script", (root / "shop.jsonl").string(),
                                    "--data-dir", dir.string()};
  };
  auto seed = [](const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    store.set_int("TotalEarning", kStartCash);
  };

  // A whole run first: it buys something of every kind, and its length is the kill window.
  const auto whole = root / "whole";
  seed(whole);
  const double window = RunOrKill(args_for(whole), -1.0);
  ASSERT_GT(window, 0.0);
  long long whole_spent = 0;
  {
    eng::PrefStore store((whole / "prefs.sqlite3").string());
    const long long spent = whole_spent = OwnedPrice(store, cat);
    ASSERT_GT(spent, 100000) << "the shopping list bought too little to judge";
    EXPECT_EQ(kStartCash - store.get_int("TotalEarning"), spent);
  }

  std::atomic<int> next{0};
  std::mutex mu;
  std::vector<std::string> findings;
  int partial = 0;
  std::vector<std::thread> workers;
  const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParallel);
  for (unsigned wk = 0; wk < parallel; ++wk)
    workers.emplace_back([&, wk] {
      std::mt19937 gen(77 + wk);
      // Runs side by side go slower than the lone one: each worker narrows its kill window to
      // where the shopping happens, after a kill that bought nothing or one that bought it all.
      double lo = 0.0, hi = window * 3.0;
      for (int n; (n = next++) < kTrials;) {
        const auto dir = root / ("trial-" + std::to_string(n));
        seed(dir);
        const double at = std::uniform_real_distribution<double>(lo, hi)(gen);
        RunOrKill(args_for(dir), at);
        eng::PrefStore store((dir / "prefs.sqlite3").string());
        const long long spent = OwnedPrice(store, cat);
        const long long gone = kStartCash - static_cast<long long>(store.get_int("TotalEarning"));
        std::lock_guard<std::mutex> lock(mu);
        if (!store.quarantined_path().empty()) findings.push_back("killed at " + std::to_string(at) + " s: store damaged");
        if (gone != spent)
          findings.push_back("killed at " + std::to_string(at) + " s: cash down by " + std::to_string(gone) +
                             ", owned things cost " + std::to_string(spent));
        if (spent > 0 && spent < whole_spent) ++partial;
        if (spent == 0 && at < hi - 0.05) lo = at;
        if (spent == whole_spent && at > lo + 0.05) hi = at;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    });
  for (auto& t : workers) t.join();
  for (const auto& f : findings) ADD_FAILURE() << f;
  // Start-up takes much of a run, more so on a loaded machine: a few kills amid the purchases are enough.
  EXPECT_GE(partial, 1) << "no kill landed during the purchases";
}

}  // namespace
