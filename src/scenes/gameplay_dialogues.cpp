// Every gameplay dialogue as an opaque card in the middle of a dimmed screen
// that swallows taps: a title, a body text, the card family's own widgets
// and a row of command buttons along its bottom edge.
#include <map>
#include <string>
#include <vector>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "scenes/gameplay_ui.h"
#include "services/ad_placements.h"
#include "settings/sound_manager.h"
#include "gameplay/time_system.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::GameObject;
namespace ui = eng::ui;

// One button of a card's bottom row. `op` and `arg` go to CommandButton together with the
// UIManager, which receives the command; `arg` is an empty string for ops such as StartGame that
// need no choice. The pointers are kept, not copied, so they must point at string literals.
struct Command {
  const char* id;  // the button's object name and its look in the content
  const char* op;
  const char* arg;
};

// The command buttons each card carries, in row order.
const std::vector<Command>& Commands(DialogueType t) {
  // Lives as long as the program, because the function returns a reference and a type without an
  // entry needs something valid to refer to.
  static const std::vector<Command> none;
  // Built on the first call and then shared. The same id may appear under several types, as
  // RestartButton does, since each card gets its own object. LevelComplete has no entry:
  // ResultCard makes its buttons inside a holder that starts hidden.
  static const std::map<DialogueType, std::vector<Command>> table = {
      {DialogueType::Pause, {{"ResumeButton", "ControlsHandling", "Resume"}, {"RestartButton", "ControlsHandling", "Restart"}, {"HomeButton", "ControlsHandling", "Home"}}},
      {DialogueType::TimeRewardedVideo, {{"TimeVideoButton", "ControlsHandling", "TimeVideo"}, {"TimeVideoCancelButton", "ControlsHandling", "TimeVideoCancel"}}},
      {DialogueType::HealthRewardedVideo, {{"HealthVideoButton", "ControlsHandling", "HealthVideo"}, {"HealthVideoCancelButton", "ControlsHandling", "HealthVideoCancel"}}},
      {DialogueType::OutofFuel, {{"FuelVideoButton", "RefillFuel", "FuelVideo"}, {"FuelCashButton", "RefillFuel", "FuelCash"}, {"FuelCrossButton", "RefillFuel", "FuelCross"}}},
      {DialogueType::NotEnoughCash, {{"FreeCashVideoButton", "ControlsHandling", "FreeCashVideo"}, {"NotEnoughCashButton", "ControlsHandling", "NotEnoughCash"}}},
      {DialogueType::ModeVideoDialogue, {{"ModeVideoButton", "ControlsHandling", "ModeVideo"}, {"ModeCrossButton", "ControlsHandling", "ModeCross"}}},
      {DialogueType::ParkingDialogue, {{"trueButton", "AutoParking", "true"}, {"falseButton", "AutoParking", "false"}}},
      {DialogueType::DoubleRewardPanel, {{"DoubleRewardButton", "ControlsHandling", "DoubleReward"}, {"DoubleRewardCloseButton", "ControlsHandling", "DoubleRewardClose"}}},
      {DialogueType::JobSelection, {{"CrossJobButton", "ControlsHandling", "CrossJob"}}},
      {DialogueType::QuitJob, {{"DetachButton", "ControlsHandling", "Detach"}, {"DetachCancelButton", "ControlsHandling", "DetachCancel"}}},
      {DialogueType::SetTarget, {{"SetTargetButton", "SetTarget", ""}, {"CancelSetTargetButton", "ControlsHandling", "CancelSetTarget"}}},
      {DialogueType::RemoveTarget, {{"RemoveTargetButton", "RemoveTarget", ""}, {"CancelRemoveTargetButton", "ControlsHandling", "CancelRemoveTarget"}}},
      {DialogueType::LevelFail, {{"RestartButton", "ControlsHandling", "Restart"}, {"HomeButton", "ControlsHandling", "Home"}}},
      {DialogueType::GameOver, {{"RestartButton", "ControlsHandling", "Restart"}, {"HomeButton", "ControlsHandling", "Home"}, {"ModeSelectionButton", "ControlsHandling", "ModeSelection"}}},
      {DialogueType::GameComplete, {{"HomeButton", "ControlsHandling", "Home"}, {"ModeSelectionButton", "ControlsHandling", "ModeSelection"}}},
      {DialogueType::ModeSelectionUnlock, {{"ModeSelectionButton", "ControlsHandling", "ModeSelection"}, {"HomeButton", "ControlsHandling", "Home"}}},
      {DialogueType::DeliveryTaskOption, {{"StartGameButton", "StartGame", ""}}},
      {DialogueType::EngineStart, {{"EngnieStartButton", "EngnieStart", ""}}},
      {DialogueType::RateUs, {{"RateButton", "ControlsHandling", "Rate"}}},
      {DialogueType::Objective, {{"OkButton", "CloseDialogue", "Objective"}}},
      {DialogueType::QuitPreviousJob, {{"OkButton", "CloseDialogue", "QuitPreviousJob"}}},
  };
  // The lookup must not insert, and a type without an entry gets the empty list, so its card
  // simply ends up with no bottom row.
  auto it = table.find(t);
  return it == table.end() ? none : it->second;
}

