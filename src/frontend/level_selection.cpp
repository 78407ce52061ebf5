/*
 * Shows one page of level cards and turns taps into a selected card, an unlock by video or a
 * started run. selected_level is the first level of the page, and a button's place on the page
 * added to it gives the level. Page turns and unlocks both end in Redraw, which fills the cards
 * from the level catalogue and the saved progress. A video goes from ShowRewardedVideo through the
 * handler's completion callback to GrantLevelUnlock, so SetUpVideos has to come before the first
 * Show.
 */
#include "frontend/level_selection.h"

#include <algorithm>
#include <cstdio>

#include "core/data_storage.h"
#include "gameplay/level_designing.h"
#include "services/rewarded_video_handling.h"
#include "settings/sound_manager.h"
#include "garage/store_manager.h"

namespace {
void click() {
  if (auto* s = SoundManager::instance.get()) s->ButtonClickSound();
}
// "SunnyWithClouds" reads "Sunny with clouds".
std::string Words(std::string_view name) {
  std::string out;
  for (char c : name) {
    // A capital at the very start keeps its case and gets no space before it.
    if (c >= 'A' && c <= 'Z' && !out.empty()) {
      out += ' ';
      c = static_cast<char>(c - 'A' + 'a');
    }
    out += c;
  }
  return out;
}
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
eng::ui::Animator* animator(const LevelButton& b) {
  eng::GameObject* o = b.parent.get();
  return o ? o->get<eng::ui::Animator>() : nullptr;
}
}  // namespace

std::string LevelSelection::TimeText(float seconds) {
  // The upper bound keeps the cast within range, and a NaN fails both comparisons and counts as 0.
  // Minutes do not roll over into hours: 125.9 gives "02:05" and 3700 gives "61:40".
  long long whole = seconds > 0 && seconds < 1e9f ? static_cast<long long>(seconds) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", whole / 60, whole % 60);
  return buf;
}

std::string LevelSelection::BestTimeText(float seconds) const {
  return seconds > 0.0f && seconds < 1e9f ? best_time_label + TimeText(seconds) : std::string();
}

std::string LevelSelection::CargoName(ItemName item) const {
  // A negative item turns into a huge index here, so the size check below refuses it too.
  const auto i = static_cast<std::size_t>(item);
  if (i < cargo_names.size() && !cargo_names[i].empty()) return cargo_names[i];
  return Words(eng::enum_name(item));
}

void LevelSelection::on_shown() {
  if (!videos) SetUpVideos();
}

void LevelSelection::on_hidden() {}

void LevelSelection::SetUpVideos() {
  // A handler already on this object is reused; a second one would split the callbacks from the
  // video being shown.
  auto* v = object().get<RewardedVideoHandling>();
  if (!v) v = object().add<RewardedVideoHandling>(kPlacement);
  videos = eng::Ref<RewardedVideoHandling>(v);
  // The callbacks hold this reference and test it on each call, so one that arrives when the
  // screen is gone does nothing.
  eng::Ref<LevelSelection> self(this);
  v->on_complete = [self] {
    if (auto* s = self.get()) s->VideoComplete();
  };
  v->on_no_connection = [self] {
    if (auto* s = self.get()) {
      set_shown(s->connection_error, true);
      s->world().trace().write("connection_error", "\"shown\":true");
    }
  };
  v->Offer(RewardedVideo::LevelUnlock, [self] {
    if (auto* s = self.get()) s->GrantLevelUnlock();
  });
}

void LevelSelection::on_first_run() {
  if (auto* s = SoundManager::instance.get()) s->BackGroundMusicChange(1);
  LevelDesigning* cat = levels_info.get();
  level_range = cat ? static_cast<int>(cat->levels.size()) : 0;
  // Back on the page of the level last started (or the one "Next" led on to).
  DataStorage* store = DataStorage::instance.get();
  // The inner max keeps the upper bound from dropping below 0 with an empty catalogue, which
  // std::clamp does not allow.
  const int last = std::clamp(store ? store->LastSelectedLevel() : 0, 0, std::max(level_range - 1, 0));
  // Integer division rounds down to the page's first level: last level 6 gives page start 4, and
  // SelectLater gets button 2.
  selected_level = last / kPageSize * kPageSize;
  // A step of 0 stays on the page just set and only brings its buttons and cards up to date.
  LevelUpdate(0);
  start_routine(SelectLater(last - selected_level));
  if (auto* d = DataStorage::instance.get()) d->AdvanceFirstCycle(3, "LevelSelection_Scene");
}

