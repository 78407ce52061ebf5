// The census: every scene built as the game builds it (and the gameplay scene
// for each kind of run), left to run a few seconds so its templates make what
// they make, and the component types found in it. Every component type the
// game's code declares must turn up in some scene, or stand on the short list
// below with its reason: a component that only its tests create is not part
// of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "core/data_storage.h"
#include "frontend/level_selection.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"

namespace fs = std::filesystem;

namespace {

// Types no scene builder places, each with why.
const std::map<std::string, std::string>& Exceptions() {
  static const std::map<std::string, std::string> list = {
      {"AdsOverlay", "the window's stand-in for a rewarded video, installed by a window run itself, not by a scene"},
      {"PointJoint", "the kingpin's joint, made by the trailer coupling (TrailerHandler) when a trailer couples"},
      {"ObjectSwitcher", "the touch controls' vehicle and camera switchers: no button of this game is bound to "
                         "ChangeVehicle or ChangeCamera (the HUD's camera button cycles CameraControl's views)"},
      {"OpenUrl", "no button passes an address of its own: the consent's privacy link, More games and Rate "
                  "open theirs through UserConsent and MainMenu"},
      {"SplashAnimation", "the splash's own way on: the start-up scene goes on by the consent's hand-over, and "
                          "both would load the menu twice"},
      {"SphereCollider", "the engine's round collider: no scene's shapes need one (wheels are ray casts)"},
  };
  return list;
}

// Every `ENG_COMPONENT(Name)` under src/: the component types the game declares.
std::set<std::string> Declared() {
  std::set<std::string> out;
  const std::string decl = "ENG_COMPONENT(";
  for (const auto& e : fs::recursive_directory_iterator(LONGHAUL_SOURCE_DIR)) {
    if (!e.is_regular_file() || (e.path().extension() != ".h" && e.path().extension() != ".cpp")) continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      // A class's line `  ENG_COMPONENT(Name)`, not the macro's own definition.
      const std::size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos || line.compare(at, decl.size(), decl) != 0) continue;
      const std::size_t end = line.find(')', at);
      if (end != std::string::npos) out.insert(line.substr(at + decl.size(), end - at - decl.size()));
    }
  }
  return out;
}

void Collect(const eng::GameObject& o, std::set<std::string>& types) {
  for (const auto& c : o.components()) types.insert(std::string(c->type_name()));
  for (const eng::GameObject* child : o.children()) Collect(*child, types);
}

struct Build {
  std::string what;
  int scene;
  int level;            // -1: leave it
  int mode = 0;         // CurrentMode of a mode run
  bool aids = false;    // every driving aid and accessibility setting on
};

TEST(Census, EveryComponentTypeIsPlacedInAScene) {
  const std::vector<Build> builds = {
      {"start-up", scenes::kStartUp, -1},
      {"main menu", scenes::kMainMenu, -1},
      {"mode selection", scenes::kModeSelection, -1},
      {"level selection", scenes::kLevelSelection, -1},
      {"loading the garage", scenes::kLoadingGarage, -1},
      {"garage", scenes::kGarage, 1},
      {"truck rent", scenes::kTruckRent, 18, 2},
      {"loading gameplay", scenes::kLoadingGameplay, 1},
      {"the first level (its tutorial)", scenes::kGameplay, 0},
      {"a level with a service station", scenes::kGameplay, 11},
      {"free roaming, every aid on", scenes::kGameplay, 18, 1, true},
      {"a rented truck", scenes::kGameplay, 18, 2},
  };
  std::map<std::string, std::set<std::string>> where;  // type -> the builds it turned up in
  for (const Build& b : builds) {
    SCOPED_TRACE(b.what);
    eng::World world;
    scenes::GameSystems systems(world);
    world.device().set_memory_mb(4000);
    world.set_scenes(scenes::All());
    world.prefs().set_int("CurrentMode", b.mode);
    if (b.aids)
      for (const char* key : {"RouteAssist", "ReversingAssist", "ReversingGuide", "ParkingSensor", "ColourBlindPalette",
                              "LargeText", "AudioCues", "Rumble"})
        world.prefs().set_int(key, 1);
    if (b.level >= 0) LevelSelection::current_level = b.level;
    world.load_scene_now(b.scene);
    // As it is built, and after a few seconds (a loading scene has moved on by then; templates have made theirs).
    std::set<std::string> types;
    for (int f = 0; f <= 180; ++f) {
      if (f == 0 || f == 1 || f == 180)
        for (const eng::GameObject* root : world.roots()) Collect(*root, types);
      world.frame();
    }
    std::cout << "[census] " << b.what << ": " << types.size() << " component types\n";
    for (const std::string& t : types) where[t].insert(b.what);
  }
  LevelSelection::current_level = 0;

  const std::set<std::string> declared = Declared();
  ASSERT_GT(declared.size(), 100u) << "the source scan found too little under " << LONGHAUL_SOURCE_DIR;
  for (const std::string& type : declared) {
    const bool placed = where.count(type) > 0;
    const bool excepted = Exceptions().count(type) > 0;
    EXPECT_TRUE(placed || excepted) << type << " is declared but no scene places it";
    EXPECT_FALSE(placed && excepted) << type << " is placed now: take it off the list of exceptions";
  }
  for (const auto& [type, why] : Exceptions())
    EXPECT_TRUE(declared.count(type)) << type << " is on the list of exceptions but no longer declared";
}

}  // namespace
