/*
 * Lets the player pick a mode and loads the scene that belongs to it. on_first_run works out the
 * free-roaming lock and the start date of the rent countdown, which on_frame then advances. A tap
 * goes through ModeSelectBtn to ModeSelect, which sets current_mode, and a second tap goes on to
 * ControlsHandling, which acts on current_mode. Locks are tested again there, because the commands
 * can also be called directly as operations.
 */
#include "frontend/mode_selection.h"

#include <charconv>
#include <cstdio>

#include "core/data_storage.h"
#include "core/run.h"
#include "core/scene_index.h"
#include "platform/device/device.h"
#include "settings/sound_manager.h"
#include "garage/store_manager.h"

void ModeSelection::on_first_run() {
  DataStorage* store = DataStorage::instance.get();
  // Open once levels 1 to 5 are, or earlier for a mode-unlock video watched while driving.
  bool free_open = LevelsUnlockingCheck(1, 5);
  // Saving the opening lets the store answer from now on, whatever the level check says later.
  if (free_open && store) store->FreeRoaming(1);
  if (store && store->FreeRoaming() == 1) free_open = true;
  if (auto* lock = lock_free_mode.get()) lock->set_active(!free_open);
  // A stored date that does not decode counts from now: the mode stays locked, never opens early.
  prev_time = world().device().utc_now();
  if (store) {
    const std::string text = store->RentTruckModeTimer();
    std::int64_t encoded = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), encoded);
    // The whole text has to be a number: an empty one fails in from_chars, and "12x" fails because
    // end stops before the x. The time is then set anew, so nothing from a failed decode remains.
    if (ec != std::errc() || end != text.data() + text.size() || !eng::decode_date(encoded, prev_time)) {
      world().log().warning("ModeSelection: RentTruckModeTimer \"" + text + "\" is not a date; counting from now");
      prev_time = world().device().utc_now();
    }
  }
  difference = current_time - prev_time;  // current_time unset: the first frame recomputes it
  ModeSelect(0);
  start_routine(SelectCareerLater());
  if (store) store->AdvanceFirstCycle(2, "ModeSelection_Scene");
}

eng::Routine ModeSelection::SelectCareerLater() {
  co_await eng::wait_seconds(1.0f);
  ModeSelectBtn(0);
}

void ModeSelection::on_frame() {
  eng::GameObject* panel = rent_truck_msg.get();
  if (!panel || !panel->active_self()) return;
  // Tests the difference worked out on the frame before. The first one starts from an unset
  // current_time, far below zero, so it cannot unlock the mode. The countdown is followed only
  // while the panel is shown.
  if (difference >= kRentUnlock) {
    ModeUnlock();
    return;
  }
  current_time = world().device().utc_now();
  difference = current_time - prev_time;
  if (auto* t = rent_truck_timer.get()) t->text = CountdownText(difference);
}

std::string ModeSelection::CountdownText(std::chrono::system_clock::duration d) {
  using namespace std::chrono;
  // A clock set back before the first run counts as no time passed.
  if (d < system_clock::duration::zero()) d = system_clock::duration::zero();
  long long h = duration_cast<hours>(d).count();
  long long m = duration_cast<minutes>(d).count() % 60;
  long long sec = duration_cast<seconds>(d).count() % 60;
  char buf[48];
  // The minutes and seconds borrow from the larger unit, hence 47 and 59 rather than 48 and 60.
  // After 1 h 30 min 15 s the text is "46:29:45".
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", 47 - h, 59 - m, 60 - sec);
  return buf;
}

void ModeSelection::ModeUnlock() {
  // Hiding the panel also stops the work in on_frame. The flag below is kept in this component
  // only and is not written to the store.
  if (auto* p = rent_truck_msg.get()) p->set_active(false);
  rent_truck_modeUnlock = true;
}

bool ModeSelection::LevelsUnlockingCheck(int starting_number, int ending_number) const {
  DataStorage* store = DataStorage::instance.get();
  if (!store) return false;
  // Both ends are included, and the first level that is not unlocked settles it. A start above the
  // end checks nothing and gives true.
  for (int i = starting_number; i <= ending_number; ++i)
    if (store->LevelStatus(i) != 1) return false;
  return true;
}

