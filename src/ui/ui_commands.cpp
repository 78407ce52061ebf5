// The gameplay dialogues' commands, the rewarded videos they ask for, the
// scene changes out of the gameplay scene and the driving buttons' looks.
#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "core/run.h"
#include "core/scene_index.h"
#include "gameplay/parking.h"
#include "gameplay/time_system.h"
#include "ui/cash_increment.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "gameplay/fuel_handling.h"
#include "driving/mobile_input_manager.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/vehicle_setting.h"
#include "platform/packages/minimap.h"
#include "platform/services/ads.h"
#include "services/rewarded_video_handling.h"
#include "settings/sound_manager.h"
#include "ui/ui_manager.h"

namespace {

constexpr int kGameplayPlacement = 5;
constexpr int kBannerPlacement = 3;
constexpr int kFreeCash = 1000;
constexpr float kExtraTime = 120.0f;

// These lookups read the singletons afresh on every call and can return null, so callers test the
// result before using it. The two that go through the hub also yield null when the hub itself is
// absent.
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
DataStorage* store() { return DataStorage::instance.get(); }
SoundManager* sound() { return SoundManager::instance.get(); }
GameManager* game_manager() { return hub() ? hub()->game_manager.get() : nullptr; }
LevelDesigning* levels() { return hub() ? hub()->levels_designing.get() : nullptr; }
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
void click() {
  if (auto* s = sound()) s->ButtonClickSound();
}
// The shared "reward granted" flag of the rewarded-video protocol.
bool IsRewarded(eng::World& world) { return world.service<eng::AdsService>().reward_claimed(); }


}  // namespace

// Pairs with ReleaseTruck: a command that halts the truck for a dialogue needs a later path that
// calls ReleaseTruck, as Pause and Resume do. Without a hub or a vehicle setting it does nothing.
void UIManager::StopTruck() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->StopVehicle();
}

void UIManager::ReleaseTruck() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->ResumeVehicle();
}

// ---- lifecycle: the ads service ----

void UIManager::on_shown() {
  // The test keeps a repeated showing of the interface from wiring the callbacks and offers a
  // second time.
  if (!videos) SetUpVideos();
}

void UIManager::on_hidden() {}

// Reuses the video component already on this object, or adds one, then wires its callbacks and one
// grant per purpose. RequestRewardedVideo also calls it, so a video can be asked for before
// on_shown has done the setup.
void UIManager::SetUpVideos() {
  auto* v = object().get<RewardedVideoHandling>();
  if (!v) v = object().add<RewardedVideoHandling>(kGameplayPlacement);
  videos = eng::Ref<RewardedVideoHandling>(v);
  // The callbacks hold a reference rather than a bare `this`, and each checks it before calling.
  // `with` turns a member function into such a callback; it captures by value because the
  // callbacks outlive this function.
  eng::Ref<UIManager> self(this);
  auto with = [self](void (UIManager::*grant)()) {
    return [self, grant] {
      if (auto* ui = self.get()) (ui->*grant)();
    };
  };
  v->on_complete = with(&UIManager::VideoComplete);
  v->on_closed = with(&UIManager::VideoClosed);
  v->on_no_connection = with(&UIManager::ShowConnectionError);
  v->Offer(RewardedVideo::FreeCash, with(&UIManager::GrantFreeCash))
      .Offer(RewardedVideo::ExtraTime, with(&UIManager::GrantExtraTime))
      .Offer(RewardedVideo::FuelRefill, with(&UIManager::GrantFuelRefill))
      .Offer(RewardedVideo::ModeUnlock, with(&UIManager::GrantModeUnlock))
      .Offer(RewardedVideo::DoubleReward, with(&UIManager::GrantDoubleReward))
      .Offer(RewardedVideo::HealthRefill, with(&UIManager::GrantHealthRefill));
}

void UIManager::on_first_run() {
  auto& ads = world().service<eng::AdsService>();
  // The banner is requested only when the ads service is ready at this moment; nothing here tries
  // again if it starts later.
  if (ads.initialized()) ads.show_banner(kBannerPlacement);
}

// ---- commands ----

