// Cash through the real executable: a level's pay-out at the largest cash
// stays there instead of wrapping round, and the trace's cash lines add up to
// what the cash did over a shopping run.
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "garage_game.h"

namespace {

using garage_game::Game;
using garage_game::Invoke;

// The `change` of every cash line, in order.
std::vector<long long> CashChanges(const std::string& trace) {
  std::vector<long long> out;
  std::istringstream in(trace);
  for (std::string l; std::getline(in, l);) {
    if (l.find("\"type\":\"cash\"") == std::string::npos) continue;
    out.push_back(std::stoll(l.substr(l.find("\"change\":") + 9)));
  }
  return out;
}

TEST(CashByRun, LevelZerosPayOutAtTheLargestCashSaturatesAndSaysSoOnce) {
  for (std::int64_t stored : {std::int64_t{INT_MAX}, std::int64_t{1} << 31}) {
    SCOPED_TRACE(stored);
    Game g;
    if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
    {
      eng::PrefStore store((g.dir / "prefs.sqlite3").string());
      store.set_int64_for_test("TotalEarning", stored);
    }
    g.Script({});
    ASSERT_EQ(g.Run("--scene 8 --level 0 --autopilot"), 0) << g.Out();
    EXPECT_EQ(g.Prefs()["TotalEarning"], INT_MAX);
    const std::string trace = g.Trace();
    EXPECT_NE(trace.find("\"type\":\"cash\",\"value\":2147483647,\"change\":0"), std::string::npos) << trace;
    std::size_t warnings = 0;
    for (auto at = trace.find("is beyond the 32-bit limit"); at != std::string::npos;
         at = trace.find("is beyond the 32-bit limit", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, 1u);
  }
}

TEST(CashByRun, TheTracesCashChangesSumToWhatTheCashDid) {
  Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const int start = 40000;
  g.Seed({{"TotalEarning", start}});
  // A basket of two accessories (800 + 1200), a truck (15000), a paint (1500) and a free-cash video.
  g.Script({Invoke(0.2, "VehicleSelection", "OptionsSelect", "3"), Invoke(0.3, "VehicleSelection", "AccessoriesApply", "0"),
            Invoke(0.4, "VehicleSelection", "AccessoriesApply", "1"), Invoke(0.5, "VehicleSelection", "AccessoriesBuy"),
            Invoke(0.6, "VehicleSelection", "OptionsSelect", "1"), Invoke(0.7, "VehicleSelection", "TextureSelect", "3"),
            Invoke(0.8, "VehicleSelection", "TextureBuy"), Invoke(0.9, "VehicleSelection", "OptionsSelect", "0"),
            Invoke(1.0, "VehicleSelection", "IndexChange", "1"), Invoke(1.1, "VehicleSelection", "BuyVehicle"),
            Invoke(1.2, "VehicleSelection", "FreeCash"), "{\"at\": 2.0, \"quit\": true}"});
  ASSERT_EQ(g.Run("--scene 5"), 0) << g.Out();
  const int end = static_cast<int>(g.Prefs()["TotalEarning"]);
  EXPECT_EQ(end, start - 800 - 1200 - 1500 - 15000 + 1000);
  const std::vector<long long> changes = CashChanges(g.Trace());
  ASSERT_GE(changes.size(), 2u) << g.Trace();
  EXPECT_EQ(changes[0], -800);
  EXPECT_EQ(changes[1], -1200);
  long long sum = 0;
  for (long long c : changes) sum += c;
  EXPECT_EQ(sum, end - start);
}

}  // namespace