// Turns the content's "CardButtonRow" look into row geometry: its position gives the height on the
// card, its size the row's thickness and greatest width. ResultCard and BuildDialogueCards both
// use it, so completion buttons follow the same layout as the others.
ui::RowStyle Row(const UiBuild& b) {
  const ui::Look& l = b.looks.Widget("CardButtonRow");
  ui::RowStyle s;
  s.y = l.position.y;
  s.height = l.size.y;
  s.max_width = l.size.x;
  return s;
}

// Creates the buttons in list order but does not place them; the caller passes the result to
// button_row, which needs that order to lay them out.
std::vector<GameObject*> Buttons(const UiBuild& b, GameObject* parent, DialogueType t, const std::vector<Command>& cmds) {
  (void)t;
  std::vector<GameObject*> row;
  for (const Command& c : cmds) row.push_back(b.CommandButton(parent, c.id, &b.ui, c.op, c.arg));
  return row;
}

// The panel becomes a full-screen backdrop; returns the card on it.
GameObject* Card(const UiBuild& b, GameObject* panel, const content::UiCard& card) {
  // Only a modal card gets the backdrop and the tap-swallowing button. Any other card gets a plain
  // full-screen layer with no button on it.
  if (card.modal) {
    ui::apply_look(*panel, b.looks.Widget("DialogueBackdrop"));
    panel->add<ui::Button>();  // no calls: only keeps taps off the HUD below
  } else {
    ui::apply_look(*panel, b.looks.Widget("FullScreenLayer"));
  }
  // A width above zero in the content means a sized card, and then its height is taken from there
  // too. Width 0 means full screen: the look keeps its own size, there is no accent strip, and
  // title and body keep their own widths.
  ui::Look look = b.looks.Widget(card.size.x > 0 ? "Card" : "FullScreenCard");
  if (card.size.x > 0) look.size = card.size;
  GameObject* c = ui::make_widget(b.w, panel, "Card", look);
  if (card.size.x > 0) {
    ui::Look accent = b.looks.Widget("CardAccent");
    accent.size.x = card.size.x;
    ui::make_widget(b.w, c, "Accent", accent);
  }
  ui::Look title = b.looks.Widget("CardTitle");
  title.label = card.title;
  // Leaves a margin of 20 a side if the title is centred, and the body below gets twice that: a
  // card 640 wide has a title of 600 and a body of 560.
  if (card.size.x > 0) title.size.x = card.size.x - 40;
  ui::make_widget(b.w, c, "Title", title);
  if (!card.body.empty()) {
    ui::Look body = b.looks.Widget("CardBody");
    body.label = card.body;
    if (card.size.x > 0) body.size.x = card.size.x - 80;
    ui::make_widget(b.w, c, "Body", body);
  }
  return c;
}