void UIManager::ControlsHandling(GameplayCommand command) {
  click();
  GamePlayInfo* h = hub();
  GameManager* gm = game_manager();
  using C = GameplayCommand;
  // The video cases set rewarded_video before requesting, because VideoComplete later uses that
  // field to pick the grant. They leave their dialogue open, so it is still there with its cancel
  // button if the video earns nothing.
  switch (command) {
    case C::Pause:
      StopTruck();
      Dialogue(DialogueType::Pause, true);
      break;
    case C::Resume:
      ReleaseTruck();
      Dialogue(DialogueType::Pause, false);
      break;
    case C::Restart:
      // An offset of 0 reloads the scene that is running.
      SceneUpdate(0);
      break;
    case C::Home:
      SceneUpdate(scene::OffsetBack(scene::kGameplay, scene::kMainMenu));
      break;
    case C::ModeSelection:
      SceneUpdate(scene::OffsetBack(scene::kGameplay, scene::kModeSelection));
      break;
    case C::Next:
      NextAfterResult();
      break;
    case C::TimeVideo:
      rewarded_video = RewardedVideo::ExtraTime;
      ShowRewardedVideo();
      break;
    case C::TimeVideoCancel:
      Dialogue(DialogueType::TimeRewardedVideo, false);
      if (gm) gm->LevelFail();
      break;
    case C::HealthVideo:
      rewarded_video = RewardedVideo::HealthRefill;
      ShowRewardedVideo();
      break;
    case C::HealthVideoCancel:
      Dialogue(DialogueType::HealthRewardedVideo, false);
      // A mode run ends in GameOver, a level in LevelFail; the time offer's cancel above has no
      // such split.
      if (gm) run::IsModeRun() ? gm->GameOver() : gm->LevelFail();
      break;
    case C::NotEnoughCash:
      Dialogue(DialogueType::NotEnoughCash, false);
      break;
    case C::ModeVideo:
      rewarded_video = RewardedVideo::ModeUnlock;
      // The game is stopped before the video is requested. GrantModeUnlock resumes it after a
      // completed video, and the ModeCross command does so when the player declines.
      if (gm) gm->GameStop();
      ShowRewardedVideo();
      break;
    case C::FreeCashVideo:
      rewarded_video = RewardedVideo::FreeCash;
      ShowRewardedVideo();
      break;
    case C::ModeCross:
      Dialogue(DialogueType::ModeVideoDialogue, false);
      if (gm) gm->GameResume();
      break;
    case C::MoreApp:
      world().device().open_url(world().service<eng::AdsService>().more_games_url());
      break;
    case C::Rate:
      world().device().open_url(world().service<eng::AdsService>().rating_url());
      break;
    case C::DoubleReward:
      rewarded_video = RewardedVideo::DoubleReward;
      // The countdown must stop first, or it could run out while the video plays. The handle is
      // cleared as well, so it no longer refers to a stopped routine.
      stop_all_routines();  // the offer's countdown and any count-up still running
      double_reward_countdown_ = {};
      if (!RequestRewardedVideo()) {
        // No video after all: the panel leads on as if the offer had run out.
        rewarded_video = RewardedVideo::None;
        CancelDoubleReward();
      }
      break;
    case C::DoubleRewardClose:
      CloseDoubleReward();
      break;
    // Turning the job down closes the selection, lets the truck go again and switches the spot's
    // pointer animation back on.
    case C::CrossJob:
      Dialogue(DialogueType::JobSelection, false);
      ReleaseTruck();
      if (h)
        if (auto* spot = h->free_mode_trailer.get()) spot->PointerAnimation(true);
      break;
    case C::DetachPanel:
      Dialogue(DialogueType::QuitJob, true);
      break;
    case C::Detach:
      if (h)
        if (auto* m = h->mobile_Input.get()) m->TrailerDetach();
      Dialogue(DialogueType::QuitJob, false);
      break;
    case C::DetachCancel:
      Dialogue(DialogueType::QuitJob, false);
      break;
    case C::CancelSetTarget:
    case C::CancelRemoveTarget: {
      // The mark is child 2 of the destination object for setting a target and child 3 for
      // removing one. The count must exceed that index, so at least 3 or 4 children are needed;
      // with fewer, only the dialogue closes.
      bool set = command == C::CancelSetTarget;
      Dialogue(set ? DialogueType::SetTarget : DialogueType::RemoveTarget, false);
      // The marker's pop-up mark goes with it.
      if (eng::GameObject* dest = h ? h->destination_update.get() : nullptr; dest && dest->child_count() > (set ? 2 : 3))
        dest->child(set ? 2 : 3)->set_active(false);
      break;
    }
  }
}

