// The README's script examples, read from the README itself and played on the
// real executable as the README says to run them: every line finds its button
// or operation, and does what the table says where the trace can show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/script.h"
#include "support/temp_folder.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The example lines of the "Script lines" table: every `{...}` span in its rows.
std::vector<std::string> ScriptExamples(const std::string& readme) {
  std::vector<std::string> out;
  auto start = readme.find("### Script lines");
  if (start == std::string::npos) return out;
  auto end = readme.find("\n#", start + 1);
  std::istringstream in(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("|", 0) != 0) continue;
    // Each `{...}` span, between backquotes.
    for (std::size_t at = line.find("`{"); at != std::string::npos; at = line.find("`{", at + 1)) {
      const std::size_t close = line.find("}`", at);
      if (close == std::string::npos) break;
      out.push_back(line.substr(at + 1, close - at));
      at = close;
    }
  }
  return out;
}

struct TraceLine {
  double t = 0.0;
  std::string text;
};

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto at = line.find("\"t\":");
    out.push_back({at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + 4), line});
  }
  return out;
}

// The first trace line at or after `t` that holds `what`.
bool SeenAfter(const std::vector<TraceLine>& trace, double t, const std::string& what) {
  for (const TraceLine& l : trace)
    if (l.t + 1e-3 >= t && l.text.find(what) != std::string::npos) return true;
  return false;
}

TEST(Readme, ScriptExamplesRunAsWritten) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const std::string readme = ReadAll(LONGHAUL_README);
  ASSERT_FALSE(readme.empty()) << "cannot read " << LONGHAUL_README;
  const std::vector<std::string> examples = ScriptExamples(readme);

  // Each example is a valid line on its own, and the table shows every kind of action.
  std::vector<app::ScriptAction> actions;
  std::set<int> kinds;
  for (const std::string& e : examples) {
    std::string error;
    std::vector<app::ScriptAction> one;
    ASSERT_TRUE(app::ParseScript(e, one, error)) << e << ": " << error;
    for (auto& a : one) {
      kinds.insert(a.kind);
      actions.push_back(a);
    }
  }
  EXPECT_EQ(kinds.size(), 11u)
      << "the table should show invoke, tap, press, release, hold, touch, drag, wait, device, ads and quit";

  // Played together, as the README runs them.
  testing_support::TempFolder folder("readme");
  std::ofstream script(folder / "examples.jsonl");
  for (const std::string& e : examples) script << e << "\n";
  script.close();
  const std::string trace_path = (folder / "trace.jsonl").string();
  std::string cmd = std::string(bin) + " --headless --scene 8 --level 1 --data-dir " + (folder / "data").string() +
                    " --script " + (folder / "examples.jsonl").string() + " --trace " + trace_path + " > " +
                    (folder / "out.txt").string() + " 2>&1";
  ASSERT_NE(readme.find("--scene 8 --level 1 --script FILE"), std::string::npos) << "the README names another run";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(folder / "out.txt");
  const std::vector<TraceLine> trace = ReadTrace(trace_path);

  // Nothing missing: no script warning (they name their line) and no refused operation.
  for (const TraceLine& l : trace)
    for (const char* refusal : {"script line", "has no operation", "bad argument", "touch refused"})
      EXPECT_EQ(l.text.find(refusal), std::string::npos) << l.text;

  // What each line says, where the trace shows it.
  for (const app::ScriptAction& a : actions) {
    SCOPED_TRACE(examples[static_cast<std::size_t>(&a - actions.data())]);
    switch (a.kind) {
      case app::ScriptAction::Invoke:
        if (a.op == "ControlsHandling" && a.arg == "Pause") {
          EXPECT_TRUE(SeenAfter(trace, a.at, "\"name\":\"Pause\",\"shown\":true"));
        }
        break;
      case app::ScriptAction::Tap:
        if (a.target == "EngnieStartButton") {
          EXPECT_TRUE(SeenAfter(trace, a.at, "\"name\":\"EngineStart\",\"shown\":false"));
          EXPECT_TRUE(SeenAfter(trace, a.at, "\"name\":\"GamePlayUI\",\"shown\":true"));
        }
        break;
      case app::ScriptAction::Quit:
        EXPECT_TRUE(SeenAfter(trace, a.at, "\"type\":\"exit\",\"frames\":" + std::to_string(app::FramesFor(a.at))))
            << "the run did not end at " << a.at << " s";
        break;
      default:
        break;  // pedals and device facts leave no trace line
    }
  }
}

}  // namespace
