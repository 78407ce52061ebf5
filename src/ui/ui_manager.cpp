/*
 * Opens and closes the gameplay scene's panels and notices, and runs the result cards from their
 * figures to the double-reward offer. Dialogue is the centre: besides the panel itself it sets the
 * canvas order, the timer, the mini-map and the sound mutes, so a panel switched on directly would
 * miss all of these. A result passes from CountUp to the total's counter; the offer, once begun by
 * ActiveDoubleReward, ends in CancelDoubleReward and FreeModePopUp. game_complete_step_ ties the
 * two ends together, holding the last level's notice back until its pay-out has been seen. The
 * small components at the end dim, clear and fade single widgets.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "gameplay/fuel_handling.h"
#include "core/run.h"
#include "platform/services/ads.h"
#include "settings/sound_manager.h"
#include "gameplay/time_system.h"
#include "ui/cash_increment.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
}  // namespace

void UIManager::SetTimer(bool running) {
  if (auto* h = hub())
    if (auto* t = h->time_system.get()) t->TimeResume(running);
}

// Open panels are not counted: canvas order and timer follow the latest call. When one panel
// replaces another, close the old one first and open the new one last.
void UIManager::Dialogue(DialogueType type, bool value) {
  // The first request, at step 0, is turned into the completion panel. FreeModePopUp moves the
  // step to 2 before asking again, so that second request passes this test and reaches the real
  // panel.
  if (type == DialogueType::GameComplete && value && game_complete_step_ == 0) {
    // The last level's pay-out counts up on the completion panel like any
    // other; the notice follows once the panel leads on (FreeModePopUp).
    game_complete_step_ = 1;
    Dialogue(DialogueType::LevelComplete, true);
    // This has to follow the nested call, which has just switched the same object on for a career
    // run.
    if (!completion_status.empty()) set_shown(completion_status[0], false);  // nothing left to unlock
    return;
  }
  world().trace().write("dialogue", std::string("\"name\":\"") + to_string(type) + "\",\"shown\":" + (value ? "true" : "false"));
  if (type == DialogueType::LevelComplete && value) {
    std::size_t i = run::IsModeRun() ? 1 : 0;
    if (i < completion_status.size()) set_shown(completion_status[i], true);
  }
  // Without any panels the trace and the completion status above still take effect, but canvas,
  // timer and sound are left alone.
  if (dialogues.empty()) return;

  auto* canvas = gameplay_canvas.get();
  if (type == DialogueType::OutofFuel) DialogueFuelSatatus();
  if (type == DialogueType::Pause && value)
    if (auto* sound = SoundManager::instance.get()) {
      // The sliders show the stored volumes, set wherever they were set last.
      if (auto* m = music_slider.get()) m->set_value_without_notify(sound->Music());
      if (auto* s = sound_slider.get()) s->set_value_without_notify(sound->Sound());
    }
  if (type == DialogueType::GamePlayUI && value) {
    // The HUD sits at the low order, 1, while other panels raise the canvas to 5. Its mini-map
    // comes up only if the stored setting allows it.
    if (canvas) canvas->sorting_order = 1;
    DataStorage* store = DataStorage::instance.get();
    MapState(store && store->MiniMap());
    SetTimer(true);
  } else if (type == DialogueType::GamePlayUI) {
    MapState(false);
    SetTimer(false);
  } else if (value) {
    if (canvas) canvas->sorting_order = 5;
    SetTimer(false);
  } else if (type != DialogueType::NotEnoughCash && type != DialogueType::DoubleRewardPanel) {
    // The two types left out keep order 5 and the stopped timer when they close, for the sake of
    // the panel that stays open beneath them.
    if (canvas) canvas->sorting_order = 1;
    SetTimer(true);
  }

  for (const auto& entry : dialogues) {
    // Only the first entry of a type is used, here as in DialoguePanel and IsDialogueShown; a
    // second one would never be shown.
    if (entry.dialogue_name != type) continue;
    // The dialogue opened last is drawn over any other still open.
    if (auto* o = entry.dialogue.get(); o && value && type != DialogueType::GamePlayUI) o->set_as_last_sibling();
    set_shown(entry.dialogue, value);
    DialogueSound(entry, value);
    break;
  }
}

// Applies the first state that matches opening or closing. Without a match the mutes stay as they
// are, so a panel that mutes on opening needs a dialogue_invisible entry to undo it.
void UIManager::DialogueSound(const Dialogues& dialogue, bool value) {
  State wanted = value ? State::dialogue_visible : State::dialogue_invisible;
  for (const auto& s : dialogue.music_sound_states) {
    if (s.state != wanted) continue;
    if (auto* sound = SoundManager::instance.get()) {
      sound->MuteMusic(s.music_mute);
      sound->MuteSound(s.sound_mute);
    }
    return;
  }
}

eng::GameObject* UIManager::DialoguePanel(DialogueType type) const {
  for (const auto& entry : dialogues)
    if (entry.dialogue_name == type) return entry.dialogue.get();
  return nullptr;
}

bool UIManager::IsDialogueShown(DialogueType type) const {
  for (const auto& entry : dialogues)
    if (entry.dialogue_name == type) return entry.dialogue && entry.dialogue->active_self();
  return false;
}

void UIManager::Prompt(PromotType type, bool value) {
  world().trace().write("prompt", std::string("\"name\":\"") + to_string(type) + "\",\"shown\":" + (value ? "true" : "false"));
  for (const auto& p : prompts) {
    if (p.prompt_type != type) continue;
    // The routine calls back with false, which starts no further wait, so a notice does not keep
    // timing itself.
    if (value && p.active_time > 0.0f) start_routine(WaitForDelay(p.active_time, type, false));
    set_shown(p.ui_element, value);
    return;
  }
}

eng::Routine UIManager::WaitForDelay(float delay, PromotType type, bool value) {
  co_await eng::wait_seconds(delay);
  Prompt(type, value);
}

void UIManager::MapState(bool value) {
  set_shown(map, value);
  // The package's map draws only while enabled; it is the hub's `map`.
  if (auto* h = hub())
    if (auto* minimap = h->map.get()) minimap->set_enabled(value);
}

void UIManager::DialogueFuelSatatus() {
  FuelHandling* fuel = hub() ? hub()->fuel_handling.get() : nullptr;
  // With no fuel component the card keeps the price and bar it last showed.
  if (!fuel) return;
  if (auto* t = fuel_cash_price.get()) t->text = std::to_string(fuel->CashFuelPrice());
  if (auto* b = fuel_bar.get()) b->set_fill(fuel->CurrentFuelStatus());
}

void UIManager::TimeUIRemove() {
  for (auto& o : time_ui) set_shown(o, false);
}

// ---- result panels ----

void UIManager::EarnedCash(int index, int level_reward, int parking_bonus, int incentives, int penalties, int total) {
  start_routine(CountUp(index, level_reward, parking_bonus, incentives, penalties, total));
}

void UIManager::GameOverEarnedCash(int index, int incentives, int penalties, int total) {
  // The level reward and parking bonus are passed as 0, so this card shares CountUp with a won
  // level.
  start_routine(CountUp(index, 0, 0, incentives, penalties, total));
}

// The figures start after 1.0 s and the total 0.8 s later, at 1.8 s. The total is the caller's
// number and is not added up here.
eng::Routine UIManager::CountUp(int index, int level_reward, int parking_bonus, int incentives, int penalties,
                                int total) {
  co_await eng::wait_seconds(kResultFiguresDelay);
  if (index < 0 || index >= static_cast<int>(points_ui.size())) co_return;
  auto start = [](const eng::Ref<CashIncrement>& c, int v) {
    if (auto* p = c.get()) {
      // The value goes in before the counter is enabled, so it is already there when counting
      // begins.
      p->value = v;
      p->set_enabled(true);
    }
  };
  {
    PointsUI& panel = points_ui[static_cast<std::size_t>(index)];
    start(panel.level_reward, level_reward);
    start(panel.parking_bonus, parking_bonus);
    start(panel.incentives, incentives);
    start(panel.penalties, penalties);
  }
  co_await eng::wait_seconds(kResultTotalDelay);
  // The list may change during the wait, so the index is checked again and the panel fetched anew;
  // a reference held across the wait could point at freed memory.
  if (index >= static_cast<int>(points_ui.size())) co_return;
  PointsUI& panel = points_ui[static_cast<std::size_t>(index)];
  if (auto* t = panel.total.get()) t->value = total;
  // The double-reward offer always hangs on the completion panel's total.
  if (!points_ui.empty())
    if (auto* t0 = points_ui[0].total.get()) t0->next_task = true;
  if (auto* t = panel.total.get()) t->set_enabled(true);
}

// Resets what the counters display, not the values they hold; CountUp supplies those later.
void UIManager::ResetPointText(int index) {
  if (index < 0 || index >= static_cast<int>(points_ui.size())) return;
  PointsUI& panel = points_ui[static_cast<std::size_t>(index)];
  static const std::string zero = "0";
  for (auto* c : {&panel.level_reward, &panel.parking_bonus, &panel.incentives, &panel.penalties, &panel.total})
    if (auto* p = c->get())
      if (auto* t = p->object().get<eng::ui::Text>()) t->text = zero;
  // The total is not drawn again until it starts counting, so it never reads 0 under figures that add up.
  if (auto* p = panel.total.get())
    if (auto* t = p->object().get<eng::ui::Text>()) t->set_enabled(false);
}

void UIManager::ActiveDoubleReward() {
  // With no video ready the offer is skipped, yet CancelDoubleReward still runs, since it is what
  // brings the card's buttons up.
  if (!world().service<eng::AdsService>().rewarded_available(5)) {
    CancelDoubleReward();
    return;
  }
  Dialogue(DialogueType::DoubleRewardPanel, true);
  double_reward_countdown_ = start_routine(DoubleRewardCountdown());
}

// The offer counts down at once, whole seconds left on its ring; it can be closed at any time.
eng::Routine UIManager::DoubleRewardCountdown() {
  // Measuring against a fixed end time keeps the length independent of the frame rate. After 1.5
  // of the 4 seconds, 2.5 are left: the ring is at 0.625 and the text, rounded up, reads 3.
  const double end = world().time() + kDoubleRewardSeconds;
  for (;;) {
    const double left = std::max(end - world().time(), 0.0);
    if (auto* c = double_reward_circle.get()) c->set_fill(static_cast<float>(left / kDoubleRewardSeconds));
    if (auto* t = double_reward_timer.get()) t->text = std::to_string(static_cast<int>(std::ceil(left)));
    if (left <= 0.0) {
      // Cleared first, so that CloseDoubleReward cannot try to stop a routine that has already
      // ended.
      double_reward_countdown_ = {};
      CancelDoubleReward();
      co_return;
    }
    co_await eng::next_frame();
  }
}

void UIManager::CloseDoubleReward() {
  // Left running, the countdown would reach zero later and call CancelDoubleReward a second time.
  if (double_reward_countdown_) stop_routine(double_reward_countdown_);
  double_reward_countdown_ = {};
  CancelDoubleReward();
}

void UIManager::CancelDoubleReward() {
  Dialogue(DialogueType::DoubleRewardPanel, false);
  // This call also leads on to the game-complete notice, so each way of ending the offer has to
  // pass through it.
  FreeModePopUp();
  set_shown(level_Complete_btns, true);
}

void UIManager::FreeModePopUp() {
  DataStorage* store = DataStorage::instance.get();
  bool shown_before = store && store->FreeModePopUp();
  world().log().info(std::to_string(run::current_level) + " mode " + (shown_before ? "True" : "False"));
  // Levels count from 0, so 4 is the fifth. The stored flag is set before the panel opens and
  // keeps the notice from coming up again.
  if (run::current_level == 4 && store && !shown_before) {
    store->FreeModePopUp(true);
    Dialogue(DialogueType::ModeSelectionUnlock, true);
  }
  if (game_complete_step_ == 1) {
    // Moving to 2 means a later call here does not repeat the notice.
    game_complete_step_ = 2;
    Dialogue(DialogueType::GameComplete, true);
  }
}

void UIManager::LevelFailStatus() {
  // Both entries are needed, because the usual text is swapped for the cargo-damage one.
  if (level_fail_status.size() < 2) return;
  set_shown(level_fail_status[0], false);
  set_shown(level_fail_status[1], true);
  if (auto* o = level_fail_status[1].get())
    if (auto* t = o->get_in_children<eng::ui::Text>(true))
      if (auto* h = hub()) t->text = h->damage_message;
}

// ---- widgets ----

void HighLightUI::on_first_run() {
  image = object().get<eng::ui::Image>();
  HighlightOff();
}

void HighLightUI::HighlightOn() {
  // Only the alpha changes, so the image keeps its tint.
  if (auto* i = image.get()) i->color.a = alpha_on;
}

void HighLightUI::HighlightOff() {
  if (auto* i = image.get()) i->color.a = alpha_off;
}

eng::OperationTable HighLightUI::describe_operations() {
  return eng::OperationTable().add("HighlightOn", &HighLightUI::HighlightOn).add("HighlightOff", &HighLightUI::HighlightOff);
}

void ImageColor::on_hidden() {
  // Transparent black is also the colour FadeIn starts from.
  const eng::Color clear{0, 0, 0, 0};
  if (text_color) {
    if (auto* t = object().get<eng::ui::Text>()) t->color = clear;
  } else if (auto* i = object().get<eng::ui::Image>()) {
    i->color = clear;
  }
  // Turning off the object's own flag keeps it hidden when its parent is shown again.
  if (disable) object().set_active(false);
}

// Points into the live widget and may be null. Fade asks again on every frame instead of keeping
// the pointer across a wait.
eng::Color* FadeIn::Colour() {
  if (text_color) {
    auto* t = object().get<eng::ui::Text>();
    return t ? &t->color : nullptr;
  }
  auto* i = object().get<eng::ui::Image>();
  return i ? &i->color : nullptr;
}

void FadeIn::on_created() {
  if (eng::Color* c = Colour()) {
    // The built colour must be saved before it is cleared, or every fade would end on nothing.
    to_ = *c;
    *c = {0, 0, 0, 0};  // the first showing fades in as every later one does
  }
}

void FadeIn::on_shown() { start_routine(Fade()); }

eng::Routine FadeIn::Fade() {
  eng::Color* c = Colour();
  if (!c) co_return;
  const eng::Color from = *c;
  for (float t = 0.0f; t < seconds; t += world().delta_time()) {
    // With 0.3 seconds, t = 0.15 gives k = 0.5, halfway between the two colours.
    const float k = seconds > 0.0f ? t / seconds : 1.0f;
    if ((c = Colour()))
      *c = {from.r + (to_.r - from.r) * k, from.g + (to_.g - from.g) * k, from.b + (to_.b - from.b) * k,
            from.a + (to_.a - from.a) * k};
    co_await eng::next_frame();
  }
  // The loop ends before k reaches 1, so the exact colour is set here. A length of 0 skips the
  // loop and lands here at once.
  if ((c = Colour())) *c = to_;
}

void RandomInstructions::on_shown() {
  if (instructions.empty()) return;
  // The upper bound has to be exclusive: three instructions give 0 to 2. The same one may come up
  // twice running.
  int i = world().random().range(0, static_cast<int>(instructions.size()));
  if (auto* t = instruction_text.get()) t->text = instructions[static_cast<std::size_t>(i)];
}