// "Next" on a result card: the next job of a mode run, else back to the level selection.
void UIManager::NextAfterResult() {
  GamePlayInfo* h = hub();
  if (run::IsModeRun()) {
    // The finished job's trailer is detached and its dialogues closed before StartNextJob, and the
    // tallies are zeroed after it so the next job counts from 0.
    if (h)
      if (auto* m = h->mobile_Input.get()) m->TrailerDetach();
    Dialogue(DialogueType::QuitJob, false);
    Dialogue(DialogueType::LevelComplete, false);
    Dialogue(DialogueType::GamePlayUI, true);
    ReleaseTruck();
    if (GameManager* gm = game_manager()) gm->StartNextJob();
    if (auto* l = levels()) l->LevelReward(LevelDesigning::kModeJobReward);
    if (h) h->reward_points = h->rule_violation_points = h->parking_bonus = 0;
    set_shown(level_Complete_btns, false);
    ResetPointText(0);
  } else {
    // The level just unlocked becomes the selected one, up to the last.
    DataStorage* d = store();
    // With 20 levels, finishing level 19 selects 20, while finishing level 20 leaves the stored
    // selection alone.
    if (d && run::current_level < d->total_levels) d->LastSelectedLevel(run::current_level + 1);
    SceneUpdate(scene::OffsetBack(scene::kGameplay, scene::kLevelSelection));
  }
}

// The video option only requests the video, and its fuel arrives later through GrantFuelRefill.
// The cash option calls FuelRefill at once.
void UIManager::RefillFuel(FuelRefillOption option) {
  click();
  switch (option) {
    case FuelRefillOption::FuelVideo:
      rewarded_video = RewardedVideo::FuelRefill;
      ShowRewardedVideo();
      break;
    case FuelRefillOption::FuelCash:
      if (auto* h = hub())
        if (auto* f = h->fuel_handling.get()) f->FuelRefill();
      break;
    case FuelRefillOption::FuelCross: {
      Dialogue(DialogueType::OutofFuel, false);
      GamePlayInfo* h = hub();
      // Closing the dialogue with an empty tank ends the game and leaves the truck halted; with
      // fuel left, the player simply drives on.
      if (h && h->out_of_fuel) {
        if (auto* gm = game_manager()) gm->GameOver();
      } else {
        ReleaseTruck();
      }
      break;
    }
  }
}

void UIManager::ModeVideoOffer() {
  click();
  Dialogue(DialogueType::Pause, false);
  Dialogue(DialogueType::ModeVideoDialogue, true);
}

// Answers the parking offer. Refusing releases the truck. Accepting takes the first case that
// fits: a job of a mode run, a workshop bay, then an ordinary level delivery. Only the last one
// completes the level and removes the bay.
void UIManager::AutoParking(bool value) {
  click();
  Dialogue(DialogueType::ParkingDialogue, false);
  if (!value) {
    ReleaseTruck();
    return;
  }
  GameManager* gm = game_manager();
  if (run::IsModeRun()) {
    if (gm) gm->JobComplete();
    return;
  }
  // At a service bay the offer parks the truck for its service: the delivery goes on after it.
  if (auto* h = hub())
    if (eng::GameObject* marking = h->current_parking.get())
      if (eng::GameObject* spot = marking->parent())
        if (auto* bay = spot->get_in_children<ParkingHandling>(true); bay && bay->parking_type == ParkingType::WorkShopParking) {
          // Returning here keeps the service stop from completing the level and leaves the bay in
          // place.
          bay->Park();
          return;
        }
  if (gm) gm->LevelComplete();
  // The whole bay goes: its marking (current_parking), the trigger that
  // accepts the truck and the map icon, which leaves the map first.
  if (auto* h = hub())
    if (eng::GameObject* marking = h->current_parking.get()) {
      // The marking's parent holds the whole bay; a marking without a parent is removed by itself.
      eng::GameObject* bay = marking->parent() ? marking->parent() : marking;
      std::vector<eng::MapMarker*> markers;
      bay->get_all_in_children<eng::MapMarker>(markers, true);
      for (auto* m : markers) m->remove_from_map();
      world().destroy(bay);
    }
}

// The value is subtracted from the active scene's index, so positive values go back and negative
// ones forward: from scene 4, a value of 1 loads scene 3 and -1 loads scene 5. The truck and the
// sounds are stopped before the load.
void UIManager::SceneUpdate(int value) {
  StopTruck();
  if (auto* s = sound()) s->ResetSounds();
  world().load_scene(world().active_scene() - value);
}

// ---- rewarded videos ----

void UIManager::ShowRewardedVideo() { RequestRewardedVideo(); }

// Returns true only when the video was actually shown; every other outcome counts as false. The
// setup must come first because `videos` is dereferenced straight after it.
bool UIManager::RequestRewardedVideo() {
  if (!videos) SetUpVideos();
  return videos->Show() == VideoRequest::Shown;
}

