// The driving HUD's read-outs, the job panel, the engine start with the
// first level's tutorial, the dashboard layout and the map pop-ups.
#include "core/run.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/time_system.h"
#include "gameplay/vehicle_setting.h"
#include "settings/sound_manager.h"
#include "ui/ui_manager.h"

#include "navigation/shortest_path_handling.h"

namespace {

GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
eng::ui::RectTransform* rect_of(const eng::ObjectRef& o) {
  auto* p = o.get();
  return p ? p->get<eng::ui::RectTransform>() : nullptr;
}

}  // namespace

// ---- read-outs ----

void UIManager::Destination(int value) {
  // The text is written on each call, even while its panel is hidden, so the panel shows a current
  // distance when it comes up.
  auto* t = destination_distance.get();
  if (!t) return;
  t->text = std::to_string(value) + "m";
  // The read-out comes up with its first distance (a free-roaming run keeps it off).
  auto* panel = t->object().parent();
  // JobAndDestinationDisable turns this text on when it hides the panel. While it is on, a later
  // distance still changes the text but cannot bring the panel back.
  auto* free = free_roaming_text.get();
  if (panel && !panel->active_self() && !(free && free->active_self())) panel->set_active(true);
}

void UIManager::SpeedLimitTextUpdate(int value) {
  if (auto* t = speed_limit_text.get()) t->text = std::to_string(value);
}

void UIManager::SpeedoMeter() {
  if (auto* m = speedo_meter.get()) m->set_active(!m->active_self());
}

void UIManager::FuelBar(float value) {
  if (auto* b = gp_fuel_bar.get()) b->set_fill(value);
}

// Any value above zero only moves the bar: 0.25 leaves a quarter of it filled. At zero or below
// the health video offer opens and the truck is stopped, even when the bar itself is missing.
void UIManager::DamageBarHandling(float value) {
  if (auto* b = damage_bar.get()) b->set_fill(value);
  if (value > 0.0f) return;
  Dialogue(DialogueType::HealthRewardedVideo, true);
  StopTruck();
}

// Takes the gauge by its position in prompts, so the second entry has to stay the attach gauge.
// The distance goes to the first text found under it, and the same fill goes to the images on its
// first two children.
void UIManager::AttachTrailer(float percent, int digit) {
  if (prompts.size() < 2) return;
  auto* gauge = prompts[1].ui_element.get();
  if (!gauge) return;
  if (auto* t = gauge->get_in_children<eng::ui::Text>(true)) t->text = std::to_string(digit) + "m";
  for (int i = 0; i < 2 && i < gauge->child_count(); ++i)
    if (auto* img = gauge->child(i)->get<eng::ui::Image>()) img->set_fill(percent);
}

// The advice's numeric value is the index into coupling_advice_text, so that list must keep the
// enum's order. An advice without an entry leaves the old message standing, while the plate still
// changes colour.
void UIManager::AttachTrailerAdvice(CouplingAdvice advice) {
  for (const auto& p : prompts) {
    if (p.prompt_type != PromotType::AttachTrailer) continue;
    eng::GameObject* gauge = p.ui_element.get();
    if (!gauge) return;
    const auto i = static_cast<std::size_t>(advice);
    if (eng::GameObject* message = gauge->find_child("Message"))
      if (auto* t = message->get<eng::ui::Text>(); t && i < coupling_advice_text.size()) t->text = coupling_advice_text[i];
    if (auto* plate = gauge->get<eng::ui::Image>())
      plate->color = advice == CouplingAdvice::None ? attach_plate_color : attach_advice_color;
    return;
  }
}

void UIManager::DetachButton(bool value) { set_shown(detach_btn, value); }

void UIManager::MapTargetUpdate(int index, PromotType promot_type, bool value) {
  DataStorage* store = DataStorage::instance.get();
  // With the mini-map off nothing below runs, so the prompt is neither shown nor hidden, whatever
  // the value.
  if (!store || !store->MiniMap()) return;
  if (auto* img = target_image.get()) {
    // An index outside the list keeps the picture already there and logs a warning; the prompt is
    // still updated.
    if (index >= 0 && index < static_cast<int>(map_target_sprite.size())) {
      img->sprite = map_target_sprite[static_cast<std::size_t>(index)];
      img->set_native_size();
    } else {
      world().log().warning("MapTargetUpdate: no map-target picture " + std::to_string(index));
    }
  }
  Prompt(promot_type, value);
}

// ---- job panel ----

void UIManager::JobTitle(const std::string& value) {
  if (auto* t = job_title.get()) t->text = value;
}

