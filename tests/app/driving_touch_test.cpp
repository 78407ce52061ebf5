// Driving as a first-time player meets it, by fingers on the real executable
// (a straight street with the trailer behind the truck): what the pedals and
// the steering arrows do to the truck, and what the attach gauge says when
// backing in does not couple. The truck's state comes from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/pref_store.h"
#include "support/street_layout.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
  double t;
  float speed, forward, steering;
};

struct Played {
  std::vector<Sample> truck;
  std::vector<std::string> logs;
  bool Logged(const std::string& text) const {
    return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // The first sample at or after `t`.
  const Sample& At(double t) const {
    for (const Sample& s : truck)
      if (s.t >= t - 1e-6) return s;
    return truck.back();
  }
  float MaxAbsSteering(double from, double to) const {
    float m = 0.0f;
    for (const Sample& s : truck)
      if (s.t >= from && s.t <= to) m = std::max(m, std::abs(s.steering));
    return m;
  }
  // Seconds from `from` until the truck is nearly at a stand.
  double StopTime(double from) const {
    for (const Sample& s : truck)
      if (s.t >= from && s.speed < 0.3f) return s.t - from;
    return 1e9;
  }
};

class DrivingByTouch : public ::testing::Test {
 protected:
  testing_support::TempFolder folder{"driving-touch"};
  std::string bin;
  void SetUp() override {
    const char* b = std::getenv("LONGHAUL_BIN");
    if (!b) GTEST_SKIP() << "LONGHAUL_BIN not set";
    bin = b;
  }
  int Launch(const std::string& args, const fs::path& out, const fs::path& content = {}) {
    const std::string env = content.empty() ? "" : "LONGHAUL_CONTENT=" + content.string() + " ";
    const int rc = std::system((env + bin + " --headless " + args + " > " + out.string() + " 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Level 1 on the street, the truck `aside` metres off the trailer's line and `heading` degrees.
  Played Play(const std::string& name, const std::vector<std::string>& script, double seconds, float aside = 0.0f,
           const std::function<void(eng::PrefStore&)>& prefs = {}) {
    const fs::path dir = folder / name;
    const fs::path content = dir / "content";
    fs::create_directories(content / "world");
    for (const char* part : {"levels.json", "vehicles", "ui"})
      fs::copy(fs::path(LONGHAUL_CONTENT_DIR) / part, content / part, fs::copy_options::recursive);
    auto street = nlohmann::json::parse(testlayout::kStreet);
    for (auto& a : street["anchors"])
      if (a["kind"] == "truck_start") a["pos"] = {14.0, aside};
    std::ofstream(content / "world" / "road_network.json") << street.dump();
    fs::create_directories(dir / "data");
    if (prefs) {
      // A player's store after a first start (its first-run values), with the test's changes.
      Launch("--scene 1 --frames 2 --data-dir " + (dir / "data").string(), dir / "first.txt");
      eng::PrefStore store((dir / "data" / "prefs.sqlite3").string());
      prefs(store);
    }
    std::string lines;
    for (const auto& l : script) lines += l + "\n";
    std::ofstream(dir / "run.jsonl") << lines;
    EXPECT_EQ(Launch("--seed 1 --scene 8 --level 1 --seconds " + std::to_string(seconds) + " --data-dir " + (dir / "data").string() +
                         " --script " + (dir / "run.jsonl").string() + " --trace " + (dir / "trace.jsonl").string(),
                     dir / "out.txt", content),
              0)
        << testing_support::Tail(dir / "out.txt");
    Played run;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) continue;
      if (j["type"] == "truck")
        run.truck.push_back({j["t"].get<double>(), j["speed"].get<float>(), j["forward"].get<float>(), j["steering"].get<float>()});
      if (j["type"] == "log") run.logs.push_back(j["text"].get<std::string>());
    }
    EXPECT_FALSE(run.truck.empty());
    return run;
  }
};

// GAS for a second reaches about 7.7 m/s. BRAKE (the default "Gear + brake" pedals) brings the
// truck to a stand as a service brake does, in well over half a second; a lifted pedal lets the
// engine hold it back; a short touch on an arrow steers a little, a long one to full lock.
TEST_F(DrivingByTouch, BrakeEngineBrakingAndTheArrowsActGradually) {
  const Played run = Play("handling",
                       {R"({"at": 0.3, "touch": "StartGameButton"})", R"({"at": 0.5, "touch": "EngnieStartButton"})",
                        R"({"at": 3.0, "touch": "ThrottlePedal", "seconds": 1.1})",
                        R"({"at": 4.1, "touch": "BrakePedal", "seconds": 3})",
                        R"({"at": 8.0, "touch": "ThrottlePedal", "seconds": 1.1})",
                        R"({"at": 9.5, "touch": "SteerRightButton", "seconds": 0.15})",
                        R"({"at": 10.5, "touch": "SteerLeftButton", "seconds": 1.2})"},
                       13.0, 0.0f, [](eng::PrefStore& p) { p.set_int("SteeringOption", 1); });
  ASSERT_FALSE(run.truck.empty());
  const float braked_from = run.At(4.1).speed;
  EXPECT_GT(braked_from, 6.5f);
  EXPECT_LT(braked_from, 9.0f);
  const double stop = run.StopTime(4.1);
  EXPECT_GT(stop, 1.0) << "from " << braked_from << " m/s: a service brake, not a hand brake";
  EXPECT_LT(stop, 2.5);

  const float lifted = run.At(9.2).speed;
  const float coasted = run.At(12.2).speed;
  EXPECT_GT(lifted - coasted, 1.5f) << "three seconds off the pedal from " << lifted << " m/s";
  EXPECT_GT(coasted, 1.0f) << "it still rolls";

  const float tapped = run.MaxAbsSteering(9.5, 10.0);
  EXPECT_GT(tapped, 0.05f);
  EXPECT_LT(tapped, 0.5f) << "a short touch turns a little";
  EXPECT_FLOAT_EQ(run.At(11.5).steering, -1.0f) << "held, the arrow reaches full lock";
}

// Backing straight onto the kingpin fast couples, with "too fast" told on the way in; backing in
// 0.8 m aside passes beside the kingpin and rams the trailer: no coupling, and the gauge says the
// truck is off line.
TEST_F(DrivingByTouch, TheAttachGaugeSaysWhyBackingInDoesNotCouple) {
  const std::vector<std::string> reverse_fast = {R"({"at": 0.3, "touch": "StartGameButton"})", R"({"at": 0.5, "touch": "EngnieStartButton"})",
                                                 R"({"at": 2.5, "touch": "GearBoxButton"})",
                                                 R"({"at": 3.0, "touch": "ThrottlePedal", "seconds": 1.6})"};
  const Played straight = Play("straight", reverse_fast, 7.0);
  EXPECT_TRUE(straight.Logged("Coupling: TooFast"));
  EXPECT_TRUE(straight.Logged(" Attach Trailer "));

  const Played aside = Play("aside", reverse_fast, 7.0, 0.8f);
  EXPECT_FALSE(aside.Logged(" Attach Trailer ")) << "it did not couple";
  ASSERT_TRUE(aside.Logged("Coupling: OffLine"));
  std::string last;
  for (const auto& l : aside.logs)
    if (l.rfind("Coupling: ", 0) == 0) last = l;
  EXPECT_EQ(last, "Coupling: OffLine") << "and it still says so standing against the trailer";
  EXPECT_LT(aside.At(6.5).speed, 0.5f);
}

}  // namespace
