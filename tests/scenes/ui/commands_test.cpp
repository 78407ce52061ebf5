// The gameplay dialogues' commands: each row of the command table and the
// fuel and auto-parking answers, sent by name as a button would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "driving/mobile_input_manager.h"
#include "platform/services/ads.h"
#include "gameplay/time_system.h"
#include "gameplay/vehicle_setting.h"
#include "support/gameplay_fixture.h"

namespace {

// The using-declarations republish the base fixture's members as public, because the lambdas in
// the command table are not members of this class and reach the hub, store, dialogues and ads only
// through a CommandFixture reference. A row that needs another fixture member needs it listed here
// too.
class CommandFixture : public GameplayFixture {
 public:
  using GameplayFixture::Events;
  using GameplayFixture::Frames;
  using GameplayFixture::hub;
  using GameplayFixture::Seconds;
  using GameplayFixture::Shown;
  using GameplayFixture::store;
  using GameplayFixture::ui;
  using GameplayFixture::world;
  eng::AdsService& Ads() { return world.service<eng::AdsService>(); }
  // Ads are initialised and given one frame before the level loads, so the service is already
  // running when a command asks for a video. The tests below all load through here instead of
  // calling Load directly.
  void LoadWithAds(int level) {
    Ads().initialize(true);
    world.frame();
    Load(level);
  }
  // Held means the handbrake input is at exactly 1.0, read from the vehicle controller itself; a
  // partly applied brake counts as released.
  bool TruckHeld() const { return hub->truck_vehicle_controller->input().handbrake() == 1.0f; }
  bool TimerRuns() const { return hub->time_system->TimeResume(); }
  // Counts the click requests recorded so far, so the number only means something as a difference:
  // callers take it before a command and compare afterwards.
  int Clicks() const {
    auto& r = SoundManager::instance->requests;
    return static_cast<int>(std::count(r.begin(), r.end(), "ButtonClickSound"));
  }
  // Matches the whole request string, argument included: "show_rewarded 5" is found only if that
  // exact text was recorded.
  bool Requested(const std::string& what) {
    auto& r = Ads().requests();
    return std::find(r.begin(), r.end(), what) != r.end();
  }
};

// One row of the table: Run loads the level, applies setup, sends op with arg by name, then calls
// check. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct CommandCase {
  const char* name;
  int level;  // 2 a career level, 18 a mode run
  const char* op;
  const char* arg;
  // May be nullptr, which leaves the function empty and is skipped by Run. It prepares the state
  // the command is meant to change.
  std::function<void(CommandFixture&)> setup;
  // Required in each row: Run calls it without testing it, and calling an empty std::function
  // throws.
  std::function<void(CommandFixture&)> check;
};

class Commands : public CommandFixture, public ::testing::WithParamInterface<CommandCase> {
 public:
  // The order matters: the gameplay UI is up before setup, so setup can lay its dialogue over it,
  // and check runs straight after the command with no frame in between. A check that depends on a
  // later frame has to advance the world itself.
  void Run() {
    const CommandCase& c = GetParam();
    LoadWithAds(c.level);
    ui->Dialogue(DialogueType::GamePlayUI, true);
    if (c.setup) c.setup(*this);
    // Taken after setup, since a setup may send a command of its own, as the Resume row does with
    // Pause. Only the click of the command under test is then counted.
    int clicks = Clicks();
    EXPECT_TRUE(ui->invoke(c.op, c.arg));
    // Exactly one more click is expected, so a command that stays silent fails here and so does
    // one that clicks twice.
    EXPECT_EQ(Clicks(), clicks + 1) << "every command clicks first";
    c.check(*this);
  }
};

TEST_P(Commands, DoWhatTheirRowSays) { Run(); }