// Hides the parent of each text rather than the text, so whatever else sits on those panels goes
// with it.
void UIManager::JobAndDestinationDisable() {
  for (auto* t : {job_title.get(), destination_distance.get()})
    if (t && t->object().parent()) t->object().parent()->set_active(false);
  set_shown(free_roaming_text, true);
}

// Fills and shows one row only. Rows left from a longer list stay up until JobOptionsShown hides
// them.
void UIManager::JobOptions(int index, const std::string& company_name, const std::string& job_sprite) {
  if (index < 0 || index >= static_cast<int>(job_options_ui.size())) {
    world().log().warning("JobOptions: no job option " + std::to_string(index));
    return;
  }
  JobSelectionInfo& option = job_options_ui[static_cast<std::size_t>(index)];
  set_shown(option.parent, true);
  if (auto* t = option.title.get()) t->text = company_name;
  if (auto* img = option.img_position.get()) {
    img->sprite = job_sprite;
    img->set_enabled(!job_sprite.empty());  // no picture rather than a blank square
  }
}

void UIManager::JobOptionsShown(int count) {
  // With three rows and a count of 2, rows 0 and 1 are shown and row 2 is hidden. A count of 0
  // hides them all, and one above the list's size shows every row.
  for (std::size_t i = 0; i < job_options_ui.size(); ++i) set_shown(job_options_ui[i].parent, static_cast<int>(i) < count);
}

void UIManager::JobSelect(int index) {
  if (auto* h = hub())
    if (auto* spot = h->free_mode_trailer.get()) spot->JobActive(index);
  // The panel closes even when there is no trailer spot to take the choice.
  Dialogue(DialogueType::JobSelection, false);
}

// ---- start of a run ----

void UIManager::StartGame() {
  // The card is closed before the next panel opens because closing a dialogue restarts the timer
  // and opening one stops it. The other way round, time would run behind the engine-start panel.
  Dialogue(DialogueType::DeliveryTaskOption, false);
  Dialogue(DialogueType::EngineStart, true);
}

// Fills the card before showing it, so it never appears with the previous job's lines. StartGame
// makes the opposite swap, from this card to the engine-start panel.
void UIManager::DeliveryTask(const std::string& company, const std::string& cargo_icon, int reward, float seconds) {
  if (auto* t = delivery_company.get()) t->text = company;
  if (auto* img = delivery_cargo.get()) {
    img->sprite = cargo_icon;
    img->set_enabled(!cargo_icon.empty());
  }
  if (auto* t = delivery_reward.get()) t->text = "$ " + std::to_string(reward);
  if (auto* t = delivery_time.get()) t->text = TimeSystem::Format(seconds);
  Dialogue(DialogueType::EngineStart, false);
  Dialogue(DialogueType::DeliveryTaskOption, true);
}

void UIManager::EngnieStart() {
  // Started by name (a script's tap, the autopilot) the card may still be up.
  if (IsDialogueShown(DialogueType::DeliveryTaskOption)) Dialogue(DialogueType::DeliveryTaskOption, false);
  Dialogue(DialogueType::EngineStart, false);
  GamePlayInfo* h = hub();
  VehicleSetting* truck = h ? h->vehicle_setting.get() : nullptr;
  if (truck && !run::IsModeRun()) truck->MapTargetActive();
  if (auto* s = SoundManager::instance.get()) s->EngineStartUpSound();
  if (truck) truck->EnableExhaustParticles();
  // This path never reaches EngineStartDelay. TutorialGearDone swaps the gear card for the race
  // card, and TutorialResume then opens the HUD.
  if (run::current_level == 0) {
    // The first level teaches the gear before the HUD comes up.
    set_shown(tutorial_ui_gear, true);
    return;
  }
  start_routine(EngineStartDelay());
}

eng::Routine UIManager::EngineStartDelay() {
  // The map is tested after the wait, not before, so one opened during that second is noticed.
  co_await eng::wait_seconds(1.0f);
  // A map opened meanwhile keeps the truck held (and its screen clear of the prompt); closing it brings the HUD back.
  if (!IsDialogueShown(DialogueType::FullScreenMapUI)) {
    Dialogue(DialogueType::GamePlayUI, true);
    ReleaseTruck();
    // Picture 0 goes with an ordinary start; TutorialResume asks for picture 1 instead.
    if (!run::IsModeRun()) MapTargetUpdate(0, PromotType::MapTarget, true);
  }
}

void UIManager::TutorialResume() {
  set_shown(tutorial_ui_race, false);
  Dialogue(DialogueType::GamePlayUI, true);
  if (!run::IsModeRun()) MapTargetUpdate(1, PromotType::MapTarget, true);
}

