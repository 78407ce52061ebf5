// Scripted runs.
#include <gtest/gtest.h>

#include "app/script.h"
#include "platform/services/ads.h"
#include "platform/ui/widgets.h"
#include "frontend/main_menu.h"
#include "scenes/scene_list.h"

namespace {

// Parses each bad text by itself and looks for the expected words anywhere in the error, so a
// message may say more than the table. The second half checks what good text yields: order, blank
// lines and a quit set to false.
TEST(Script, BadLinesNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The first text has a good line before the bad one, which shows that lines are counted and not
  // just reported as 1. The memory value 4294967296 is 2 to the power 32: cut down to 32 bits it
  // would become 0, so the range must be checked before the number is narrowed.
  const Case cases[] = {
      {"{\"at\": 1, \"tap\": \"A\"}\nnot json", "line 2: not a JSON object"},
      {"{\"tap\": \"A\"}", "\"at\" must be"},
      {"{\"at\": -1, \"tap\": \"A\"}", "\"at\" must be"},
      {"{\"at\": 1, \"invoke\": \"UIManager\"}", "\"invoke\" and \"op\""},
      {"{\"at\": 1, \"invoke\": \"UIManager\", \"op\": \"X\", \"arg\": [1]}", "\"arg\" must be"},
      {"{\"at\": 1, \"device\": {\"network\": \"maybe\"}}", "network must be"},
      {"{\"at\": 1, \"device\": {\"memory_mb\": -3}}", "memory_mb must be"},
      {"{\"at\": 1, \"dance\": true}", "unknown key \"dance\""},
      {"{\"at\": 1, \"invoke\": \"UIManager\", \"op\": \"X\", \"agr\": \"Pause\"}", "unknown key \"agr\""},
      {"{\"at\": 1}", "no action"},
      {"{\"at\": 1, \"tap\": \"A\", \"quit\": true}", "more than one action"},
      {"{\"at\": 1, \"tap\": \"A\", \"op\": \"X\"}", "go with \"invoke\""},
      {"{\"at\": 1, \"quit\": 1}", "\"quit\" must be true or false"},
      {"{\"at\": 1, \"quit\": \"false\"}", "\"quit\" must be true or false"},
      {"{\"at\": 1, \"device\": {\"memory\": 900}}", "unknown device fact \"memory\""},
      {"{\"at\": 1, \"device\": {\"memory_mb\": 4294967296}}", "memory_mb must be"},
      {"{\"at\": 1, \"ads\": true}", "\"ads\" must be an object"},
      {"{\"at\": 1, \"ads\": {\"videos_ready\": 0}}", "videos_ready must be true or false"},
      {"{\"at\": 1, \"ads\": {\"video_seconds\": -1}}", "video_seconds must be"},
      {"{\"at\": 1, \"ads\": {\"video_seconds\": 1e9}}", "video_seconds must be"},
      {"{\"at\": 1, \"ads\": {\"skip\": true}}", "unknown ads knob \"skip\""},
      {"{\"at\": 1, \"hold\": \"A\"}", "\"hold\" needs \"seconds\""},
      {"{\"at\": 1, \"tap\": \"A\", \"seconds\": 2}", "\"seconds\" goes with"},
      {"{\"at\": 1, \"touch\": 3}", "\"touch\" must name an object or give a point"},
      {"{\"at\": 1, \"touch\": \"\"}", "\"touch\" must name an object or give a point"},
      {"{\"at\": 1, \"touch\": [1]}", "\"touch\" must name an object or give a point"},
      {"{\"at\": 1, \"touch\": [1, \"2\"]}", "\"touch\" must name an object or give a point"},
      {"{\"at\": 1, \"touch\": \"A\", \"seconds\": 0}", "\"seconds\" must be"},
      {"{\"at\": 1, \"drag\": [[1, 2], [3, 4]]}", "\"drag\" needs \"seconds\""},
      {"{\"at\": 1, \"drag\": [[1, 2]], \"seconds\": 1}", "2 or more points"},
      {"{\"at\": 1, \"drag\": [[1, 2], 3], \"seconds\": 1}", "2 or more points"},
      {"{\"at\": 1, \"touch\": \"A\", \"drag\": [[1, 2], [3, 4]], \"seconds\": 1}", "more than one action"},
      {"{\"at\": 1, \"hold\": \"A\", \"seconds\": 0}", "\"seconds\" must be"},
      {"{\"at\": 1, \"hold\": \"A\", \"seconds\": \"2\"}", "\"seconds\" must be"},
      {"{\"at\": 1, \"hold\": 3, \"seconds\": 2}", "\"hold\" must name"},
  };
  // Both results are new for each case, so an error left from the case before cannot satisfy the
  // check.
  for (const auto& c : cases) {
    std::vector<app::ScriptAction> out;
    std::string error;
    EXPECT_FALSE(app::ParseScript(c.text, out, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<app::ScriptAction> out;
  std::string error;
  // The text gives the quit at 2 s before the invoke at 1 s, with a blank line between them. Two
  // actions must come out, the invoke first.
  ASSERT_TRUE(app::ParseScript("{\"at\": 2, \"quit\": true}\n\n{\"at\": 1, \"invoke\": \"MainMenu\", \"op\": "
                               "\"ControlsHandling\", \"arg\": \"Play\"}\n",
                               out, error))
      << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, app::ScriptAction::Invoke);  // sorted by time
  EXPECT_EQ(out[1].kind, app::ScriptAction::Quit);

  // A quit that says false is no action at all.
  out.clear();
  ASSERT_TRUE(app::ParseScript("{\"at\": 1, \"quit\": false}\n{\"at\": 2, \"tap\": \"A\"}", out, error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, app::ScriptAction::Tap);
}

// Steps a world past each script time and asks the ads service in between. A frame without an
// argument lasts 1/60 s, so 9 frames reach 0.15 s, between the two lines, and 6 more reach 0.25 s,
// after both.
TEST(Script, AdsKnobsReachTheAdsServiceAtTheirTime) {
  std::vector<app::ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(app::ParseScript("{\"at\": 0.1, \"ads\": {\"videos_ready\": false, \"video_seconds\": 4}}\n"
                               "{\"at\": 0.2, \"ads\": {\"videos_ready\": true, \"complete_in_show\": true}}\n",
                               actions, error))
      << error;
  eng::World w;
  app::ScriptPlayer player(std::move(actions));
  w.add_system(&player);
  auto& ads = w.service<eng::AdsService>();
  ads.initialize(true);
  for (int i = 0; i < 9; ++i) w.frame();  // 0.15 s
  // This load happens while the script says no videos are ready, so nothing becomes available. It
  // has to be repeated below once the second line has taken effect.
  ads.load_rewarded(2);
  EXPECT_FALSE(ads.rewarded_available(2));
  EXPECT_FLOAT_EQ(ads.video_seconds(), 4.0f);
  for (int i = 0; i < 6; ++i) w.frame();
  ads.load_rewarded(2);
  ASSERT_TRUE(ads.show_rewarded(2));
  // No frame runs between the show and this check, so the count can only have risen during the
  // call itself.
  EXPECT_EQ(ads.rewarded_completed_count(), 1);  // inside the show call
  // The world was given a pointer to the player, which is declared later and so destroyed first.
  // It is taken out while it still exists.
  w.remove_system(&player);
}

// A hold lets go of the very button it pressed, for its time, even once that
// button is hidden and another of the same name has come up in its place (a
// tutorial layer's pedal giving way to the HUD's).
TEST(Script, HoldLetsGoOfTheButtonItPressedAfterItsTime) {
  std::vector<app::ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(app::ParseScript("{\"at\": 0.5, \"hold\": \"Pedal\", \"seconds\": 1.0}\n"
                               "{\"at\": 1.0, \"tap\": \"Swap\"}\n",
                               actions, error))
      << error;
  eng::World w;
  std::vector<std::string> calls;
  // Builds a button whose object is named "Pedal" each time, so the script cannot tell two of them
  // apart. The `name` argument only labels the entries in `calls`, which show the button that was
  // really pressed or released.
  auto pedal = [&](const char* name) {
    eng::GameObject* o = w.create("Pedal");
    auto* b = o->add<eng::ui::Button>();
    eng::ui::Binding down, up;
    down.fn = [&calls, name] { calls.push_back(std::string(name) + " down"); };
    up.fn = [&calls, name] { calls.push_back(std::string(name) + " up"); };
    b->on_press.push_back(down);
    b->on_release.push_back(up);
    return o;
  };
  eng::GameObject* first = pedal("first");
  eng::GameObject* second = pedal("second");
  // With the second pedal hidden, the hold at 0.5 s can only find the first.
  second->set_active(false);
  eng::ui::Binding swap;
  // Runs from the scripted tap at 1.0 s, halfway through the hold that lasts from 0.5 s to 1.5 s.
  swap.fn = [&] {
    first->set_active(false);
    second->set_active(true);
  };
  w.create("Swap")->add<eng::ui::Button>()->on_click.push_back(swap);
  app::ScriptPlayer player(std::move(actions));
  w.add_system(&player);
  for (int i = 0; i < 60; ++i) w.frame();  // 1 s: pressed at 0.5, swapped at 1.0
  // The first pedal is hidden by now, but its hold has half a second left, so no release may have
  // been sent yet.
  EXPECT_EQ(calls, (std::vector<std::string>{"first down"}));
  EXPECT_FALSE(player.finished()) << "still holding";
  for (int i = 0; i < 40; ++i) w.frame();
  // 100 frames are about 1.67 s, past the release at 1.5 s. A release that looked the name up
  // again would have found the visible pedal and logged "second up".
  EXPECT_EQ(calls, (std::vector<std::string>{"first down", "first up"}));
  EXPECT_TRUE(player.finished());
  w.remove_system(&player);
}

// Plays a script against the real main menu and stops between its times to look at the result. The
// frame counts add up to 45, 75 and 106, or 0.75 s, 1.25 s and about 1.77 s, each a little after
// the lines it checks.
TEST(Script, ActionsRunThroughTheGamesOwnOperationsAtTheirTime) {
  std::vector<app::ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(app::ParseScript(
      "{\"at\": 0.5, \"invoke\": \"MainMenu\", \"op\": \"ControlsHandling\", \"arg\": \"Exit\"}\n"
      "{\"at\": 1.0, \"tap\": \"NoSuchButton\"}\n"
      "{\"at\": 1.0, \"device\": {\"clock_offset_hours\": 30, \"network\": \"offline\", \"memory_mb\": 900}}\n"
      "{\"at\": 1.5, \"invoke\": \"MainMenu\", \"op\": \"ControlsHandling\", \"arg\": \"Play\"}\n"
      "{\"at\": 3.0, \"quit\": true}\n",
      actions, error));
  eng::World w;
  app::ScriptPlayer player(std::move(actions));
  w.add_system(&player);
  // The scene list is handed over before a scene is loaded from it. The first scripted action is
  // due at 0.5 s, so the menu is already up by then.
  w.set_scenes(scenes::All());
  w.load_scene_now(scenes::kMainMenu);
  for (int i = 0; i < 45; ++i) w.frame();  // 0.75 s
  EXPECT_FALSE(w.find("Logo"));             // the exit question hides the logo
  for (int i = 0; i < 30; ++i) w.frame();
  EXPECT_EQ(w.device().clock_offset(), std::chrono::hours(30));
  EXPECT_EQ(w.device().network(), eng::NetworkReachability::NotReachable);
  EXPECT_EQ(w.device().memory_mb(), 900);
  // A tap on a missing button leaves a message in the log and does not stop the script: the device
  // line at the same time still took effect.
  EXPECT_TRUE(w.log().contains("no active button named NoSuchButton"));
  for (int i = 0; i < 31; ++i) w.frame();
  EXPECT_EQ(w.active_scene(), scenes::kModeSelection);
  // Stops as soon as the quit is requested. The limit of 120 frames allows 2 s from about 1.77 s,
  // enough to pass the quit at 3.0 s, and keeps a quit that never comes from looping forever.
  for (int i = 0; i < 120 && !w.device().quit_requested(); ++i) w.frame();
  EXPECT_TRUE(w.device().quit_requested());
  EXPECT_TRUE(player.finished());
  w.remove_system(&player);
}

}  // namespace