const std::vector<CommandCase> kCommands = {
    {"Pause", 2, "ControlsHandling", "Pause", nullptr,
     [](CommandFixture& f) {
       EXPECT_TRUE(f.Shown(DialogueType::Pause));
       EXPECT_TRUE(f.TruckHeld());
       EXPECT_FALSE(f.TimerRuns());
     }},
    {"Resume", 2, "ControlsHandling", "Resume", [](CommandFixture& f) { f.ui->ControlsHandling(GameplayCommand::Pause); },
     [](CommandFixture& f) {
       // The setup paused the game first, so these three results are the reverse of what the Pause
       // row expects and cannot hold unless Resume undid it.
       EXPECT_FALSE(f.Shown(DialogueType::Pause));
       EXPECT_FALSE(f.TruckHeld());
       EXPECT_TRUE(f.TimerRuns());
     }},
    {"TimeVideoCancel", 2, "ControlsHandling", "TimeVideoCancel",
     [](CommandFixture& f) { f.hub->game_manager->TimeRewardedVideo(); },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::TimeRewardedVideo));
       EXPECT_TRUE(f.Shown(DialogueType::LevelFail));
     }},
    {"HealthVideoCancelFailsACareerLevel", 2, "ControlsHandling", "HealthVideoCancel",
     [](CommandFixture& f) { f.ui->DamageBarHandling(0.0f); },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::HealthRewardedVideo));
       EXPECT_TRUE(f.Shown(DialogueType::LevelFail));
       // The same refusal ends differently by level: a career level (2) shows LevelFail, a mode
       // run (18) shows GameOver. Both rows also check that the other dialogue stays hidden.
       EXPECT_FALSE(f.Shown(DialogueType::GameOver));
     }},
    {"HealthVideoCancelEndsAModeRun", 18, "ControlsHandling", "HealthVideoCancel",
     [](CommandFixture& f) { f.ui->DamageBarHandling(0.0f); },
     [](CommandFixture& f) {
       EXPECT_TRUE(f.Shown(DialogueType::GameOver));
       EXPECT_FALSE(f.Shown(DialogueType::LevelFail));
     }},
    {"NotEnoughCash", 2, "ControlsHandling", "NotEnoughCash",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::NotEnoughCash, true); },
     [](CommandFixture& f) { EXPECT_FALSE(f.Shown(DialogueType::NotEnoughCash)); }},
    {"ModeVideoStopsTheGameAndAsksForAVideo", 2, "ControlsHandling", "ModeVideo",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::ModeVideoDialogue, true); },
     [](CommandFixture& f) {
       // rewarded_video records which reward the requested video is for. The video rows below
       // check this field, each expecting its own value.
       EXPECT_EQ(f.ui->rewarded_video, RewardedVideo::ModeUnlock);
       EXPECT_TRUE(f.TruckHeld());
       EXPECT_FALSE(f.TimerRuns());
       EXPECT_TRUE(f.Requested("show_rewarded 5"));
       EXPECT_TRUE(f.Ads().showing().active);
     }},
    {"ModeCross", 2, "ControlsHandling", "ModeCross",
     [](CommandFixture& f) {
       f.ui->Dialogue(DialogueType::ModeVideoDialogue, true);
       // Stopping the game beforehand gives the command something to undo; otherwise the released
       // truck and running timer would prove nothing.
       f.hub->game_manager->GameStop();
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::ModeVideoDialogue));
       EXPECT_FALSE(f.TruckHeld());
       EXPECT_TRUE(f.TimerRuns());
     }},
    {"TimeVideoAsksForAVideo", 2, "ControlsHandling", "TimeVideo", nullptr,
     [](CommandFixture& f) {
       EXPECT_EQ(f.ui->rewarded_video, RewardedVideo::ExtraTime);
       EXPECT_TRUE(f.Ads().showing().active);
     }},
    {"HealthVideoAsksForAVideo", 2, "ControlsHandling", "HealthVideo", nullptr,
     [](CommandFixture& f) { EXPECT_EQ(f.ui->rewarded_video, RewardedVideo::HealthRefill); }},
    {"FreeCashVideoAsksForAVideo", 2, "ControlsHandling", "FreeCashVideo", nullptr,
     [](CommandFixture& f) { EXPECT_EQ(f.ui->rewarded_video, RewardedVideo::FreeCash); }},
    {"FuelVideoAsksForAVideo", 2, "RefillFuel", "FuelVideo", nullptr,
     [](CommandFixture& f) {
       EXPECT_EQ(f.ui->rewarded_video, RewardedVideo::FuelRefill);
       EXPECT_TRUE(f.Ads().showing().active);
     }},
    {"MoreApp", 2, "ControlsHandling", "MoreApp", nullptr,
     [](CommandFixture& f) { EXPECT_EQ(f.world.device().last_opened_url(), f.Ads().more_games_url()); }},
    {"Rate", 2, "ControlsHandling", "Rate", nullptr,
     [](CommandFixture& f) { EXPECT_EQ(f.world.device().last_opened_url(), f.Ads().rating_url()); }},
    {"CrossJob", 18, "ControlsHandling", "CrossJob",
     [](CommandFixture& f) {
       f.ui->Dialogue(DialogueType::JobSelection, true);
       // The truck is stopped first, so finding it released afterwards shows that closing the job
       // list let it go.
       f.hub->vehicle_setting->StopVehicle();
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::JobSelection));
       EXPECT_FALSE(f.TruckHeld());
     }},
    {"DetachPanel", 18, "ControlsHandling", "DetachPanel", nullptr,
     [](CommandFixture& f) { EXPECT_TRUE(f.Shown(DialogueType::QuitJob)); }},
    {"Detach", 18, "ControlsHandling", "Detach", [](CommandFixture& f) { f.ui->Dialogue(DialogueType::QuitJob, true); },
     [](CommandFixture& f) { EXPECT_FALSE(f.Shown(DialogueType::QuitJob)); }},
    {"DetachCancel", 18, "ControlsHandling", "DetachCancel",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::QuitJob, true); },
     [](CommandFixture& f) { EXPECT_FALSE(f.Shown(DialogueType::QuitJob)); }},
    {"CancelSetTarget", 2, "ControlsHandling", "CancelSetTarget",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::SetTarget, true); },
     [](CommandFixture& f) { EXPECT_FALSE(f.Shown(DialogueType::SetTarget)); }},
    {"CancelRemoveTarget", 2, "ControlsHandling", "CancelRemoveTarget",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::RemoveTarget, true); },
     [](CommandFixture& f) { EXPECT_FALSE(f.Shown(DialogueType::RemoveTarget)); }},
    {"NextInAModeRunStartsTheNextJob", 18, "ControlsHandling", "Next",
     [](CommandFixture& f) {
       // The counters, the reward, the button group and the total text all start away from their
       // reset values, so a field the next job forgets to clear shows up in the check.
       f.hub->reward_points = 150;
       f.hub->rule_violation_points = 50;
       f.hub->parking_bonus = 500;
       f.hub->levels_designing->LevelReward(1234);
       f.hub->game_manager->JobComplete();
       f.ui->level_Complete_btns->set_active(true);
       f.ui->points_ui[0].total->object().get<eng::ui::Text>()->text = "5600";
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::LevelComplete));
       EXPECT_TRUE(f.Shown(DialogueType::GamePlayUI));
       EXPECT_FALSE(f.TruckHeld());
       // The 1234 set above must be replaced by the next job's 5000, not kept or zeroed.
       EXPECT_EQ(f.hub->levels_designing->LevelReward(), 5000);
       EXPECT_EQ(f.hub->reward_points, 0);
       EXPECT_EQ(f.hub->rule_violation_points, 0);
       EXPECT_EQ(f.hub->parking_bonus, 0);
       EXPECT_FALSE(f.ui->level_Complete_btns->active_self());
       EXPECT_EQ(f.ui->points_ui[0].total->object().get<eng::ui::Text>()->text, "0");
       // A scene change lands only at the end of a frame, so frames must pass before an unchanged
       // scene means anything. In a career level the same Next command leaves for the level
       // selection.
       f.Frames(2);
       EXPECT_EQ(f.world.active_scene(), scenes::kGameplay);  // the run goes on
     }},
    {"FuelCrossWithAnEmptyTankIsGameOver", 2, "RefillFuel", "FuelCross",
     [](CommandFixture& f) {
       // This flag decides the outcome of FuelCross: set, the refusal ends the game; the next row
       // leaves it unset and expects only the truck's release.
       f.hub->out_of_fuel = true;
       f.ui->Dialogue(DialogueType::OutofFuel, true);
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::OutofFuel));
       EXPECT_TRUE(f.Shown(DialogueType::GameOver));
     }},
    {"FuelCrossWithFuelLeftOnlyReleasesTheTruck", 2, "RefillFuel", "FuelCross",
     [](CommandFixture& f) {
       f.ui->Dialogue(DialogueType::OutofFuel, true);
       f.hub->vehicle_setting->StopVehicle();
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::OutofFuel));
       EXPECT_FALSE(f.Shown(DialogueType::GameOver));
       EXPECT_FALSE(f.TruckHeld());
     }},
    {"AutoParkingDeclinedReleasesTheTruck", 2, "AutoParking", "false",
     [](CommandFixture& f) {
       f.ui->Dialogue(DialogueType::ParkingDialogue, true);
       f.hub->vehicle_setting->StopVehicle();
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::ParkingDialogue));
       EXPECT_FALSE(f.TruckHeld());
       // Event names count levels from one, so level 2 reports CompleteLevel3 and level 18 reports
       // CompleteJob19. Declining must not report a completion.
       EXPECT_EQ(f.Events("CompleteLevel3"), 0);
     }},
    {"AutoParkingAcceptedCompletesTheLevelWithoutBonus", 2, "AutoParking", "true",
     [](CommandFixture& f) {
       f.ui->Dialogue(DialogueType::ParkingDialogue, true);
       f.hub->current_parking = f.world.create("Spot");
       // Gives the balance a known start, so the cash check can expect exactly 100 plus the level
       // reward; a parking bonus added on top would break the equality.
       f.store->world().prefs().set_int("TotalEarning", 100);
     },
     [](CommandFixture& f) {
       EXPECT_FALSE(f.Shown(DialogueType::ParkingDialogue));
       EXPECT_EQ(f.Events("CompleteLevel3"), 1);
       EXPECT_EQ(f.store->Cash(), 100 + f.hub->levels_designing->LevelReward());
       // The parking spot is checked one frame after the command, when the hub's reference to it
       // must read as null.
       f.Frames(1);
       EXPECT_EQ(f.hub->current_parking.get(), nullptr);  // the spot is gone
       // In a career level the result dialogue is checked after a delay, whereas the mode run in
       // the next row must show it at once.
       f.Seconds(1.1f);
       EXPECT_TRUE(f.Shown(DialogueType::LevelComplete));
     }},
    {"AutoParkingAcceptedInAModeRunCompletesTheJob", 18, "AutoParking", "true",
     [](CommandFixture& f) { f.ui->Dialogue(DialogueType::ParkingDialogue, true); },
     [](CommandFixture& f) {
       EXPECT_EQ(f.Events("CompleteJob19"), 1);
       EXPECT_TRUE(f.Shown(DialogueType::LevelComplete));  // at once
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Commands, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& i) { return std::string(i.param.name); });