void UIManager::TutorialGearDone() {
  set_shown(tutorial_ui_gear, false);
  set_shown(tutorial_ui_race, true);
}

void UIManager::RaceTutorialLayerRemove() {
  // Only the image is switched off. The object stays active, so its children remain until
  // TutorialResume hides the whole card.
  if (auto* o = tutorial_ui_race.get())
    if (auto* img = o->get<eng::ui::Image>()) img->set_enabled(false);
}

void UIManager::HideTutorialHint() {
  if (auto* o = tutorial_race_hint.get()) o->set_active(false);
}

// ---- dashboard layout ----

void UIManager::SetRectTransform(eng::ui::RectTransform* rect, int y) {
  if (!rect) return;
  // Equal minimum and maximum anchors pin the widget to one point: the middle of the bottom edge
  // for y = 0, of the top edge for y = 1. The matching pivot keeps it inside that edge.
  eng::Vec2 v{0.5f, static_cast<float>(y)};
  rect->anchor_min = v;
  rect->anchor_max = v;
  rect->pivot = v;
}

void UIManager::DashboardView(bool value) {
  // view_update holds the layout now in place and starts as false, so the scene must be built in
  // the outside view: a first call with false changes nothing.
  if (value == view_update) return;
  auto* info = rect_of(vehicle_info_panel);
  auto* gauge = rect_of(attach_trailer);
  SetRectTransform(info, value ? 1 : 0);
  SetRectTransform(gauge, value ? 0 : 1);
  // Positions are offsets from the anchors, so they are set after them.
  if (info) info->anchored_position = value ? eng::Vec2{0.0f, 2.0f} : eng::Vec2{-1.0f, 0.0f};
  if (gauge) gauge->anchored_position = {0.0f, 0.0f};
  // The scene's own places for the cab view (the panel's among them) go over the defaults above.
  for (const CabPlacement& p : cab_placements)
    if (eng::GameObject* o = p.widget.get()) eng::ui::place(*o, value ? p.cab : p.outside);
  view_update = value;
}

// ---- full-screen map pop-ups ----

void UIManager::SetTarget() {
  // The question closes first, whatever follows, so a missing destination still leaves the map
  // usable.
  Dialogue(DialogueType::SetTarget, false);
  GamePlayInfo* h = hub();
  eng::GameObject* dest = h ? h->destination_update.get() : nullptr;
  if (!h || !dest) return;
  if (h->trailer) {
    // A job under way keeps its route.
    Dialogue(DialogueType::QuitPreviousJob, true);
    return;
  }
  if (auto* route = h->shortest_path.get()) {
    route->target = dest->child_count() > 0 ? dest->child(0) : nullptr;
    route->FullScreenMapPath(true);
  }
  if (dest->child_count() > 2) dest->child(2)->set_active(false);
  // The old marker goes off before the new one comes on. If the same destination is picked again,
  // both are one object and this order leaves its marker showing.
  if (eng::GameObject* prev = h->previous_destination.get(); prev && prev->child_count() > 1)
    prev->child(1)->set_active(false);
  if (dest->child_count() > 1) dest->child(1)->set_active(true);
  h->previous_destination = dest;
}

void UIManager::RemoveTarget() {
  Dialogue(DialogueType::RemoveTarget, false);
  GamePlayInfo* h = hub();
  if (!h) return;
  if (auto* route = h->shortest_path.get()) {
    route->target.reset();
    route->FullScreenMapPath(false);
  }
  if (eng::GameObject* prev = h->previous_destination.get())
    for (int i : {1, 3})
      if (i < prev->child_count()) prev->child(i)->set_active(false);
  // Dropping both references makes UpdateMapTarget do nothing until a new destination is picked,
  // and leaves SetTarget no old marker to clear.
  h->destination_update.reset();
  h->previous_destination.reset();
}

void UIManager::UpdateMapTarget() {
  GamePlayInfo* h = hub();
  eng::GameObject* dest = h ? h->destination_update.get() : nullptr;
  if (!dest) return;
  ShortestPathHandling* route = h->shortest_path.get();
  // SetTarget stores the destination's child 0 as the route's target, so a match means this place
  // is already the target. Child 3 is then shown, otherwise child 2, which is also the choice when
  // there is no route.
  bool is_target = route && dest->child_count() > 0 && route->target.get() == dest->child(0);
  int child = is_target ? 3 : 2;
  if (child < dest->child_count()) dest->child(child)->set_active(true);
}