void UIManager::CloseConnectionError() { set_shown(connection_error, false); }

// Also runs as the video component's no-connection callback. The trace entry is written whether or
// not the scene has a panel, so an entry alone doesn't prove that a panel appeared.
void UIManager::ShowConnectionError() {
  if (auto* panel = connection_error.get()) {
    panel->set_active(true);
  } else {
    world().log().warning("No connection-error panel in this scene");
  }
  world().trace().write("connection_error", "\"shown\":true");
}

void UIManager::VideoClosed() {
  world().log().info(std::string("Video Closed  type  ") + std::string(eng::enum_name(rewarded_video)));
  // The other offers stay open for their own cancel button; the double reward has none.
  if (rewarded_video != RewardedVideo::DoubleReward) return;
  // Clearing the purpose first means a completion reported after this finds no double reward to
  // grant.
  rewarded_video = RewardedVideo::None;
  CancelDoubleReward();
}

// Pays out the purpose stored when the video was requested. If the reward flag is already set, it
// leaves without granting anything and keeps the purpose.
void UIManager::VideoComplete() {
  bool rewarded = IsRewarded(world());
  world().log().info(std::string("Video Complete ") + (rewarded ? "True" : "False") + "  type  " +
                     std::string(eng::enum_name(rewarded_video)));
  if (rewarded) return;
  // Purposes of other screens find no entry: they only reset the purpose.
  RewardedVideo purpose = rewarded_video;
  // The purpose is copied and cleared before the grant, so one request pays once. A VideoClosed
  // that follows then sees None and returns early instead of cancelling a double reward just
  // granted.
  rewarded_video = RewardedVideo::None;
  if (auto* v = videos.get()) v->Grant(purpose);
}

// After adding the cash it makes the same FuelRefill call as the cash option of the fuel dialogue.
void UIManager::GrantFreeCash() {
  Dialogue(DialogueType::NotEnoughCash, false);
  if (auto* d = store()) d->ChangeCash(kFreeCash);
  if (auto* h = hub())
    if (auto* f = h->fuel_handling.get()) f->FuelRefill();
}

void UIManager::GrantExtraTime() {
  Dialogue(DialogueType::TimeRewardedVideo, false);
  if (auto* h = hub())
    if (auto* t = h->time_system.get()) {
      // The running time is replaced, not extended, while the total grows: with 0 left of a total
      // of 300, time becomes 120 and the total 420.
      t->time = kExtraTime;
      t->total_time += kExtraTime;
    }
  if (auto* gm = game_manager()) gm->GameResume();
}

void UIManager::GrantFuelRefill() {
  // Uses BarFill, not the FuelRefill call of the cash option.
  if (auto* h = hub())
    if (auto* f = h->fuel_handling.get()) f->BarFill();
}

void UIManager::GrantModeUnlock() {
  // The video opens free roaming for good, as finishing the first five levels does.
  if (auto* d = store()) d->FreeRoaming(1);
  world().log().info("Free roaming unlocked by a video");
  Dialogue(DialogueType::ModeVideoDialogue, false);
  if (auto* gm = game_manager()) gm->GameResume();
}

void UIManager::GrantDoubleReward() {
  Dialogue(DialogueType::DoubleRewardPanel, false);
  // LevelReward without an argument reads the reward, and paying it once more makes the double.
  // Without a level designer the reward is 0 and the rest still runs.
  int reward = levels() ? levels()->LevelReward() : 0;
  if (auto* d = store()) d->ChangeCash(reward);
  if (!points_ui.empty()) {
    for (auto* c : {points_ui[0].level_reward.get(), points_ui[0].total.get()}) {
      if (!c) continue;
      // Both figures on the first card rise by the reward: a total of 1500 with a reward of 500
      // becomes 2000. A missing counter is skipped.
      c->value = DataStorage::CashFigure(static_cast<long long>(c->value) + reward);
      c->set_enabled(false);  // enabling again starts the count-up from 0
      c->set_enabled(true);
    }
  }
  FreeModePopUp();
  set_shown(level_Complete_btns, true);
  world().log().info("Double Reward ");
}

void UIManager::GrantHealthRefill() {
  Dialogue(DialogueType::HealthRewardedVideo, false);
  // The stored damage value and the bar are set to the same 1.0 so that they agree before play
  // resumes.
  if (auto* h = hub()) h->damage_count = 1.0f;
  DamageBarHandling(1.0f);
  if (auto* gm = game_manager()) gm->GameResume();
}

// ---- sliders, horn, wipers, brake ----