// One line of a result table at height `y`: caption left, counter right.
eng::Ref<CashIncrement> Counter(const UiBuild& b, GameObject* card, const std::string& id, bool total, float y) {
  // `id` names everything on the line: "Penalties" reads the text "ResultPenalties" and makes the
  // objects "PenaltiesCaption" and "Penalties".
  ui::Look caption = b.looks.Widget(total ? "ResultTotalCaption" : "ResultCaption");
  caption.position.y = y;
  caption.label = b.looks.Text("Result" + id);
  ui::make_widget(b.w, card, id + "Caption", caption);
  ui::Look figure = b.looks.Widget(total ? "ResultTotal" : "ResultFigure");
  figure.position.y = y;
  figure.label = "0";
  GameObject* o = ui::make_widget(b.w, card, id, figure);
  if (total) o->get<ui::Text>()->set_enabled(false);  // drawn once it starts counting, not as 0 under the rows
  auto* c = o->add<CashIncrement>();
  // Starts disabled so that nothing counts while the scene is being built; the returned reference
  // ends up in points_ui, where the counter can be reached and switched on.
  c->set_enabled(false);
  return c;
}

// Builds the five counters shared by the three result cards, then the parts only a completed or
// failed level has. `timer` may be null; the time-taken text is then made but not connected to
// anything.
void ResultCard(const UiBuild& b, DialogueType t, GameObject* card, float card_width, TimeSystem* timer) {
  UIManager& u = b.ui;
  PointsUI p;
  float y = b.looks.Widget("ResultCaption").position.y;
  const float step = 48.0f;
  // Each call places one line and moves `y` down for the next, so the order of the calls below is
  // the order on the card. The total sits 8 lower than its step: from a start of 100 the rows lie
  // at 100, 52, 4 and -44, and the total at -100.
  auto row = [&](const char* id, bool total) {
    auto c = Counter(b, card, id, total, total ? y - 8.0f : y);
    y -= step;
    return c;
  };
  p.level_reward = row("LevelReward", false);
  p.parking_bonus = row("ParkingBonus", false);
  p.incentives = row("Incentives", false);
  p.penalties = row("Penalties", false);
  p.total = row("Total", true);
  // 0 the completion panel, 1 level failed, 2 game over, whatever order the panels come in.
  std::size_t index = t == DialogueType::LevelComplete ? 0 : t == DialogueType::LevelFail ? 1 : 2;
  // Grows the list but never shrinks it, so slots already filled by another result card survive.
  if (u.points_ui.size() < 3) u.points_ui.resize(3);
  u.points_ui[index] = p;

  if (t == DialogueType::LevelComplete) {
    GameObject* time_taken = b.Widget(card, "TimeTaken");
    if (timer) timer->level_complete_time = time_taken->get<ui::Text>();
    GameObject* career = b.Widget(card, "CareerStatus", "CompletionStatus");
    career->get<ui::Text>()->text = b.looks.Text("CareerStatus");
    career->set_active(false);
    GameObject* mode = b.Widget(card, "ModeStatus", "CompletionStatus");
    mode->get<ui::Text>()->text = b.looks.Text("ModeStatus");
    mode->set_active(false);
    // Slot 0 is the career line and slot 1 the mode line. Both were hidden above, so neither shows
    // until it is activated.
    u.completion_status = {career, mode};
    GameObject* btns = b.Widget(card, "Buttons", "CompletionButtons");
    btns->get<ui::RectTransform>()->size.x = card_width;
    // The buttons are children of this holder, so activating it brings up all three at once;
    // buttons placed straight on the card would have to be shown one by one.
    btns->set_active(false);
    u.level_Complete_btns = btns;
    std::vector<GameObject*> row_btns;
    for (const Command& c : {Command{"NextButton", "ControlsHandling", "Next"}, Command{"RestartButton", "ControlsHandling", "Restart"},
                             Command{"HomeButton", "ControlsHandling", "Home"}})
      row_btns.push_back(b.CommandButton(btns, c.id, &u, c.op, c.arg));
    ui::button_row(row_btns, card_width, Row(b));
  }
  if (t == DialogueType::LevelFail) {
    GameObject* usual = b.Widget(card, "FailText", "FailStatus");
    usual->get<ui::Text>()->text = b.looks.Text("FailText");
    GameObject* damage = b.Widget(card, "DamageText", "FailStatus");
    damage->get<ui::Text>()->text.clear();
    damage->set_active(false);
    // Slot 0 is the usual failure text, visible from the start; slot 1 is the damage text, which
    // begins empty and hidden.
    u.level_fail_status = {usual, damage};
  }
}

