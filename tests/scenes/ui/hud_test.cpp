// The driving HUD: read-outs, the engine start with the first level's
// tutorial, the dashboard layout, the job panel and the driving buttons' looks.
#include <gtest/gtest.h>

#include "driving/mobile_input_manager.h"
#include "support/gameplay_fixture.h"
#include "gameplay/vehicle_setting.h"

namespace {

// Checks what the driving HUD displays and how its calls change the game behind it. Tests load the
// level whose rules they need: 2 for an ordinary level, 0 for the tutorial, 18 for a mode run.
// They call the UIManager directly and read back sprites, texts, positions or the truck's inputs.
// Starting the engine is the one flow spread over time: the start card closes, a second passes,
// then the HUD appears and the handbrake comes off, except in level 0, where the HUD waits for the
// trailer.
class Hud : public GameplayFixture {
 protected:
  // Takes the prompt by position, not by type, so it relies on the trailer prompt staying second
  // in the scene's list.
  eng::ui::Image* AttachImage(int i) { return ui->prompts[1].ui_element->child(i)->get<eng::ui::Image>(); }
  // False covers both a hidden prompt and one the scene does not have.
  bool PromptShown(PromotType t) {
    for (auto& p : ui->prompts)
      if (p.prompt_type == t) return p.ui_element->active_self();
    return false;
  }
  // Looks through the whole list, so it tells that a sound was requested but not when or how
  // often.
  bool Requested(const std::string& what) {
    for (auto& r : SoundManager::instance->requests)
      if (r == what) return true;
    return false;
  }
};

TEST_F(Hud, ReadOuts) {
  Load(2);
  ui->Destination(57);
  EXPECT_EQ(ui->destination_distance->text, "57m");
  ui->AttachTrailer(0.4f, 2);
  EXPECT_EQ(ui->prompts[1].ui_element->get_in_children<eng::ui::Text>(true)->text, "2m");
  // The one fraction drives both gauge images, so they have to stay equal.
  EXPECT_FLOAT_EQ(AttachImage(0)->fill_amount, 0.4f);
  EXPECT_FLOAT_EQ(AttachImage(1)->fill_amount, 0.4f);
  ui->DetachButton(true);
  EXPECT_TRUE(ui->detach_btn->active_self());
  ui->DetachButton(false);
  EXPECT_FALSE(ui->detach_btn->active_self());
  // Switched on first; otherwise the removal could pass without doing anything.
  ui->time_ui[0]->set_active(true);
  ui->TimeUIRemove();
  EXPECT_FALSE(ui->time_ui[0]->active_self());
}

TEST_F(Hud, DamageBarOffersTheHealthVideoAtZero) {
  Load(2);
  // A reading above zero only moves the bar.
  ui->DamageBarHandling(0.3f);
  EXPECT_FLOAT_EQ(ui->damage_bar->fill_amount, 0.3f);
  EXPECT_FALSE(Shown(DialogueType::HealthRewardedVideo));
  // Below zero the fill is held at 0 instead of going negative. The same call opens the offer and
  // sets the handbrake to 1, so the truck stands still while the player decides.
  ui->DamageBarHandling(-0.1f);
  EXPECT_FLOAT_EQ(ui->damage_bar->fill_amount, 0.0f);
  EXPECT_TRUE(Shown(DialogueType::HealthRewardedVideo));
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 1.0f);
}

TEST_F(Hud, MapTargetOnlyWithTheMiniMapOn) {
  Load(2);
  store->MiniMap(false);
  // With the setting off, the call leaves both the picture and the prompt alone.
  ui->MapTargetUpdate(1, PromotType::MapTarget, true);
  EXPECT_EQ(ui->target_image->sprite, "");
  EXPECT_FALSE(PromptShown(PromotType::MapTarget));
  store->MiniMap(true);
  ui->MapTargetUpdate(1, PromotType::MapTarget, true);
  EXPECT_EQ(ui->target_image->sprite, ui->map_target_sprite[1]);
  EXPECT_TRUE(ui->target_image->native_size_requested);
  EXPECT_TRUE(PromptShown(PromotType::MapTarget));
  ui->MapTargetUpdate(9, PromotType::MapTarget, false);  // no such picture: the prompt still follows
  EXPECT_EQ(ui->target_image->sprite, ui->map_target_sprite[1]);
  EXPECT_FALSE(PromptShown(PromotType::MapTarget));
}

