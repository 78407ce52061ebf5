// The driving aids as the real renderer draws them (SDL's offscreen window on
// Mesa), on the first level's yard: the reversing guide on the road while the
// truck backs towards the trailer, in its usual and its colour-blind safe
// colours, and the interface at the larger text size. Pixels, not exact
// images; set LONGHAUL_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "assists/accessibility.h"
#include "assists/reversing_guide.h"
#include "cameras/camera_control.h"
#include "driving/mobile_input_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "settings/assist_settings.h"
#include "support/drive_fixture.h"
#include "support/look_shot.h"

namespace {

struct Shot : testing_support::CapturedFrame {
  // Pixels within `tol` of `c` in each channel.
  int count(eng::Color c, float tol) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        n += std::abs(px[i] / 255.0f - c.r) < tol && std::abs(px[i + 1] / 255.0f - c.g) < tol &&
             std::abs(px[i + 2] / 255.0f - c.b) < tol;
      }
    return n;
  }
};

class AidsLook : public DriveFixture {
 protected:
  void Open(int level, int palette, int large_text, int trail = 1) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(level, [=](eng::PrefStore& p) {
      p.set_int(assists::kColourBlindPalette, palette);
      p.set_int(assists::kLargeText, large_text);
      p.set_int("DirectionalTrails", trail);
    });
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{1280, 720, "aids", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) { return testing_support::TakeShot<Shot>(*backend, name); }
  // Past the engine start and the gear lesson, the truck 16 m ahead of the trailer's kingpin, 1.5 m
  // aside and 6 degrees off its line, backing slowly towards it.
  void BackTowardsTheTrailer() {
    ui->EngnieStart();
    for (int i = 0; i < 60 * 3; ++i) {
      world.frame();
      if (auto* g = ui->tutorial_ui_gear.get(); g && g->active_in_hierarchy()) input->TutorialGear();
    }
    eng::GameObject* trailer = hub->trailer.get();
    const float th = trailer->euler().y;
    const eng::Vec3 along{std::sin(glm::radians(th)), 0.0f, std::cos(glm::radians(th))};
    const eng::Vec3 aside{along.z, 0.0f, -along.x};
    const eng::Vec3 kingpin = trailer->find_child("CouplingPoint")->position();
    eng::GameObject* truck = Truck();
    truck->set_euler({0.0f, th + 6.0f, 0.0f});
    truck->set_position(eng::Vec3(kingpin.x, truck->position().y, kingpin.z) + along * 16.0f + aside * 1.5f);
    if (auto* rb = truck->get<eng::Rigidbody>()) {
      rb->set_velocity(eng::Vec3(0.0f));
      rb->set_angular_velocity(eng::Vec3(0.0f));
    }
    Seconds(1.0f);
    if (input->gear_value > 0) input->GearValue();
    input->ThrottleDown();
    Seconds(0.8f);
    input->ThrottleUp();
    Seconds(0.3f);
    // Looking down on the ground between the truck and the kingpin from beside the rig.
    const eng::Vec3 mid = (truck->position() + kingpin) * 0.5f;
    eng::GameObject* o = world.create("ShotCamera");
    shot_camera = o->add<eng::Camera>();
    shot_camera->depth = 100.0f;  // over the game's own camera
    // Seeing what the player's camera sees: the layers the maps keep to themselves stay out.
    shot_camera->culling_mask = hub->camera_control->object().get<eng::Camera>()->culling_mask;
    o->set_position(mid + aside * 14.0f + eng::Vec3(0, 16, 0));
    o->look_at(mid);
  }
  std::unique_ptr<eng::SdlBackend> backend;
  eng::Camera* shot_camera = nullptr;
};

class GuideLook : public AidsLook, public ::testing::WithParamInterface<int> {};

TEST_P(GuideLook, IsDrawnOnTheRoadWhileBackingInItsUsualOrItsColourBlindSafeColours) {
  const int palette = GetParam();
  Open(0, palette, 0);  // the route trail on, as on a first run: the guide draws above it
  if (!backend) return;
  BackTowardsTheTrailer();
  auto* guide = world.find_component<ReversingGuide>();
  ASSERT_NE(guide, nullptr);
  const Shot s = Take(palette ? "guide_colour_blind" : "guide_reversing");
  ASSERT_TRUE(guide->showing()) << "gear " << vc->gear() << " speed " << vc->forward_velocity();
  EXPECT_TRUE(guide->on_target());
  const auto* a = world.find_component<AccessibilityOptions>();
  const eng::Color usual{0.15f, 0.85f, 0.3f, 0.85f};
  EXPECT_EQ(guide->good, (palette ? a->safe_good : usual));
  // Where the tracks' points fall on the screen the guide's hue shows: lit by the scene the lines
  // are darker than their colour, so the hue tells the palettes apart (green, or sky blue).
  auto green = [](eng::Color c) { return c.g > c.r + 0.12f && c.g > c.b + 0.05f; };
  auto blue = [](eng::Color c) { return c.b > c.r + 0.15f && c.b > c.g; };
  int points = 0, hits = 0, other = 0;
  for (eng::LineRenderer* line : {guide->left.get(), guide->right.get()})
    for (const eng::Vec3& p : line->points) {
      const eng::Vec3 v = shot_camera->world_to_viewport_point(p, 1280.0f / 720.0f);
      if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1 || v.z <= 0) continue;
      ++points;
      bool hit = false, miss = false;
      const int cx = static_cast<int>(v.x * 1280), cy = static_cast<int>((1 - v.y) * 720);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const eng::Color c = s.at(std::clamp(cx + dx, 0, 1279), std::clamp(cy + dy, 0, 719));
          hit |= palette ? blue(c) : green(c);
          miss |= palette ? green(c) : blue(c);
        }
      hits += hit;
      other += miss;
    }
  ASSERT_GT(points, 20) << "the tracks in view";
  EXPECT_GT(hits, points / 2) << "the guide's tracks on the road, in its palette's colour";
  EXPECT_LT(other, points / 10) << "and not in the other palette's";
}

INSTANTIATE_TEST_SUITE_P(Palettes, GuideLook, ::testing::Values(0, 1));

TEST_F(AidsLook, LargeTextDrawsTheHudWithItsTextsInsideTheirButtons) {
  Open(1, 0, 1);
  if (!backend) return;
  ui->EngnieStart();
  Seconds(2.0f);
  const Shot hud = Take("large_text_hud");
  // The pedals keep their colour where their labels do not reach.
  EXPECT_GT(hud.count({0.20f, 0.68f, 0.32f, 1}, 0.06f), 500);
  ui->Dialogue(DialogueType::HealthRewardedVideo, true);
  Take("large_text_dialogue");
  ui->Dialogue(DialogueType::HealthRewardedVideo, false);
  // The result card of a park an assist steered, with its note.
  hub->assisted_park = true;
  eng::GameObject* note = nullptr;
  for (auto& d : ui->dialogues)
    if (d.dialogue_name == DialogueType::LevelComplete) note = d.dialogue->find_child("AssistedParkNote");
  ASSERT_NE(note, nullptr);
  ui->Dialogue(DialogueType::LevelComplete, true);
  note->set_active(true);
  Take("assisted_park_result");
}

}  // namespace