void PauseCard(const UiBuild& b, GameObject* card) {
  UIManager& u = b.ui;
  eng::Ref<UIManager> ref(&u);
  for (auto [id, caption] : {std::pair{"MusicSlider", "MusicCaption"}, std::pair{"SoundSlider", "SoundCaption"}}) {
    b.Widget(card, std::string(id) + "Caption", caption);
    auto* slider = b.Widget(card, id)->add<ui::Slider>();
    // The std::string makes this compare the text; comparing the two char pointers directly would
    // compare addresses.
    bool music = std::string(id) == "MusicSlider";
    (music ? u.music_slider : u.sound_slider) = slider;
    // The callback holds a checked reference instead of a raw pointer, so moving a slider after
    // the UIManager is gone does nothing. The slider's new value is not passed on: the manager's
    // methods are called without it.
    slider->on_value_changed.push_back([ref, music](float) {
      if (auto* m = ref.get()) music ? m->MusicVolume() : m->SoundVolume();
    });
  }
  // Runs after the callbacks are attached, so the stored volumes are set without notifying;
  // otherwise filling in the sliders would call the volume methods. Without a SoundManager the
  // sliders keep their initial values.
  if (auto* sound = SoundManager::instance.get()) {
    u.music_slider->set_value_without_notify(sound->Music());
    u.sound_slider->set_value_without_notify(sound->Sound());
  }
  // A driving tip, another each time the card opens.
  auto* tips = b.Widget(card, "Tip", "PauseTip")->add<RandomInstructions>();
  tips->instruction_text = tips->object().get<ui::Text>();
  // Searching backwards from position 0 tests for a prefix: "PauseTip3" is taken, "OldPauseTip" is
  // not. Adding a tip therefore takes only a new text in the content.
  for (const auto& [id, text] : b.looks.texts)
    if (id.rfind("PauseTip", 0) == 0) tips->instructions.push_back(text);
  // While free roaming is still locked, a career run offers it for a video.
  DataStorage* store = DataStorage::instance.get();
  // A missing store counts as locked, so the offer is still made. This is decided once, when the
  // card is built. Widgets meant for every pause card must go above this return.
  if (run::IsModeRun() || (store && store->FreeRoaming() == 1)) return;
  b.CommandButton(card, "FreeRoamingOfferButton", &u, "ModeVideoOffer", "");
}

// Hands the bar and the price text to the UIManager; neither the fuel level nor the price is set
// here.
void FuelCard(const UiBuild& b, GameObject* card) {
  b.Widget(card, "FuelTrack");
  b.ui.fuel_bar = b.Widget(card, "OutOfFuelBar")->get<ui::Image>();
  b.ui.fuel_bar->filled = true;
  b.Widget(card, "PriceCaption");
  b.ui.fuel_cash_price = b.Widget(card, "Price")->get<ui::Text>();
}

void DoubleRewardCard(const UiBuild& b, GameObject* card) {
  b.Widget(card, "CountdownTrack");
  auto* circle = b.Widget(card, "DoubleRewardCircle")->get<ui::Image>();
  circle->filled = true;
  circle->fill_method = 2;
  b.ui.double_reward_circle = circle;
  b.ui.double_reward_timer = b.Widget(card, "DoubleRewardTimer")->get<ui::Text>();
}