void ModeSelection::ModeSelect(int value) {
  DataStorage* store = DataStorage::instance.get();
  // -1 matches no tile, so no highlight lights up, and it matches no mode either, so Next then
  // does nothing.
  if (value == 1 && !(store && store->FreeRoaming() == 1)) value = -1;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i)
    if (eng::GameObject* tile = modes[static_cast<std::size_t>(i)].get())
      if (eng::GameObject* highlight = tile->child(0)) highlight->set_active(i == value);
  current_mode = value;
}

void ModeSelection::ModeSelectBtn(int value) {
  if (value < 0 || value >= static_cast<int>(mode_buttons.size())) {
    world().log().warning("ModeSelection: no mode tile " + std::to_string(value));
    return;
  }
  eng::ui::Animator* anim = mode_buttons[static_cast<std::size_t>(value)].get();
  if (anim && anim->get_bool("ButtonSelect")) {
    // Has to come before Next, which reads current_mode to choose the scene.
    ModeSelect(value);
    DataStorage* store = DataStorage::instance.get();
    // Only free roaming explains its lock with a message here; the rent mode's lock is tested in
    // ControlsHandling, which simply returns.
    if (value != 1 || (store && store->FreeRoaming() == 1)) {
      ControlsHandling(ModeSelectionCommand::Next);
    } else if (eng::GameObject* panel = msg_dialogue.get()) {
      if (auto* t = msg_text.get(); t && !msg.empty()) t->text = msg[0];
      panel->set_active(true);
    }
    return;
  }
  // Clearing the earlier tile's flag keeps a single tile armed, so a second tap counts only on the
  // tile tapped last.
  if (prev_anim >= 0 && prev_anim < static_cast<int>(mode_buttons.size()))
    if (auto* prev = mode_buttons[static_cast<std::size_t>(prev_anim)].get()) prev->set_bool("ButtonSelect", false);
  if (anim) anim->set_bool("ButtonSelect", true);
  prev_anim = value;
  ModeSelect(value);  // the tapped tile lights up (a locked one lights none)
}

void ModeSelection::CloseMessage() {
  if (auto* p = msg_dialogue.get()) p->set_active(false);
}

void ModeSelection::ControlsHandling(ModeSelectionCommand command) {
  DataStorage* store = DataStorage::instance.get();
  const int here = world().active_scene();
  if (command == ModeSelectionCommand::Back) {
    world().load_scene(here - 1);
  } else if (command == ModeSelectionCommand::Next) {
    // The scene offsets differ by mode: career goes to the next scene, free roaming two on and
    // rent four on. Career leaves current_level alone, while the other two set it to kModeRun
    // before loading, so that the run is not taken for a career level.
    if (current_mode == 0) {
      if (store) store->CurrentMode(0);
      world().load_scene(here + 1);
    } else if (current_mode == 1) {
      if (!store || store->FreeRoaming() != 1) return;
      store->CurrentMode(1);
      run::current_level = run::kModeRun;
      world().load_scene(here + 2);
    } else if (current_mode == 2) {
      if (!rent_truck_modeUnlock) return;
      if (store) store->CurrentMode(2);
      run::current_level = run::kModeRun;
      world().load_scene(here + 4);
    }
  } else if (command == ModeSelectionCommand::Store) {
    if (auto* shop = StoreManager::instance.get()) shop->StoreDialogue(true);
  }
}

eng::OperationTable ModeSelection::describe_operations() {
  return eng::OperationTable()
      .add("ModeSelectBtn", &ModeSelection::ModeSelectBtn)
      .add("ModeSelect", &ModeSelection::ModeSelect)
      .range(-1, kModes - 1)
      .add("ControlsHandling", &ModeSelection::ControlsHandling)
      .add("ModeUnlock", &ModeSelection::ModeUnlock)
      .add("CloseMessage", &ModeSelection::CloseMessage);
}
