// Operations by name: strict argument parsing and one warning per refusal.
#include <gtest/gtest.h>

#include "platform/scene/world.h"

namespace {

// Runs text-named operations on a component and checks that a good argument makes exactly one
// call, while a bad one makes none and logs a single warning. The component's methods record each
// call as text, so a table of name, argument and expected text can be compared directly. Separate
// tests cover enum names, whose parsing the enum operation relies on, and how long signal
// listeners stay connected.
std::size_t Warnings(const eng::Log& log) {
  std::size_t n = 0;
  for (const auto& l : log.captured()) n += l.level == eng::LogLevel::Warning;
  return n;
}

ENG_ENUM(Gear, Reverse, Neutral, Drive)

struct Dash : eng::Component {
  ENG_COMPONENT(Dash)
  ENG_OPERATIONS(Dash)
  std::vector<std::string> calls;
  void Honk() { calls.push_back("Honk"); }
  void Limit(int v) { calls.push_back("Limit " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so the argument -3.34 is recorded as "Scale
  // -3.340000".
  void Scale(float v) { calls.push_back("Scale " + std::to_string(v)); }
  void Lights(bool v) { calls.push_back(v ? "Lights on" : "Lights off"); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Shift(Gear g) { calls.push_back("Shift " + std::string(eng::enum_name(g))); }
};

// The range applies to the entry added just before it, so only Limit is bounded, with both ends
// included: 40 runs, 41 and -1 are refused.
eng::OperationTable Dash::describe_operations() {
  return eng::OperationTable()
      .add("Honk", &Dash::Honk)
      .add("Limit", &Dash::Limit)
      .range(0, 40)
      .add("Scale", &Dash::Scale)
      .add("Lights", &Dash::Lights)
      .add("Say", &Dash::Say)
      .add("Shift", &Dash::Shift);
}

struct Case {
  const char* op;
  const char* arg;
  const char* call;  // null: refused with a warning
};

TEST(Operations, ParseStrictlyAndWarnOncePerRefusal) {
  const Case cases[] = {
      {"Honk", "", "Honk"},         {"Honk", "now", nullptr},     {"Limit", "40", "Limit 40"},
      {"Limit", "41", nullptr},     {"Limit", "-1", nullptr},     {"Limit", "5x", nullptr},
      {"Limit", " 5", nullptr},     {"Limit", "", nullptr},       {"Limit", "99999999999", nullptr},
      {"Scale", "-3.34", "Scale -3.340000"}, {"Scale", "nan", nullptr}, {"Scale", "inf", nullptr},
      {"Scale", "1e40", nullptr},   {"Lights", "true", "Lights on"}, {"Lights", "0", "Lights off"},
      {"Lights", "yes", nullptr},   {"Say", "any text", "Say any text"}, {"Shift", "Drive", "Shift Drive"},
      {"Shift", "0", "Shift Reverse"}, {"Shift", "3", nullptr},   {"Shift", "drive", nullptr},
      {"Fly", "", nullptr},
  };
  eng::World world;
  auto* dash = world.create("Dash")->add<Dash>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + "(" + c.arg + ")");
    dash->calls.clear();
    // One world serves all the cases, so the log is emptied each time to count only this case's
    // warnings.
    world.log().clear_captured();
    const eng::OperationTable::Entry* entry = dash->operations()->find(c.op);
    // An unknown name such as "Fly" finds no entry; the null test then gives false without calling
    // accepts, which matches its null expected call.
    EXPECT_EQ(entry && entry->accepts(c.arg), c.call != nullptr);  // checked without calling
    EXPECT_TRUE(dash->calls.empty());
    bool ran = dash->invoke(c.op, c.arg);
    EXPECT_EQ(ran, c.call != nullptr);
    if (c.call) {
      EXPECT_EQ(dash->calls, std::vector<std::string>{c.call});
      EXPECT_EQ(Warnings(world.log()), 0u);
    } else {
      EXPECT_TRUE(dash->calls.empty());
      // This must stop the test on failure, because back() on an empty log would be undefined.
      ASSERT_EQ(Warnings(world.log()), 1u);
      const std::string& line = world.log().captured().back().text;
      EXPECT_NE(line.find("Dash"), std::string::npos) << line;
      EXPECT_NE(line.find(c.op), std::string::npos) << line;
      EXPECT_NE(line.find(std::string("\"") + c.arg + "\""), std::string::npos) << line;
    }
  }
}

TEST(EnumNames, CountNamesAndRoundTripWithoutHandWrittenCounts) {
  static_assert(eng::enum_count<Gear>() == 3);
  static_assert(eng::enum_name(Gear::Neutral) == "Neutral");
  static_assert(eng::enum_from_name<Gear>("Drive") == Gear::Drive);
  EXPECT_EQ(eng::enum_name(static_cast<Gear>(7)), "");
  EXPECT_FALSE(eng::enum_from_name<Gear>("Park"));
}

}  // namespace

namespace {

TEST(Signal, EveryListenerHearsUntilItsConnectionEnds) {
  eng::Signal<int> changed;
  std::vector<std::string> heard;
  auto a = changed.connect([&](int v) { heard.push_back("a" + std::to_string(v)); });
  // Declared outside the inner block because its listener captures it by reference, and so that
  // leaving the block cannot be what ends it.
  eng::Connection b;
  {
    auto scoped = changed.connect([&](int v) { heard.push_back("s" + std::to_string(v)); });
    b = changed.connect([&](int v) {
      heard.push_back("b" + std::to_string(v));
      b.disconnect();  // a listener may leave while it runs
    });
    changed.emit(1);
  }
  changed.emit(2);
  // The block's end drops "s" and "b" has disconnected itself during the first emit, so the second
  // reaches "a" alone and one listener remains.
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "s1", "b1", "a2"}));
  EXPECT_EQ(changed.size(), 1u);
  eng::Connection late;
  {
    eng::Signal<> gone;
    late = gone.connect([] {});
  }
  EXPECT_FALSE(late.connected());  // the signal went first; ending the connection is a no-op
  late.disconnect();
}

}  // namespace