eng::Routine LevelSelection::SelectLater(int button) {
  const int page = selected_level;
  co_await eng::wait_seconds(1.5f);
  // Unless the player picked a card or turned the page first: a second selection would start it.
  if (prev_anim < 0 && selected_level == page) LevelStart(button);
}

// value counts pages, not levels. A refused step leaves the page as it was; with no levels the
// upper limit is skipped, so that page 0 still reaches Redraw and its cards get hidden.
void LevelSelection::LevelUpdate(int value) {
  int next = selected_level + kPageSize * value;
  if (next < 0 || (next >= level_range && level_range > 0)) {
    world().log().warning("LevelSelection: no page at level " + std::to_string(next));
    return;
  }
  selected_level = next;
  if (selected_level != 0 && selected_level + 3 < level_range) {
    set_shown(next_btn, true);
    set_shown(back_btn, true);
  } else if (selected_level == 0) {
    set_shown(back_btn, false);
    set_shown(next_btn, level_range > kPageSize);
  } else {
    set_shown(next_btn, false);
    set_shown(back_btn, true);
  }
  Redraw();
}

void LevelSelection::Redraw() {
  DataStorage* store = DataStorage::instance.get();
  LevelDesigning* cat = levels_info.get();
  level_index = selected_level;
  for (LevelButton& b : level_btn) {
    // Counted before the parent check, so a slot without a card still uses up its level and the
    // cards after it keep theirs.
    const int i = level_index++;
    eng::GameObject* parent = b.parent.get();
    if (!parent) continue;
    if (i >= level_range || !cat || cat->levels.empty()) {
      parent->set_active(false);
      continue;
    }
    parent->set_active(true);
    // Records are matched by level_number, not by their place in the list. The first match wins,
    // and without one the card shows the catalogue's first record.
    const LevelsInfo* rec = &cat->levels.front();
    for (const LevelsInfo& l : cat->levels)
      if (l.level_number == i) {
        rec = &l;
        break;
      }
    if (auto* t = b.title.get()) t->text = rec->company_name;
    if (eng::GameObject* w = b.weather.get())
      for (int k = 0; k < w->child_count(); ++k) {
        eng::GameObject* icon = w->child(k);
        icon->set_active(k == static_cast<int>(rec->weather_type));
        if (auto* t = icon->get<eng::ui::Text>()) t->text = Words(icon->name());
      }
    if (auto* img = b.icon.get()) {
      img->sprite = rec->item_info.item_icon;
      img->set_enabled(!img->sprite.empty());  // no picture rather than a blank square
      eng::GameObject* label = img->object().find_child("Name");
      // The cargo text sits on a child called "Name" where there is one, otherwise on the
      // picture's own object.
      if (auto* name = (label ? label : &img->object())->get<eng::ui::Text>())
        name->text = CargoName(rec->item_info.item_name);
    }
    if (auto* t = b.time.get()) t->text = BestTimeText(store ? store->BestTime(i) : 0.0f);
    if (auto* t = b.cash.get()) t->text = "$ " + std::to_string(rec->level_reward);
    // Status 1 means unlocked. Without a store no card is startable, and each one shown gets the
    // lock.
    bool unlocked = store && store->LevelStatus(i) == 1;
    set_shown(b.start_btn, unlocked);
    if (unlocked) {
      set_shown(b.rewarded_video_btn, false);
      set_shown(b.lock_btn, false);
      continue;
    }
    // A video is offered for levels the store lists, and for the level right after an unlocked
    // one: level 5 once level 4 has status 1.
    bool offered = false;
    if (store) {
      for (int n : store->rewarded_video_level_number) offered |= n == rec->level_number;
      offered |= store->LevelStatus(rec->level_number - 1) == 1;
    }
    set_shown(b.rewarded_video_btn, offered);
    set_shown(b.lock_btn, !offered);
  }
}