TEST_F(Hud, EngineStartBringsTheHudUpOneSecondLater) {
  Load(2);
  store->MiniMap(true);
  ui->Dialogue(DialogueType::DeliveryTaskOption, true);
  // The task card gives way to the engine start card; the HUD is not up yet.
  ui->StartGame();
  EXPECT_FALSE(Shown(DialogueType::DeliveryTaskOption));
  EXPECT_TRUE(Shown(DialogueType::EngineStart));
  ui->EngnieStart();
  EXPECT_FALSE(Shown(DialogueType::EngineStart));
  EXPECT_TRUE(Requested("EngineStartUpSound"));
  // 0.9 s and then 1.1 s bracket the one second delay from both sides.
  Seconds(0.9f);
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  Seconds(0.2f);
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_EQ(hub->truck_vehicle_controller->input().handbrake(), 0.0f);
  EXPECT_EQ(ui->target_image->sprite, ui->map_target_sprite[0]);  // the trailer first
  EXPECT_FALSE(ui->tutorial_ui_gear->active_self());
}

TEST_F(Hud, ModeRunEngineStartSetsNoMapTarget) {
  Load(18);
  // The map is on, so the empty sprite below comes from the mode run and not from the setting.
  store->MiniMap(true);
  ui->EngnieStart();
  Seconds(1.1f);
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_EQ(ui->target_image->sprite, "");
}

TEST_F(Hud, FirstLevelTeachesTheGearAndShowsTheHudOnlyWhenCoupled) {
  Load(0);
  store->MiniMap(true);
  ui->EngnieStart();
  EXPECT_TRUE(ui->tutorial_ui_gear->active_self());
  // Three seconds is well past the one second other levels wait, so the HUD is being held back and
  // is not merely late.
  Seconds(3.0f);
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  // The touch controls' tutorial gear button closes the gear step.
  ui->tutorial_ui_gear->set_active(false);
  ui->tutorial_ui_race->set_active(true);
  // Only the layer's image is switched off. The object stays active, because its children are
  // still needed on screen until the trailer is coupled.
  ui->RaceTutorialLayerRemove();
  EXPECT_FALSE(ui->tutorial_ui_race->get<eng::ui::Image>()->enabled());
  EXPECT_TRUE(ui->tutorial_ui_race->active_self());
  EXPECT_TRUE(ui->tutorial_ui_race->child(0)->active_in_hierarchy());
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  ui->TutorialResume();  // the trailer coupled
  EXPECT_FALSE(ui->tutorial_ui_race->active_self());
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_EQ(ui->target_image->sprite, ui->map_target_sprite[1]);  // now the drop point
}

