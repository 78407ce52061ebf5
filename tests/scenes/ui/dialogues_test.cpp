// Dialogues and prompts: visibility, level timer, canvas order, mute rules.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "gameplay/time_system.h"
#include "support/gameplay_fixture.h"
#include "ui/cash_increment.h"

namespace {

// Exercises the UIManager's dialogue and prompt switching on a loaded level 2, together with what
// hangs on it: the level timer, the canvas sorting order, the mute rules and the completion and
// failure cards. Tests show or hide an entry and then read the shared state in the hub, the store
// or the sound manager. Opening the pause card stops the timer and raises the order to 5, closing
// it runs the timer and restores 1, and the later tests pin down the exceptions. The last test
// builds three widgets by hand in a bare world.
class Dialogues : public GameplayFixture {
 protected:
  void SetUp() override { Load(2); }
  bool TimerRuns() const { return hub->time_system->TimeResume(); }
  int Order() const { return ui->gameplay_canvas->sorting_order; }
  ::Dialogues& Entry(DialogueType t) {
    // Returned by reference, so a test can edit the mute rules of the live entry. The leading ::
    // picks the UI's type over this fixture of the same name.
    for (auto& d : ui->dialogues)
      if (d.dialogue_name == t) return d;
    // gtest reports the exception as a failure, so a missing entry cannot pass unnoticed.
    throw std::runtime_error("no dialogue");
  }
};

TEST_F(Dialogues, ShowingPausesTimerAndRaisesCanvasHidingRunsIt) {
  ui->Dialogue(DialogueType::GamePlayUI, true);
  EXPECT_TRUE(TimerRuns());
  ui->Dialogue(DialogueType::Pause, true);
  EXPECT_TRUE(Shown(DialogueType::Pause));
  EXPECT_FALSE(TimerRuns());
  EXPECT_EQ(Order(), 5);
  ui->Dialogue(DialogueType::Pause, false);
  EXPECT_FALSE(Shown(DialogueType::Pause));
  EXPECT_TRUE(TimerRuns());
  EXPECT_EQ(Order(), 1);
}

TEST_F(Dialogues, HidingNotEnoughCashOrDoubleRewardLeavesTimerAndOrder) {
  for (DialogueType t : {DialogueType::NotEnoughCash, DialogueType::DoubleRewardPanel}) {
    // The fuel card stays open underneath, keeping the timer stopped and the order at 5. If hiding
    // the second card followed the pause card's rule, the timer would run and the order drop to 1.
    ui->Dialogue(DialogueType::OutofFuel, true);
    ui->Dialogue(t, true);
    ui->Dialogue(t, false);
    EXPECT_FALSE(TimerRuns()) << to_string(t);
    EXPECT_EQ(Order(), 5);
    EXPECT_TRUE(Shown(DialogueType::OutofFuel));
  }
}

TEST_F(Dialogues, HudShowsMiniMapOnlyWhenTheSettingIsOn) {
  store->MiniMap(false);
  // The map is forced on first, so finding it off must be the work of the call below.
  ui->map->set_active(true);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  EXPECT_FALSE(ui->map->active_self());
  store->MiniMap(true);
  ui->Dialogue(DialogueType::GamePlayUI, true);
  EXPECT_TRUE(ui->map->active_self());
  // 7 is neither the raised 5 nor the lowered 1, so any write to the order on hiding would show.
  ui->gameplay_canvas->sorting_order = 7;
  ui->Dialogue(DialogueType::GamePlayUI, false);
  EXPECT_FALSE(ui->map->active_self());
  EXPECT_FALSE(TimerRuns());
  EXPECT_EQ(Order(), 7);  // hiding the HUD leaves the order alone
}

TEST_F(Dialogues, LevelCompleteShowsTheCareerStatus) {
  ui->Dialogue(DialogueType::LevelComplete, true);
  EXPECT_TRUE(ui->completion_status[0]->active_self());
  EXPECT_FALSE(ui->completion_status[1]->active_self());
}

TEST_F(Dialogues, MuteRulesApplyPerDirectionOrNotAtAll) {
  auto* sound = SoundManager::instance.get();
  // The rule's flags are music first, then sound: true mutes the music, false unmutes the sound.
  // Both start the other way round, so each has to change.
  Entry(DialogueType::Pause).music_sound_states = {{State::dialogue_visible, true, false}};
  sound->MuteMusic(false);
  sound->MuteSound(true);
  ui->Dialogue(DialogueType::Pause, true);
  EXPECT_TRUE(sound->music_muted());
  EXPECT_FALSE(sound->sound_muted());
  // Unmuted by hand, because a rule wrongly applied on hiding would mute the music again and be
  // noticed.
  sound->MuteMusic(false);
  ui->Dialogue(DialogueType::Pause, false);  // no entry for hiding: unchanged
  EXPECT_FALSE(sound->music_muted());
  EXPECT_FALSE(sound->sound_muted());
}

TEST_F(Dialogues, OutOfFuelShowsPriceAndLevel) {
  ui->fuel_cash_price = world.create("price")->add<eng::ui::Text>();
  ui->fuel_bar = world.create("bar")->add<eng::ui::Image>();
  // Price and distance are set before the card opens, as they are read on showing.
  hub->fuel_handling->fuel_cash = 750;
  hub->distance_calculate->total_distance_km = 10.0f;  // 5 % a km: half a tank
  ui->Dialogue(DialogueType::OutofFuel, true);
  EXPECT_EQ(ui->fuel_cash_price->text, "750");
  EXPECT_FLOAT_EQ(ui->fuel_bar->fill_amount, 0.5f);
  EXPECT_FALSE(TimerRuns());
}

TEST_F(Dialogues, PromptsHideThemselvesAfterTheirTimeEachShowing) {
  ::Prompt* toll = nullptr;
  ::Prompt* attach = nullptr;
  for (auto& p : ui->prompts) {
    if (p.prompt_type == PromotType::TollTax) toll = &p;
    if (p.prompt_type == PromotType::AttachTrailer) attach = &p;
  }
  // A later showing neither cancels nor restarts earlier timers. With 3 seconds each, showings at
  // 0, 2 and 3.05 s run out at 3, 5 and 6.05 s, so the third is cut short at 5 s.
  toll->active_time = 3.0f;
  attach->active_time = 0.0f;
  ui->Prompt(PromotType::AttachTrailer, true);
  ui->Prompt(PromotType::TollTax, true);
  Seconds(2.0f);
  ui->Prompt(PromotType::TollTax, true);  // second showing, its own timer
  Seconds(1.05f);
  EXPECT_FALSE(toll->ui_element->active_self());  // the first timer hides it at 3 s
  ui->Prompt(PromotType::TollTax, true);  // third showing at 3.05 s
  Seconds(1.0f);
  EXPECT_TRUE(toll->ui_element->active_self());
  Seconds(1.0f);
  EXPECT_FALSE(toll->ui_element->active_self());  // the second timer hides it at 5 s
  Seconds(3.0f);
  EXPECT_TRUE(attach->ui_element->active_self());  // 0 stays until hidden
  ui->Prompt(PromotType::AttachTrailer, false);
  EXPECT_FALSE(attach->ui_element->active_self());
}

TEST_F(Dialogues, CountUpShowsSmallFiguresAtOnceAndLargeOnesStepByStep) {
  ui->Dialogue(DialogueType::LevelComplete, true);
  auto* c = ui->points_ui[0].incentives.get();
  auto* text = c->object().get<eng::ui::Text>();
  // The value goes in before enabling, and enabling itself puts the text back to 0; the figure
  // first appears on the next frame.
  c->value = 15;
  c->set_enabled(true);
  EXPECT_EQ(text->text, "0");
  Frames(1);
  EXPECT_EQ(text->text, "15");
  EXPECT_FALSE(c->enabled());
  c->value = 1000;
  c->set_enabled(true);
  Frames(1);
  // Each frame adds a tenth of what is left: 100, then 90 more for 190, then 81 more for 271.
  EXPECT_EQ(text->text, "100");
  Frames(2);
  EXPECT_EQ(text->text, "271");
  Frames(60);
  // Tenths alone would still be about 1 short after 63 frames, yet the text must end on the exact
  // figure and the component switch itself off.
  EXPECT_EQ(text->text, "1000");
  EXPECT_FALSE(c->enabled());
}

TEST_F(Dialogues, WithoutAVideoTheCompletionPanelShowsItsButtons) {
  ui->Dialogue(DialogueType::LevelComplete, true);
  ui->EarnedCash(0, 1000, 500, 0, 0, 1500);
  Seconds(1.5f);
  EXPECT_FALSE(ui->level_Complete_btns->active_self()) << "the figures are counting";
  Seconds(1.5f);
  EXPECT_TRUE(ui->level_Complete_btns->active_self()) << "three seconds after the card came up";
  EXPECT_FALSE(Shown(DialogueType::DoubleRewardPanel));
}

TEST_F(Dialogues, ModeUnlockNoticeAfterLevelFourOnlyOnce) {
  LevelSelection::current_level = 4;
  ui->FreeModePopUp();
  EXPECT_TRUE(Shown(DialogueType::ModeSelectionUnlock));
  // The store remembers that the notice was given; that flag keeps the second call from opening
  // it, although the level is still 4.
  EXPECT_TRUE(store->FreeModePopUp());
  ui->Dialogue(DialogueType::ModeSelectionUnlock, false);
  ui->FreeModePopUp();
  EXPECT_FALSE(Shown(DialogueType::ModeSelectionUnlock));
}

TEST_F(Dialogues, CargoFailureShowsTheCargoMessage) {
  // Set before the call, since the message both selects the second status text and becomes its
  // wording.
  hub->damage_message = "Too many crates fell off";
  ui->LevelFailStatus();
  EXPECT_FALSE(ui->level_fail_status[0]->active_self());
  EXPECT_TRUE(ui->level_fail_status[1]->active_self());
  EXPECT_EQ(ui->level_fail_status[1]->get<eng::ui::Text>()->text, "Too many crates fell off");
}

TEST(DialogueWidgets, HighlightImageColorAndRandomInstructions) {
  eng::World w;
  eng::GameObject* o = w.create("button");
  auto* img = o->add<eng::ui::Image>();
  img->color = {0.2f, 0.4f, 0.6f, 1.0f};
  auto* h = o->add<HighLightUI>();
  // The widget dims the image on its first frame, touching alpha only; the colour channels stay as
  // set.
  w.frame();
  EXPECT_FLOAT_EQ(img->color.a, 0.4f);
  h->HighlightOn();
  EXPECT_FLOAT_EQ(img->color.a, 1.0f);
  EXPECT_FLOAT_EQ(img->color.r, 0.2f);

  eng::GameObject* fade = w.create("fade");
  auto* text = fade->add<eng::ui::Text>();
  auto* ic = fade->add<ImageColor>();
  ic->text_color = true;
  ic->disable = true;
  // With disable set, switching the component off clears the text colour and also deactivates the
  // whole object.
  ic->set_enabled(false);
  EXPECT_EQ(text->color, (eng::Color{0, 0, 0, 0}));
  EXPECT_FALSE(fade->active_self());

  eng::GameObject* tip = w.create("tip");
  // Kept inactive while the component is added and filled, so the first draw happens inside the
  // loop with the list in place.
  tip->set_active(false);
  auto* ri = tip->add<RandomInstructions>();
  ri->instruction_text = tip->add<eng::ui::Text>();
  ri->instructions = {"a", "b", "c"};
  std::set<std::string> seen;
  // With even draws, the odds of missing a given tip sixty times are (2/3)^60, about 3 in 100
  // billion.
  for (int i = 0; i < 60; ++i) {
    tip->set_active(true);
    seen.insert(ri->instruction_text->text);
    tip->set_active(false);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

}  // namespace
