// Every button of every scene, as the game builds it, is bound through the
// operations registry: each call names a component, an operation that
// component has, and an argument the operation accepts. A misspelt command
// ("Pasue") in a builder fails here instead of doing nothing in the game.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "frontend/main_menu.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"

namespace {

namespace ui = eng::ui;

std::string PathOf(const eng::GameObject& o) {
  std::string path = o.name();
  for (const eng::GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// What is wrong with one call, or "" when the registry would take it.
std::string Fault(const ui::Binding& b) {
  if (b.fn) return "calls a function past the registry";
  const eng::Component* target = b.target.get();
  if (!target) return "calls \"" + b.operation + "\" on no component";
  const eng::OperationTable* table = target->operations();
  const eng::OperationTable::Entry* entry = table ? table->find(b.operation) : nullptr;
  if (!entry) return std::string(target->type_name()) + " has no operation \"" + b.operation + "\"";
  if (!entry->accepts(b.argument))
    return std::string(target->type_name()) + "." + b.operation + " refuses \"" + b.argument + "\" (expects " +
           entry->expects + ")";
  return "";
}

// Every faulty call of every button under `o`, shown or not, as "path on_click: fault".
void Faults(const eng::GameObject& o, std::vector<std::string>& out, int& calls) {
  for (const ui::Button* button : o.get_all<ui::Button>()) {
    for (const auto& [when, list] : {std::pair{"on_press", &button->on_press}, std::pair{"on_release", &button->on_release},
                                     std::pair{"on_click", &button->on_click}})
      for (const ui::Binding& b : *list) {
        ++calls;
        if (std::string f = Fault(b); !f.empty()) out.push_back(PathOf(o) + " " + when + ": " + f);
      }
  }
  for (const eng::GameObject* child : o.children()) Faults(*child, out, calls);
}

const eng::GameObject* Named(const eng::GameObject& o, std::string_view name) {
  if (o.name() == name) return &o;
  for (const eng::GameObject* child : o.children())
    if (const eng::GameObject* found = Named(*child, name)) return found;
  return nullptr;
}

std::vector<std::string> Faults(const eng::World& world, int& calls) {
  std::vector<std::string> out;
  for (const eng::GameObject* root : world.roots()) Faults(*root, out, calls);
  return out;
}

struct Build {
  const char* what;
  int scene;
  int level = -1;  // -1: leave it
  int mode = 0;    // CurrentMode of a mode run
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.what; }

void Load(eng::World& world, const Build& b) {
  world.device().set_memory_mb(4000);
  world.set_scenes(scenes::All());
  world.prefs().set_int("CurrentMode", b.mode);
  if (b.level >= 0) LevelSelection::current_level = b.level;
  world.load_scene_now(b.scene);
}

class EveryScene : public ::testing::TestWithParam<Build> {
 protected:
  void TearDown() override { LevelSelection::current_level = 0; }
};

// As built, and after a few seconds in which templates make their own buttons
// (a loading scene has moved on to the next scene by then, which is checked too).
TEST_P(EveryScene, BindsEachButtonToAnOperationThatTakesItsArgument) {
  eng::World world;
  scenes::GameSystems systems(world);
  Load(world, GetParam());
  int calls = 0;
  for (int f = 0; f <= 120; ++f) {
    if (f == 1 || f == 120)
      for (const std::string& fault : Faults(world, calls)) ADD_FAILURE() << "frame " << f << ": " << fault;
    world.frame();
  }
  EXPECT_GT(calls, 0) << "no button calls anything here";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, EveryScene,
    ::testing::Values(Build{"StartUp", scenes::kStartUp}, Build{"MainMenu", scenes::kMainMenu},
                      Build{"ModeSelection", scenes::kModeSelection}, Build{"LevelSelection", scenes::kLevelSelection},
                      Build{"LoadingGarage", scenes::kLoadingGarage}, Build{"Garage", scenes::kGarage, 1},
                      Build{"TruckRent", scenes::kTruckRent, 18, 2}, Build{"LoadingGameplay", scenes::kLoadingGameplay, 1},
                      Build{"FirstLevelWithItsTutorial", scenes::kGameplay, 0},
                      Build{"LevelWithAServiceStation", scenes::kGameplay, 11},
                      Build{"FreeRoaming", scenes::kGameplay, 18, 1}, Build{"RentedTruck", scenes::kGameplay, 18, 2}),
    [](const auto& p) { return std::string(p.param.what); });

std::size_t Warnings(const eng::Log& log) {
  std::size_t n = 0;
  for (const auto& l : log.captured()) n += l.level == eng::LogLevel::Warning;
  return n;
}

// A misspelt command on a real button: the walk above names it, and a tap
// logs one warning that names it and does nothing else.
TEST(ButtonBindings, AMisspeltCommandIsFoundByTheWalkAndWarnsOnceWhenTapped) {
  eng::World world;
  scenes::GameSystems systems(world);
  Load(world, {"MainMenu", scenes::kMainMenu});
  world.frame();
  MainMenu* menu = nullptr;
  ui::Button* exit = nullptr;
  for (const eng::GameObject* root : world.roots()) {
    if (!menu) menu = root->get_in_children<MainMenu>(true);
    if (!exit)
      if (const eng::GameObject* o = Named(*root, "ExitButton")) exit = o->get<ui::Button>();
  }
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(exit, nullptr);
  ASSERT_EQ(exit->on_click.size(), 1u);
  ASSERT_EQ(exit->on_click[0].argument, "Exit");
  int calls = 0;
  ASSERT_TRUE(Faults(world, calls).empty());

  exit->on_click[0].argument = "Exti";
  std::vector<std::string> faults = Faults(world, calls);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("ExitButton on_click: MainMenu.ControlsHandling refuses \"Exti\""), std::string::npos)
      << faults[0];

  world.log().clear_captured();
  exit->click();
  world.frame();
  EXPECT_EQ(Warnings(world.log()), 1u);
  bool named = false;
  for (const auto& l : world.log().captured())
    named |= l.level == eng::LogLevel::Warning && l.text.find("\"Exti\"") != std::string::npos &&
             l.text.find("Exit,") != std::string::npos;  // the names it knows, the right one among them
  EXPECT_TRUE(named) << "the warning names the misspelt command beside the ones the menu knows";
  ASSERT_FALSE(menu->dialogues.empty());
  for (const Dialogues& d : menu->dialogues) {
    if (d.dialogue_name == DialogueType::Exit) {
      EXPECT_FALSE(d.dialogue.get()->active_self());
    }
  }

  exit->on_click[0].operation = "ControlHandling";  // the level selection's name, not the menu's
  faults = Faults(world, calls);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("MainMenu has no operation \"ControlHandling\""), std::string::npos) << faults[0];
}

}  // namespace