// The job under the card's text: the cargo's picture beside who it is for, the pay and the time allowed.
void DeliveryCard(const UiBuild& b, GameObject* card) {
  // The picture and the three texts that change with the job are kept in the UIManager; the two
  // captions are not, as they need no later access.
  UIManager& u = b.ui;
  u.delivery_cargo = b.Widget(card, "Cargo", "DeliveryCargo")->get<ui::Image>();
  u.delivery_company = b.Widget(card, "Company", "DeliveryCompany")->get<ui::Text>();
  b.Widget(card, "RewardCaption", "DeliveryRewardCaption");
  u.delivery_reward = b.Widget(card, "Reward", "DeliveryReward")->get<ui::Text>();
  b.Widget(card, "TimeCaption", "DeliveryTimeCaption");
  u.delivery_time = b.Widget(card, "Time", "DeliveryTime")->get<ui::Text>();
}

void JobCard(const UiBuild& b, GameObject* card) {
  for (int i = 0; i < 3; ++i) {
    GameObject* option = b.Widget(card, "JobOption" + std::to_string(i), "JobOption");
    // Centres the middle option: the three lie at -360, 0 and 360.
    option->get<ui::RectTransform>()->anchored_position.x = static_cast<float>(i - 1) * 360.0f;
    auto* button = option->add<ui::Button>();
    // The argument is the option's number as text, "0" to "2". It matches the option's place in
    // job_options_ui as long as that list was empty before this card was built.
    button->on_click.push_back({eng::Ref<eng::Component>(&b.ui), "JobSelect", std::to_string(i), {}});
    // Its frame lights up under the finger.
    auto* glow = b.Widget(option, "Frame", "JobOptionFrame")->add<HighLightUI>();
    button->on_press.push_back({eng::Ref<eng::Component>(glow), "HighlightOn", "", {}});
    button->on_release.push_back({eng::Ref<eng::Component>(glow), "HighlightOff", "", {}});
    b.ui.job_options_ui.push_back({option, b.Widget(option, "Title", "JobOptionTitle")->get<ui::Text>(),
                                   b.Widget(option, "Cargo", "JobOptionCargo")->get<ui::Image>()});
    // Hidden until a job fills it, so an option without one does not show as an empty frame.
    option->set_active(false);
  }
}

constexpr int kResultInterstitial = 1;  // the results of a run come with an interstitial

}  // namespace

// Dresses the panels already listed in the UIManager's `dialogues`, so that list must be filled
// first. Each panel gets its card, then the widgets of its kind, whose references are stored in
// the UIManager, and last its button row. Call it once per scene: a second call would add a second
// card to each panel.
void BuildDialogueCards(const UiBuild& b, TimeSystem* timer) {
  for (auto& d : b.ui.dialogues) {
    if (d.dialogue_name == DialogueType::GamePlayUI) continue;
    GameObject* panel = d.dialogue.get();
    // An entry without a panel is skipped, and the UIManager fields its card would have filled
    // stay unset.
    if (!panel) continue;
    const content::UiCard& look = b.looks.Card(to_string(d.dialogue_name));
    GameObject* card = Card(b, panel, look);
    // A full-screen card has width 0 in the content, which would leave the button row no room, so
    // a fixed width stands in for it.
    float width = look.size.x > 0 ? look.size.x : 1240.0f;
    switch (d.dialogue_name) {
      case DialogueType::Pause: PauseCard(b, card); break;
      case DialogueType::OutofFuel: FuelCard(b, card); break;
      case DialogueType::LevelComplete:
      case DialogueType::LevelFail:
      case DialogueType::GameOver:
        ResultCard(b, d.dialogue_name, card, width, timer);
        panel->add<ShowAds>()->index = kResultInterstitial;
        break;
      case DialogueType::DoubleRewardPanel: DoubleRewardCard(b, card); break;
      case DialogueType::JobSelection: JobCard(b, card); break;
      case DialogueType::DeliveryTaskOption: DeliveryCard(b, card); break;
      // The remaining types need nothing beyond title, body and buttons.
      default: break;
    }
    // For LevelComplete this row is empty, since ResultCard has already placed that card's
    // buttons.
    ui::button_row(Buttons(b, card, d.dialogue_name, Commands(d.dialogue_name)), width, Row(b));
  }
}

}  // namespace scenes
