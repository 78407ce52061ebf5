/*
 * Applies the stored assist settings to a gameplay scene. The palette, text size and rumble are
 * read once in on_first_run, while the audio cue setting is read again every frame. Cues come from
 * comparing each prompt's visibility with was_shown_, which on_first_run must fill first. Rumble
 * has two sources: a coupling signal held in connections_, and an ImpactRumble component put on
 * the truck.
 */
#include "assists/accessibility.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "settings/assist_settings.h"
#include "settings/sound_manager.h"
#include "assists/reversing_guide.h"
#include "assists/text_fit.h"
#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle.h"

namespace {

// Two short rising notes: a prompt came up.
eng::ClipPtr Cue() {
  // Built on the first call and shared afterwards. The clip lasts a fifth of a second: at 44100
  // samples per second that is 8820 samples, 4410 for each note.
  static const eng::ClipPtr clip = [] {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "prompt_cue";
    const int n = c->sample_rate / 5;
    c->samples.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(c->sample_rate);
      const float f = i < n / 2 ? 880.0f : 1320.0f;
      // k restarts with the second note, so each note fades in and out over 150 samples and the
      // change of pitch makes no click.
      const int k = i % (n / 2);
      const float edge = std::min(1.0f, std::min(k, n / 2 - k) / 150.0f);
      c->samples[static_cast<std::size_t>(i)] = eng::AudioClip::quantise(0.35f * edge * std::sin(2.0f * 3.14159265f * f * t));
    }
    return eng::ClipPtr(std::move(c));
  }();
  return clip;
}

}  // namespace

void AccessibilityOptions::on_first_run() {
  const eng::PrefStore& prefs = world().prefs();
  if (assists::Setting(prefs, assists::kColourBlindPalette) == 1) ApplyPalette();
  if (assists::Setting(prefs, assists::kLargeText) == 1)
    if (eng::GameObject* c = canvas.get()) {
      ScaleText(*c);
      text_ = true;
    }
  if (!source.get()) source = object().add<eng::AudioSource>();
  was_shown_.assign(prompts.size(), false);
  // Starting from the current visibility keeps prompts that are already up from sounding a cue on
  // the first frame.
  for (std::size_t i = 0; i < prompts.size(); ++i) was_shown_[i] = prompts[i].get() && prompts[i]->active_in_hierarchy();
  // This return skips the rest of the function, so anything that does not depend on rumble has to
  // come before it.
  if (assists::Setting(prefs, assists::kRumble) != 1) return;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!vc) return;
  if (eng::TrailerHandler* h = vc->trailer_handler()) {
    // The handler captures the world, not this component; clearing connections_ in on_destroyed
    // drops the link.
    eng::World* w = &world();
    connections_.push_back(h->on_auto_coupled.connect([w] { w->device().rumble(0.6f, 0.9f, 250); }));
  }
  if (!vc->object().get<ImpactRumble>()) vc->object().add<ImpactRumble>()->full_impulse = impact_rumble;
}

void AccessibilityOptions::on_destroyed() { connections_.clear(); }

void AccessibilityOptions::on_frame() {
  if (assists::Setting(world().prefs(), assists::kAudioCues) != 1) return;
  for (std::size_t i = 0; i < prompts.size() && i < was_shown_.size(); ++i) {
    const bool shown = prompts[i].get() && prompts[i]->active_in_hierarchy();
    // Only the change from hidden to shown sounds, so a prompt that stays up is heard once and
    // sounds again after it has been hidden.
    if (shown && !was_shown_[i]) {
      ++cues_;
      if (eng::AudioSource* s = source.get()) {
        if (SoundManager* sm = SoundManager::instance.get()) s->volume = sm->EffectVolume();
        s->play_one_shot(Cue());
      }
    }
    was_shown_[i] = shown;
  }
}

void AccessibilityOptions::ApplyPalette() {
  if (ReversingGuide* g = guide.get()) {
    g->good = safe_good;
    g->bad = safe_bad;
  }
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  LevelDesigning* levels = hub ? hub->levels_designing.get() : nullptr;
  if (levels)
    for (auto& level : levels->levels) {
      eng::GameObject* parking = level.item_info.parking.get();
      eng::GameObject* spot = parking ? parking->find_child("Spot") : nullptr;
      if (!spot) continue;
      if (eng::GameObject* marking = spot->find_child("Marking"))
        if (auto* colour = marking->get<ParkingColor>(); colour && colour->mat.size() > 1 && colour->mat[1])
          colour->mat[1]->color = safe_inside;
      if (eng::GameObject* icon = spot->find_child("MapIcon"))
        if (auto* marker = icon->get<eng::MapMarker>()) marker->color = {safe_inside.r, safe_inside.g, safe_inside.b, 1.0f};
    }
  palette_ = true;
}

void AccessibilityOptions::ScaleText(eng::GameObject& o) {
  if (const eng::Font* font = assists::InterfaceFont()) {
    fit_ = assists::EnlargeAndFit(o, *font, text_scale);
    return;
  }
  // No font to measure with (nothing is drawn either): sizes alone.
  if (auto* t = o.get<eng::ui::Text>()) t->font_size *= text_scale;
  // Sizes are multiplied in place, so each text must be visited once: a second pass at 1.25 would
  // give 1.5625 times the original.
  for (eng::GameObject* c : o.children()) ScaleText(*c);
}

void ImpactRumble::on_collision_enter(const eng::CollisionInfo& c) {
  if (c.impulse < min_impulse) return;
  // With full_impulse at 8000, an impulse of 4000 gives 0.5 and a second motor value of 0.3, while
  // 800 gives 0.1 and is raised to the floor of 0.2. The inner max keeps a zero full_impulse from
  // dividing by zero.
  const float strength = std::clamp(c.impulse / std::max(full_impulse, 1.0f), 0.2f, 1.0f);
  world().device().rumble(strength, strength * 0.6f, 200);
}