// Scene changes are offsets back from the gameplay scene's build index.
struct SceneCase {
  // Serves both as the argument sent to ControlsHandling and as the test's name, so each command
  // can appear only once in this table.
  const char* command;
  int level;
  int scene;
};

class SceneChanges : public CommandFixture, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SceneChanges, LandByOffsetAndLeaveTheSoundsReset) {
  LoadWithAds(GetParam().level);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  auto* sound = SoundManager::instance.get();
  // Both channels are muted beforehand so that the unmuted state checked below must come from the
  // command.
  sound->MuteMusic(true);
  sound->MuteSound(true);
  ASSERT_TRUE(ui->invoke("ControlsHandling", GetParam().command));
  // The truck is held and the sounds are reset within the call itself, while the scene switch
  // waits for the frame that follows.
  EXPECT_TRUE(TruckHeld());
  EXPECT_FALSE(sound->music_muted());
  EXPECT_FALSE(sound->sound_muted());
  EXPECT_EQ(world.active_scene(), scenes::kGameplay);  // at the end of the frame
  Frames(1);
  EXPECT_EQ(world.active_scene(), GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneChanges,
                         ::testing::Values(SceneCase{"Restart", 2, scenes::kGameplay},
                                           SceneCase{"Home", 2, scenes::kMainMenu},
                                           SceneCase{"ModeSelection", 18, scenes::kModeSelection},
                                           SceneCase{"Next", 2, scenes::kLevelSelection}),
                         [](const ::testing::TestParamInfo<SceneCase>& i) { return std::string(i.param.command); });

// Level 17 is the last career level. Finishing 16 moves the selection from 3 to 17; finishing 17
// has nothing further to unlock, so the 3 written beforehand must survive.
TEST_F(CommandFixture, NextSelectsTheLevelJustUnlockedUpToTheLast) {
  for (int level : {16, 17}) {
    LoadWithAds(level);
    store->LastSelectedLevel(3);
    ui->ControlsHandling(GameplayCommand::Next);
    EXPECT_EQ(store->LastSelectedLevel(), level == 16 ? 17 : 3) << level;
    // Lets the pending scene change land, so the second pass loads its level from the level
    // selection scene.
    Frames(1);
    EXPECT_EQ(world.active_scene(), scenes::kLevelSelection);
  }
}

TEST_F(CommandFixture, ByNameDispatchRefusesUnknownOperationsAndBadArguments) {
  LoadWithAds(2);
  EXPECT_FALSE(ui->invoke("Fly", "high"));
  EXPECT_TRUE(world.log().contains("UIManager has no operation \"Fly\" (argument \"high\")"));
  // Clears the captured log so that the next search cannot match the earlier warning.
  world.log().clear_captured();
  EXPECT_FALSE(ui->invoke("AutoParking", "maybe"));
  EXPECT_TRUE(world.log().contains("UIManager.AutoParking: bad argument \"maybe\""));
  EXPECT_FALSE(ui->invoke("SceneUpdate", "x7"));
  // This text is a valid 32-bit integer, unlike "x7", but its negation does not fit in one, so it
  // has to be refused by range and not by parsing.
  EXPECT_FALSE(ui->invoke("SceneUpdate", "-2147483648"));  // out of the scene offsets' range
  // A misspelt command is refused before it clicks, and the warning names it.
  ui->Dialogue(DialogueType::Pause, true);
  // Two dialogues are left open so that a misspelt command wrongly carried out as Resume or
  // FuelCross would be noticed by one of them closing.
  ui->Dialogue(DialogueType::OutofFuel, true);
  const int clicks = Clicks();
  EXPECT_FALSE(ui->invoke("ControlsHandling", "Pasue"));
  EXPECT_TRUE(world.log().contains("UIManager.ControlsHandling: bad argument \"Pasue\" (expects one of Pause,"));
  EXPECT_FALSE(ui->invoke("RefillFuel", "FuelCsh"));
  EXPECT_TRUE(world.log().contains("UIManager.RefillFuel: bad argument \"FuelCsh\" (expects one of FuelVideo, FuelCash, FuelCross)"));
  EXPECT_EQ(Clicks(), clicks);
  EXPECT_TRUE(Shown(DialogueType::Pause));
  EXPECT_TRUE(Shown(DialogueType::OutofFuel));
  EXPECT_FALSE(Ads().showing().active);
  // A scene change started by a refused command would appear only after a frame, so one is run
  // before the scene is checked.
  Frames(1);
  EXPECT_EQ(world.active_scene(), scenes::kGameplay);
  // A well-formed argument still gets through after the refusals: "57" is accepted and displayed
  // as "57m".
  EXPECT_TRUE(ui->invoke("Destination", "57"));
  EXPECT_EQ(ui->destination_distance->text, "57m");
}

// Covers the step the table skips: the commands here come from clicking the scene's own buttons,
// found by object name, so renaming a button or losing its binding breaks this test while the
// table still passes.
TEST_F(CommandFixture, ButtonsOnTheDialoguesSendTheirCommands) {
  LoadWithAds(2);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  world.find("PauseButton")->get<eng::ui::Button>()->click();
  EXPECT_TRUE(Shown(DialogueType::Pause));
  world.find("ResumeButton")->get<eng::ui::Button>()->click();
  EXPECT_FALSE(Shown(DialogueType::Pause));
}

}  // namespace