void UIManager::MusicVolume() {
  // The slider is read at the moment of the call; without a slider or a sound manager the volume
  // stays as it is.
  auto* s = sound();
  auto* slider = music_slider.get();
  if (s && slider) s->MusicVolume(slider->value());
}

void UIManager::SoundVolume() {
  auto* s = sound();
  auto* slider = sound_slider.get();
  if (s && slider) s->SoundVolume(slider->value());
}

void UIManager::Horn() {
  if (auto* s = sound()) s->Horn();
}

void UIManager::WiperHandling() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->Wiper();
}

void UIManager::HandBrakeSound() {
  GamePlayInfo* h = hub();
  // The brake is heard only above a speed of 5; at exactly 5 it stays silent.
  if (!h || h->TruckSpeed() <= 5.0f) return;
  if (auto* s = sound()) s->Brake();
}

// ---- on/off driving buttons ----

void UIManager::OnOffButtonsUpdate(ButtonName name, bool value) {
  // The loop doesn't stop at the first match, so several entries with the same name all change
  // together.
  for (auto& b : onOffButtons) {
    if (b.btn_name != name) continue;
    auto* img = b.img.get();
    if (!img) continue;
    // The sprite tells the state; the button stays where the HUD put it.
    img->sprite = value ? b.pressed_sprite : b.unpressed_sprite;
  }
}

void UIManager::HeadLightBtn(int value) {
  auto* img = headlight_btn.image.get();
  if (!img) return;
  // Values other than 0, 1 and 2 leave the current sprite in place.
  if (value == 0) img->sprite = headlight_btn.off_state_sprite;
  if (value == 1) img->sprite = headlight_btn.middle_state_sprite;
  if (value == 2) img->sprite = headlight_btn.on_state_sprite;
}

void UIManager::CruiseOn(bool on) {
  auto* meter = speedo_meter.get();
  // The tint goes on the image of the meter's parent, not on the meter itself, so a meter without
  // a parent is left alone.
  if (!meter || !meter->parent()) return;
  if (auto* img = meter->parent()->get<eng::ui::Image>())
    img->color = on ? eng::Color{0.0f, 1.0f, 0.0f, 1.0f} : eng::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

// ---- by name, for buttons and scripts ----

eng::OperationTable UIManager::describe_operations() {
  // The strings are the names that callers look up. Renaming a method needs only its pointer
  // changed here, while changing a string breaks every button or script that uses the old one.
  return eng::OperationTable()
      .add("ControlsHandling", &UIManager::ControlsHandling)
      .add("RefillFuel", &UIManager::RefillFuel)
      .add("AutoParking", &UIManager::AutoParking)
      .add("SceneUpdate", &UIManager::SceneUpdate)
      .range(-8, 8)
      .add("ShowRewardedVideo", &UIManager::ShowRewardedVideo)
      .add("MusicVolume", &UIManager::MusicVolume)
      .add("SoundVolume", &UIManager::SoundVolume)
      .add("Horn", &UIManager::Horn)
      .add("WiperHandling", &UIManager::WiperHandling)
      .add("HandBrakeSound", &UIManager::HandBrakeSound)
      .add("HeadLightBtn", &UIManager::HeadLightBtn)
      .range(0, 2)
      .add("CruiseOn", &UIManager::CruiseOn)
      .add("SpeedoMeter", &UIManager::SpeedoMeter)
      .add("StartGame", &UIManager::StartGame)
      .add("EngnieStart", &UIManager::EngnieStart)
      .add("TutorialResume", &UIManager::TutorialResume)
      .add("RaceTutorialLayerRemove", &UIManager::RaceTutorialLayerRemove)
      .add("HideTutorialHint", &UIManager::HideTutorialHint)
      .add("ModeVideoOffer", &UIManager::ModeVideoOffer)
      .add("CloseConnectionError", &UIManager::CloseConnectionError)
      .add("DashboardView", &UIManager::DashboardView)
      .add("JobSelect", &UIManager::JobSelect)
      .add("DetachButton", &UIManager::DetachButton)
      .add("Destination", &UIManager::Destination)
      .add("SpeedLimitTextUpdate", &UIManager::SpeedLimitTextUpdate)
      .add("DamageBarHandling", &UIManager::DamageBarHandling)
      .add("FuelBar", &UIManager::FuelBar)
      .add("TimeUIRemove", &UIManager::TimeUIRemove)
      .add("UpdateMapTarget", &UIManager::UpdateMapTarget)
      .add("SetTarget", &UIManager::SetTarget)
      .add("RemoveTarget", &UIManager::RemoveTarget)
      .add("CloseDialogue", &UIManager::CloseDialogue);
}
