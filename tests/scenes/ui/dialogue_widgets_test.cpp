// The dialogues' small widget components where the gameplay scene places
// them: the prompts fade in, the pause card's tip changes, the job options
// light up under the finger.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/gameplay_fixture.h"

namespace {

// Checks three small widget components on the objects the loaded gameplay scene gives them, so a
// pass also proves the scene carries them. The tests load a level, find the object through the
// UIManager's lists, trigger it through the manager or a button, then step frames and read colours
// or text back.
class PlacedWidgets : public GameplayFixture {};

eng::GameObject* PromptObject(UIManager* ui, PromotType t) {
  // Gives the first entry of that type, or null when the scene has none, so callers assert on it
  // before use.
  for (auto& p : ui->prompts)
    if (p.prompt_type == t) return p.ui_element.get();
  return nullptr;
}

TEST_F(PlacedWidgets, APromptFadesInFromNothingEachTimeItShows) {
  Load(2);
  eng::GameObject* toll = PromptObject(ui, PromotType::TollTax);
  ASSERT_NE(toll, nullptr);
  auto* plate = toll->get<eng::ui::Image>();
  auto* text = toll->find_child("Message")->get<eng::ui::Text>();
  ASSERT_NE(toll->get<ImageColor>(), nullptr);
  ASSERT_NE(toll->get<FadeIn>(), nullptr);
  // The second round starts from the cleared colours the first one left; a fade that ran only on
  // the first activation would stay at alpha 0 and fail here.
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    ui->Prompt(PromotType::TollTax, true);
    Frames(1);
    EXPECT_LT(plate->color.a, 0.3f) << "it starts from nothing";
    EXPECT_LT(text->color.a, 0.3f);
    Seconds(0.15f);
    EXPECT_GT(plate->color.a, 0.2f);
    Seconds(0.3f);
    // The plate is held only to a lower bound while the text must reach full alpha, so the plate
    // may settle translucent.
    EXPECT_GT(plate->color.a, 0.6f) << "faded in";
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    ui->Prompt(PromotType::TollTax, false);
    EXPECT_EQ(plate->color, (eng::Color{0, 0, 0, 0})) << "cleared as it goes";
    EXPECT_EQ(text->color, (eng::Color{0, 0, 0, 0}));
  }
}

TEST_F(PlacedWidgets, ThePauseCardShowsADrivingTipThatChanges) {
  Load(2);
  eng::GameObject* tip = nullptr;
  for (auto& d : ui->dialogues)
    if (d.dialogue_name == DialogueType::Pause) tip = d.dialogue->find("Card/Tip");
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(tip->get<RandomInstructions>(), nullptr);
  std::set<std::string> seen;
  // A new tip is drawn on showing, hence the open and close in each turn. Thirty showings against
  // a floor of three distinct texts leave plenty of room for repeats.
  for (int i = 0; i < 30; ++i) {
    ui->Dialogue(DialogueType::Pause, true);
    Frames(1);
    const std::string text = tip->get<eng::ui::Text>()->text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("Tip: ", 0), 0u) << text;
    seen.insert(text);
    ui->Dialogue(DialogueType::Pause, false);
    Frames(1);
  }
  EXPECT_GE(seen.size(), 3u);
}

TEST_F(PlacedWidgets, AJobOptionsFrameLightsWhilePressed) {
  Load(18);
  ui->JobOptions(0, "Portside Containers", "");
  ui->Dialogue(DialogueType::JobSelection, true);
  Frames(1);
  eng::GameObject* option = ui->job_options_ui[0].parent.get();
  ASSERT_NE(option, nullptr);
  auto* frame = option->find_child("Frame")->get<eng::ui::Image>();
  ASSERT_NE(option->find_child("Frame")->get<HighLightUI>(), nullptr);
  EXPECT_FLOAT_EQ(frame->color.a, 0.4f);
  auto* button = option->get<eng::ui::Button>();
  // The press is held without a release, since the lit frame lasts only as long as the finger is
  // down.
  button->press();
  EXPECT_FLOAT_EQ(frame->color.a, 1.0f);
  button->release(false);  // slid off: no job taken, the frame dims again
  EXPECT_FLOAT_EQ(frame->color.a, 0.4f);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::JobSelection));
}

}  // namespace