TEST_F(Hud, DashboardViewMovesThePanelsOnlyOnChange) {
  Load(2);
  auto* info = ui->vehicle_info_panel->get<eng::ui::RectTransform>();
  auto* gauge = ui->attach_trailer->get<eng::ui::RectTransform>();
  // The scene's own spots for the panel, in the cab and outside it.
  const CabPlacement* spot = nullptr;
  // Matches on the widget's address; the placements are compared with the scene's own numbers, so
  // moving the panel in the scene does not break the test.
  for (const CabPlacement& p : ui->cab_placements)
    if (p.widget.get() == ui->vehicle_info_panel.get()) spot = &p;
  ASSERT_NE(spot, nullptr);
  // In the cab the panel hangs from the top centre and the gauge's pivot goes to its bottom edge;
  // leaving the cab swaps the two pivots.
  ui->DashboardView(true);
  EXPECT_EQ(info->anchor_min, (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(info->anchor_max, (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(info->pivot, (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(info->anchored_position, spot->cab.position);
  EXPECT_EQ(gauge->pivot, (eng::Vec2{0.5f, 0.0f}));
  EXPECT_TRUE(ui->view_update);
  // An odd position planted by hand: view_update already says in the cab, so a repeated call must
  // return without placing anything and leave 7, 7 standing.
  info->anchored_position = {7, 7};
  ui->DashboardView(true);  // no change: nothing moves
  EXPECT_EQ(info->anchored_position, (eng::Vec2{7.0f, 7.0f}));
  ui->DashboardView(false);
  EXPECT_EQ(info->pivot, (eng::Vec2{0.5f, 0.0f}));
  EXPECT_EQ(info->anchored_position, spot->outside.position);
  EXPECT_EQ(gauge->pivot, (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(gauge->anchored_position, (eng::Vec2{0.0f, 0.0f}));
  EXPECT_FALSE(ui->view_update);
}

TEST_F(Hud, JobPanel) {
  Load(18);
  ui->JobTitle("Harbour Freight");
  EXPECT_EQ(ui->job_title->text, "Harbour Freight");
  // The parents are switched off, which takes the surrounding panel away with the text.
  ui->JobAndDestinationDisable();
  EXPECT_FALSE(ui->job_title->object().parent()->active_self());
  EXPECT_FALSE(ui->destination_distance->object().parent()->active_self());
  EXPECT_TRUE(ui->free_roaming_text->active_self());
  // Filling an option also activates its parent, and only that one; option 0 stays hidden.
  ui->JobOptions(1, "Milk Co", "MilkTransport");
  EXPECT_TRUE(ui->job_options_ui[1].parent->active_self());
  EXPECT_FALSE(ui->job_options_ui[0].parent->active_self());
  EXPECT_EQ(ui->job_options_ui[1].title->text, "Milk Co");
  EXPECT_EQ(ui->job_options_ui[1].img_position->sprite, "MilkTransport");
  ui->JobOptions(7, "Nobody", "");  // no such option: ignored
  EXPECT_FALSE(ui->job_options_ui[0].parent->active_self());
  EXPECT_EQ(ui->job_options_ui[1].title->text, "Milk Co");
  ui->Dialogue(DialogueType::JobSelection, true);
  ui->JobSelect(1);
  EXPECT_FALSE(Shown(DialogueType::JobSelection));
}

TEST_F(Hud, DrivingButtonsShowTheirState) {
  Load(2);
  // Expected sprites come from each button's own entry, so a button added to the scene is covered
  // without a change here.
  for (auto& b : ui->onOffButtons) {
    ui->OnOffButtonsUpdate(b.btn_name, true);
    EXPECT_EQ(b.img->sprite, b.pressed_sprite);
    ui->OnOffButtonsUpdate(b.btn_name, false);
    EXPECT_EQ(b.img->sprite, b.unpressed_sprite);
  }
  eng::ui::Image* gear = nullptr;
  for (auto& b : ui->onOffButtons)
    if (b.btn_name == ButtonName::GearBox) gear = b.img.get();
  ASSERT_NE(gear, nullptr);
  // Drive or reverse shows in the sprite; the D/R button stays where the HUD put it.
  auto* rect = gear->object().get<eng::ui::RectTransform>();
  // Taken before the first switch, as the reference for each later state.
  const eng::Vec2 placed = rect->anchored_position;
  // Off, on, off passes through both changes, whichever state the scene starts in.
  for (bool drive : {false, true, false}) {
    ui->OnOffButtonsUpdate(ButtonName::GearBox, drive);
    EXPECT_EQ(rect->anchored_position, placed);
    EXPECT_EQ(gear->sprite, drive ? "GearBoxOn" : "GearBoxOff");
  }

  // 0 is off and 2 is on; other values fall to the middle sprite, as 7 shows.
  struct { int state; std::string sprite; } heads[] = {{0, ui->headlight_btn.off_state_sprite},
                                                       {2, ui->headlight_btn.on_state_sprite},
                                                       {1, ui->headlight_btn.middle_state_sprite},
                                                       {7, ui->headlight_btn.middle_state_sprite}};
  for (auto& h : heads) {
    ui->HeadLightBtn(h.state);
    EXPECT_EQ(ui->headlight_btn.image->sprite, h.sprite) << h.state;
  }

  // The cruise colour goes on the image of the meter's parent, green while on and white otherwise.
  auto* frame = ui->speedo_meter->parent()->get<eng::ui::Image>();
  ui->CruiseOn(true);
  EXPECT_EQ(frame->color, (eng::Color{0, 1, 0, 1}));
  ui->CruiseOn(false);
  EXPECT_EQ(frame->color, (eng::Color{1, 1, 1, 1}));
}

TEST_F(Hud, SlidersWipersAndBrake) {
  Load(2);
  // Setting the slider must go through its change handler, as the stored preference is what gets
  // read.
  ui->music_slider->set_value(0.8f);
  EXPECT_FLOAT_EQ(world.prefs().get_float("MusicVolume"), 0.8f);
  ui->sound_slider->set_value(0.2f);
  EXPECT_FLOAT_EQ(world.prefs().get_float("SoundVolume"), 0.2f);
  // Compared with the earlier state, so the toggle holds whether the wipers start on or off.
  bool wipers = hub->vehicle_setting->wiper_on;
  ui->WiperHandling();
  EXPECT_NE(hub->vehicle_setting->wiper_on, wipers);
  auto& requests = SoundManager::instance->requests;
  // Counted after the wiper call, so nothing requested before this point can blur the comparison.
  std::size_t n = requests.size();
  ui->HandBrakeSound();  // standing still: no brake sound
  EXPECT_EQ(requests.size(), n);
}

}  // namespace