void LevelSelection::LevelStart(int value) {
  if (value < 0 || value >= static_cast<int>(level_btn.size())) {
    world().log().warning("LevelSelection: no level button " + std::to_string(value));
    return;
  }
  LevelButton& b = level_btn[static_cast<std::size_t>(value)];
  eng::ui::Animator* anim = animator(b);
  // The animator's flag is the memory of the first tap. A card without an animator can be
  // highlighted but never gets into this branch.
  if (anim && anim->get_bool("ButtonSelect")) {
    DataStorage* store = DataStorage::instance.get();
    const int level = selected_level + value;
    // Locked cards can be selected like the others; the lock is tested only on the second tap.
    if (!store || store->LevelStatus(level) != 1) {
      world().log().info("LevelSelection: level " + std::to_string(level) + " is locked");
      return;
    }
    click();
    // Set before the scene load, since the run that follows is identified by it.
    current_level = level;
    store->LastSelectedLevel(current_level);
    world().log().info("Level " + std::to_string(current_level));
    world().load_scene(world().active_scene() + 1);
    return;
  }
  // The old card is cleared before the new one is marked; the other way round, tapping the same
  // card again would leave its highlight off.
  if (prev_anim >= 0 && prev_anim < static_cast<int>(level_btn.size())) {
    LevelButton& prev = level_btn[static_cast<std::size_t>(prev_anim)];
    if (auto* a = animator(prev)) a->set_bool("ButtonSelect", false);
    set_shown(prev.highlight, false);
  }
  if (anim) anim->set_bool("ButtonSelect", true);
  set_shown(b.highlight, true);
  prev_anim = value;
}

void LevelSelection::ShowRewardedVideo(int value) {
  if (value < 0 || value >= static_cast<int>(level_btn.size())) {
    world().log().warning("LevelSelection: no level button " + std::to_string(value));
    return;
  }
  click();
  rewarded_video = RewardedVideo::LevelUnlock;
  // Here the field holds the button's place on the page, not a level. GrantLevelUnlock adds
  // selected_level: button 2 on the page starting at 4 unlocks level 6.
  level_index = value;
  if (!videos) SetUpVideos();
  videos->Show();
}

void LevelSelection::VideoComplete() {
  if (rewarded_video != RewardedVideo::LevelUnlock || !videos) return;
  // The request is dropped only once the grant succeeds, and after that a repeated completion
  // stops at the check above.
  if (videos->Grant(rewarded_video)) rewarded_video = RewardedVideo::None;
}

void LevelSelection::GrantLevelUnlock() {
  if (auto* store = DataStorage::instance.get()) store->LevelStatus(selected_level + level_index, 1);
  // Redrawing swaps the card's video button for its start button.
  Redraw();
}

void LevelSelection::CloseConnectionError() { set_shown(connection_error, false); }

void LevelSelection::ControlHandling(LevelSelectionCommand command) {
  click();
  switch (command) {
    case LevelSelectionCommand::Back:
      world().load_scene(world().active_scene() - 1);
      break;
    case LevelSelectionCommand::Store:
      if (auto* shop = StoreManager::instance.get()) shop->StoreDialogue(true);
      break;
  }
}

eng::OperationTable LevelSelection::describe_operations() {
  return eng::OperationTable()
      .add("LevelUpdate", &LevelSelection::LevelUpdate)
      .range(-1, 1)
      .add("LevelStart", &LevelSelection::LevelStart)
      .add("ShowRewardedVideo", &LevelSelection::ShowRewardedVideo)
      .add("ControlHandling", &LevelSelection::ControlHandling)
      .add("CloseConnectionError", &LevelSelection::CloseConnectionError);
}
