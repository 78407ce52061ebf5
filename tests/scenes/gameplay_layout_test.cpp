// The gameplay interface's layout: dialogues as cards with working buttons,
// the driving controls where thumbs are, nothing overlapping, and the real
// renderer drawing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "driving/mobile_input_manager.h"
#include "driving/speed_meter.h"
#include "gameplay/vehicle_setting.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/ui_layout.h"
#include "platform/vehicle/controls.h"
#include "support/gameplay_fixture.h"
#include "support/look_shot.h"
#include "support/drive_fixture.h"

namespace {

namespace ui = eng::ui;
// The screen size for the rectangles and taps of the Layout tests. Coordinates start at the
// bottom-left, so y up to 360 is the lower half.
const eng::Vec2 kScreen{1280, 720};

// The result can hold inactive buttons, so callers that care about what is on screen test
// active_in_hierarchy themselves.
std::vector<ui::Button*> ButtonsUnder(eng::GameObject* o) {
  std::vector<ui::Button*> out;
  o->get_all_in_children(out, true);
  return out;
}

// Starts each test from level 2 with the dialogues switched off, so that no leftover panel covers
// what the test shows or takes its taps.
class Layout : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(2);
    // The run opens the engine-start dialogue; each test shows what it looks at.
    for (auto& d : ui->dialogues)
      if (auto* o = d.dialogue.get()) o->set_active(false);
  }
  // Gives null when no dialogue has this type. ShowHud uses the result unchecked and so relies on
  // the HUD being in the list.
  eng::GameObject* Panel(DialogueType t) {
    for (auto& d : ui->dialogues)
      if (d.dialogue_name == t) return d.dialogue.get();
    return nullptr;
  }
  eng::GameObject* ShowHud() {
    eng::GameObject* hud = Panel(DialogueType::GamePlayUI);
    hud->set_active(true);
    return hud;
  }
  ui::Rect RectOf(eng::GameObject* o) { return ui::screen_rect(*o, kScreen); }
};

// Dialogues whose closing belongs to another part of the game.
bool ClosedElsewhere(DialogueType t) { return t == DialogueType::FullScreenMapUI; }

class EveryDialogue : public Layout, public ::testing::WithParamInterface<DialogueType> {};

// Shows one dialogue alone, checks its card's place and opacity, then presses buttons until one
// proves to work. The card's centre must be within a pixel of (640, 360), the middle of the 1280 x
// 720 screen.
TEST_P(EveryDialogue, IsACentredCardWithAButtonThatWorks) {
  DialogueType t = GetParam();
  eng::GameObject* panel = Panel(t);
  ASSERT_NE(panel, nullptr);
  panel->set_active(true);
  // These buttons have their own switch besides the panel's. Left off, they would be passed over
  // by the loop below, which ignores inactive buttons.
  if (eng::GameObject* b = ui->level_Complete_btns.get()) b->set_active(true);
  if (ClosedElsewhere(t)) GTEST_SKIP() << "the map draws and closes itself";

  eng::GameObject* card = panel->find_child("Card");
  ASSERT_NE(card, nullptr);
  auto* bg = card->get<ui::Image>();
  ASSERT_NE(bg, nullptr);
  EXPECT_GT(bg->color.a, 0.8f);
  ui::Rect r = RectOf(card);
  EXPECT_NEAR(r.center().x, 640, 1);
  EXPECT_NEAR(r.center().y, 360, 1);
  EXPECT_GE(r.min.x, 0);
  EXPECT_LE(r.max.x, 1280);
  EXPECT_GE(r.min.y, 0);
  EXPECT_LE(r.max.y, 720);

  // The dimmed screen around the card keeps taps off the HUD.
  ShowHud();
  // The HUD is shown first so that it competes for the tap. The point is close to the throttle
  // pedal and outside the card, and the hit must go to the button on the panel itself, not to one
  // beneath it.
  ui::Hit corner = ui::hit_test(world, kScreen, {1200, 100});
  ASSERT_TRUE(corner.button);
  EXPECT_EQ(&corner.button->object(), panel);

  bool works = false;
  for (ui::Button* b : ButtonsUnder(card)) {
    // Only the first binding of an active button is tried, because the break at the end leaves
    // this loop.
    for (const ui::Binding& call : b->on_click) {
      // Every button on the card is inside it and says what it does.
      if (!b->object().active_in_hierarchy()) continue;
      ui::Rect br = RectOf(&b->object());
      EXPECT_TRUE(r.contains(br.min) && r.contains(br.max)) << b->object().name();
      // A binding is either a plain function or a named operation on a target. The function
      // returns nothing to judge by, so it counts as working when the dialogue has gone
      // afterwards; an operation on the UI counts when invoke accepts it. Bindings to other
      // targets prove nothing here.
      if (call.fn) {
        call.fn();
        works |= !ui->IsDialogueShown(t);
      } else if (call.target.get() == ui) {
        works |= ui->invoke(call.operation, call.argument);
      }
      break;
    }
    // Stops at the first success, since that press may have closed the dialogue or changed the
    // game under the remaining buttons.
    if (works) break;
  }
  EXPECT_TRUE(works) << to_string(t);
}

INSTANTIATE_TEST_SUITE_P(
    Gameplay, EveryDialogue,
    ::testing::Values(DialogueType::Pause, DialogueType::TimeRewardedVideo, DialogueType::OutofFuel,
                      DialogueType::Objective, DialogueType::LevelFail, DialogueType::LevelComplete,
                      DialogueType::GameComplete, DialogueType::RateUs, DialogueType::NotEnoughCash,
                      DialogueType::ParkingDialogue, DialogueType::ModeVideoDialogue,
                      DialogueType::DeliveryTaskOption, DialogueType::EngineStart, DialogueType::GameOver,
                      DialogueType::DoubleRewardPanel, DialogueType::JobSelection, DialogueType::QuitJob,
                      DialogueType::HealthRewardedVideo, DialogueType::FullScreenMapUI, DialogueType::SetTarget,
                      DialogueType::RemoveTarget, DialogueType::QuitPreviousJob,
                      DialogueType::ModeSelectionUnlock),
    [](const auto& p) { return std::string(to_string(p.param)); });

// Each pedal must lie wholly in the right and lower halves of the screen, and the wheel in the
// left and lower halves. The bindings are compared by operation name, so renaming an input
// operation means changing the names here too.
TEST_F(Layout, PedalsBottomRightSteeringBottomLeftBoundToTheInputs) {
  eng::GameObject* hud = ShowHud();
  MobileInputManager* input = hub->mobile_Input.get();
  struct Pedal {
    const char* name;
    const char* down;
    const char* up;
  };
  for (const Pedal& p : {Pedal{"ThrottlePedal", "ThrottleDown", "ThrottleUp"}, Pedal{"BrakePedal", "BrakeDown", "BrakeUp"}}) {
    eng::GameObject* o = hud->find_child(p.name);
    ASSERT_NE(o, nullptr) << p.name;
    ui::Rect r = RectOf(o);
    EXPECT_GE(r.min.x, 640) << p.name;
    EXPECT_LE(r.max.y, 360) << p.name;
    auto* b = o->get<ui::Button>();
    ASSERT_EQ(b->on_press.size(), 1u);
    ASSERT_EQ(b->on_release.size(), 1u);
    // The target must be this level's own input manager; a binding with the right name on another
    // object would leave the truck without a pedal.
    EXPECT_EQ(b->on_press[0].target.get(), input);
    EXPECT_EQ(b->on_press[0].operation, p.down);
    EXPECT_EQ(b->on_release[0].operation, p.up);
    // A tap in the middle of the pedal lands on it.
    EXPECT_EQ(ui::hit_test(world, kScreen, r.center()).button.get(), b);
  }
  eng::GameObject* wheel = hud->find_child("SteeringWheel");
  ASSERT_NE(wheel, nullptr);
  ui::Rect r = RectOf(wheel);
  EXPECT_LE(r.max.x, 640);
  EXPECT_LE(r.max.y, 360);
  // Both sides are compared as the component base class, which shows that the hub's wheel is the
  // very widget on the HUD and not a second one.
  EXPECT_EQ(static_cast<eng::Component*>(hub->steering_wheel.get()), wheel->get<eng::SteeringWheelWidget>());
}

// Runs the same layout at 16:9, at a long phone shape and at 4:3, because controls anchored to
// opposite edges come closest together on the narrower shapes.
TEST_F(Layout, HudButtonsNeitherOverlapNorLeaveTheScreen) {
  eng::GameObject* hud = ShowHud();
  // Brings up the detach button as well, so the fullest HUD is the one measured.
  ui->DetachButton(true);
  for (eng::Vec2 screen : {eng::Vec2{1280, 720}, eng::Vec2{2340, 1080}, eng::Vec2{1024, 768}}) {
    std::vector<std::pair<std::string, ui::Rect>> rects;
    for (ui::Button* b : ButtonsUnder(hud))
      if (b->object().active_in_hierarchy()) rects.push_back({b->object().name(), ui::screen_rect(b->object(), screen)});
    // Without a minimum, an empty HUD would pass, as the loops below would have nothing to check.
    ASSERT_GE(rects.size(), 12u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const ui::Rect& a = rects[i].second;
      EXPECT_GT(a.size().x, 30) << rects[i].first;
      EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= screen.x && a.max.y <= screen.y) << rects[i].first;
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const ui::Rect& b = rects[j].second;
        // Two rectangles are apart if they are separated along one axis. Touching edges count as
        // apart: a button ending at x = 200 and one starting at x = 200 do not overlap.
        bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
        EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first << " at " << screen.x << "x" << screen.y;
      }
    }
  }
}

TEST_F(Layout, HudSwitchesAreBoundAndShowTheirState) {
  eng::GameObject* hud = ShowHud();
  for (const char* name : {"HandBrakeButton", "GearBoxButton", "CruiseButton", "LeftIndicatorButton", "HazardButton",
                           "RightIndicatorButton", "HeadLightButton", "HornButton", "PauseButton"}) {
    eng::GameObject* o = world.find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* b = o->get<ui::Button>();
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->on_click.empty()) << name;
    EXPECT_TRUE(o->is_descendant_of(hud)) << name;
  }
  // A switch's sprite change is visible: on and off are different pictures.
  ui->OnOffButtonsUpdate(ButtonName::HandBrake, true);
  EXPECT_EQ(world.find("HandBrakeButton")->get<ui::Image>()->sprite, "HandBrakeOn");
  // Goes through invoke with an operation name and an argument, the same route a button's binding
  // takes, so the name lookup is tested along with the pause itself.
  EXPECT_EQ(ui->invoke("ControlsHandling", "Pause"), true);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::Pause));
}

// ---- drawn by the real renderer ----

struct Shot {
  // Four bytes a pixel, rows stored from the top down.
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  eng::Color at(int x, int y) const {  // from the bottom-left
    // Turns the row over, since callers count y from the bottom. In a 1280 x 720 picture the point
    // (1196, 60) is row 659, so its bytes start at (659 * 1280 + 1196) * 4 = 3378864. Points
    // outside the picture are not checked for.
    auto i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
  }
};

class Drawn : public Layout {
 protected:
  // The audio driver is chosen before the backend is made, so that no sound device is needed. The
  // backend draws the world that the base SetUp has loaded, hence that order. Where no window can
  // be opened the tests are skipped, not failed.
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Layout::SetUp();
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{1280, 720, "layout", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) { return testing_support::TakeShot<Shot>(*backend, name); }
  std::unique_ptr<eng::SdlBackend> backend;
};

// The first widget drawn over or under part of `target` (a picture, a label
// or a button, outside its own tree), or "" when it has its place to itself.
std::string CoveredBy(eng::World& world, eng::GameObject* target) {
  const std::vector<ui::Widget> drawn = ui::layout(world, kScreen);
  std::size_t at = drawn.size();
  for (std::size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i].object == target) at = i;
  if (at == drawn.size()) return "(not drawn)";
  const ui::Rect r = drawn[at].rect;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    eng::GameObject* o = drawn[i].object;
    if (i == at) continue;
    if (o->is_descendant_of(target) || target->is_descendant_of(o)) continue;
    auto* img = o->get<ui::Image>();
    auto* txt = o->get<ui::Text>();
    const bool seen = (img && img->enabled() && img->color.a > 0.05f) || (txt && txt->enabled() && !txt->text.empty()) ||
                      o->get<ui::Button>();
    const ui::Rect q = drawn[i].rect;
    const bool apart = r.max.x <= q.min.x + 1 || q.max.x <= r.min.x + 1 || r.max.y <= q.min.y + 1 || q.max.y <= r.min.y + 1;
    if (seen && !apart) return o->name();
  }
  return "";
}

// In the cab view the vehicle panel takes the top edge beside the job and the
// distance, the prompts drop below them, and the free camera's prompt has a
// line of its own under the others; the pause card holds its Settings button.
TEST_F(Drawn, TheReadOutsStayClearInEveryViewAndThePauseCardHoldsItsButtons) {
  ShowHud();
  ui->JobTitle("Crude Barrel Transport");
  ui->Destination(1234);
  ui->destination_distance->object().parent()->set_active(true);
  eng::GameObject* job = ui->job_title->object().parent();
  eng::GameObject* distance = ui->destination_distance->object().parent();
  auto prompt = [&](PromotType t) {
    for (auto& p : ui->prompts)
      if (p.prompt_type == t) return p.ui_element.get();
    return static_cast<eng::GameObject*>(nullptr);
  };
  for (bool cab : {false, true}) {
    SCOPED_TRACE(cab ? "cab view" : "outside");
    ui->DashboardView(cab);
    ui->Prompt(PromotType::MapTarget, true);
    ui->Prompt(PromotType::FreeCam, !cab);  // the free camera is an outside view
    Take(cab ? "readouts_cab" : "readouts_outside");
    EXPECT_EQ(CoveredBy(world, job), "");
    EXPECT_EQ(CoveredBy(world, distance), "");
    EXPECT_EQ(CoveredBy(world, prompt(PromotType::MapTarget)), "");
    if (!cab) {
      EXPECT_EQ(CoveredBy(world, prompt(PromotType::FreeCam)), "");
    }
    for (eng::GameObject* o : {ui->vehicle_info_panel.get(), prompt(PromotType::MapTarget)}) {
      ui::Rect r = RectOf(o);
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= kScreen.x && r.max.y <= kScreen.y + 2) << o->name();
    }
    ui->Prompt(PromotType::FreeCam, false);
    ui->Prompt(PromotType::MapTarget, false);
  }
  ui->DashboardView(false);

  ui->Dialogue(DialogueType::Pause, true);
  Take("pause_card");
  eng::GameObject* card = Panel(DialogueType::Pause)->find_child("Card");
  ASSERT_NE(card, nullptr);
  const ui::Rect cr = RectOf(card);
  int buttons = 0;
  for (ui::Button* b : ButtonsUnder(Panel(DialogueType::Pause))) {
    if (&b->object() == Panel(DialogueType::Pause) || !b->object().active_in_hierarchy()) continue;
    const ui::Rect br = RectOf(&b->object());
    EXPECT_TRUE(cr.contains(br.min) && cr.contains(br.max)) << b->object().name() << " is not on the card";
    ++buttons;
  }
  EXPECT_GE(buttons, 4) << "resume, restart, home and settings";
}

TEST_F(Drawn, HudAndDialoguesShowOnScreen) {
  // Taken with the dialogues and HUD off, as the reference for what lies behind the pedals.
  Shot before = Take("empty");
  ASSERT_EQ(before.w, 1280);
  ShowHud();
  Shot hud = Take("hud");
  // Pedals: the throttle is green, the brake red, where nothing was drawn before.
  eng::Color gas = hud.at(1196, 60), brake = hud.at(1058, 50), bg = before.at(1196, 60);
  EXPECT_GT(gas.g, gas.r + 0.2f);
  EXPECT_GT(brake.r, brake.g + 0.2f);
  // Exactly the pedal's own colour (the world behind may be green too).
  EXPECT_NEAR(gas.r, 0.20f, 0.05f);
  EXPECT_NEAR(gas.g, 0.68f, 0.05f);
  EXPECT_NEAR(gas.b, 0.32f, 0.05f);
  // At least one channel must have moved by 0.02 or more at the throttle's place; otherwise the
  // green found there could have been the scene's own.
  EXPECT_FALSE(std::abs(bg.r - gas.r) < 0.02f && std::abs(bg.g - gas.g) < 0.02f && std::abs(bg.b - gas.b) < 0.02f);
  // The wheel's rim on the left.
  eng::Color rim = hud.at(34 + 6, 22 + 135);
  EXPECT_GT(rim.r + rim.g + rim.b, 1.5f);

  // A dialogue dims the HUD and draws its card in the middle.
  ui->Dialogue(DialogueType::Pause, true);
  Shot pause = Take("pause");
  eng::Color dimmed = pause.at(1196, 60), card = pause.at(640, 360 + 150);
  // The same pixel is read again under the dialogue. A throttle green of 0.68 must fall below
  // about 0.41.
  EXPECT_LT(dimmed.g, gas.g * 0.6f);
  EXPECT_NEAR(card.b, 0.16f, 0.08f);
  ui->Dialogue(DialogueType::Pause, false);

  // An ordinary run ends here. The pictures below carry no checks and are taken only when the
  // variable is set.
  if (!std::getenv("LONGHAUL_SHOTS")) return;
  // Every other dialogue, one picture each, for a person to look at.
  for (auto& d : ui->dialogues) {
    if (d.dialogue_name == DialogueType::GamePlayUI) continue;
    // Each panel is switched off again after its picture, so the next one is not drawn over it.
    d.dialogue->set_active(true);
    if (d.dialogue_name == DialogueType::LevelComplete) ui->level_Complete_btns->set_active(true);
    if (d.dialogue_name == DialogueType::JobSelection)
      for (int i = 0; i < 3; ++i) ui->JobOptions(i, "Company " + std::to_string(i + 1), "");
    Take(to_string(d.dialogue_name));
    d.dialogue->set_active(false);
  }
  for (auto& p : ui->prompts) {
    p.ui_element->set_active(true);
    Take(std::string(to_string(p.prompt_type)) + "Prompt");
    p.ui_element->set_active(false);
  }
}

}  // namespace

namespace {

namespace ui = eng::ui;

class Driving : public GameplayFixture {
 protected:
  ui::Rect RectOf(eng::GameObject* o) { return ui::screen_rect(*o, {1280, 720}); }
  // Past the engine start, every dialogue closed.
  void Start(int level) {
    Load(level);
    // The dialogues are closed after the wait, not before it, so that one opened during the engine
    // start is closed as well.
    ui->EngnieStart();
    Seconds(1.5f);
    for (auto& d : ui->dialogues)
      if (auto* o = d.dialogue.get()) o->set_active(false);
  }
  void Drive(float seconds) {
    hub->vehicle_setting->ResumeVehicle();
    hub->mobile_Input->ThrottleDown();
    Seconds(seconds);
  }
};

// On a road: the truck really drives.
class Rolling : public DriveFixture {
 protected:
  ui::Rect RectOf(eng::GameObject* o) { return ui::screen_rect(*o, {1280, 720}); }
  void Start(int level) {
    Load(level);
    ui->EngnieStart();
    Seconds(1.5f);
    for (auto& d : ui->dialogues)
      if (auto* o = d.dialogue.get()) o->set_active(false);
  }
  // The throttle is pressed and not let go, so the truck is still under power when a test reads
  // its speed afterwards.
  void Drive(float seconds) {
    hub->vehicle_setting->ResumeVehicle();
    input->ThrottleDown();
    Seconds(seconds);
  }
};

// About 7 mm on a phone 68 mm tall at 1280 x 720.
constexpr float kThumb = 74.0f;

TEST_F(Driving, EveryHudAndTutorialControlIsAThumbWide) {
  Load(0);
  // The two tutorial layers carry controls of their own, which must meet the same size as the
  // HUD's.
  std::vector<eng::GameObject*> layers = {ui->DialoguePanel(DialogueType::GamePlayUI), ui->tutorial_ui_gear.get(),
                                          ui->tutorial_ui_race.get()};
  int checked = 0;
  for (eng::GameObject* layer : layers) {
    layer->set_active(true);
    ui->DetachButton(true);
    std::vector<ui::Button*> buttons;
    layer->get_all_in_children(buttons, true);
    for (ui::Button* b : buttons) {
      // A layer can have a button on its own root object; that one is no control and is left out
      // of the measuring.
      if (&b->object() == layer || !b->object().active_in_hierarchy()) continue;
      ui::Rect r = RectOf(&b->object());
      EXPECT_GE(r.size().x, kThumb) << b->object().name();
      EXPECT_GE(r.size().y, kThumb) << b->object().name();
      ++checked;
    }
    layer->set_active(false);
  }
  EXPECT_GE(checked, 20);

  // On a smaller, denser phone (720 pixels over 57 mm) the controls grow with the density.
  world.device().set_screen(1280, 720, 320.0f);
  eng::GameObject* hud = ui->DialoguePanel(DialogueType::GamePlayUI);
  hud->set_active(true);
  std::vector<ui::Button*> buttons;
  hud->get_all_in_children(buttons, true);
  for (ui::Button* b : buttons) {
    if (&b->object() == hud || !b->object().active_in_hierarchy()) continue;
    ui::Rect r = RectOf(&b->object());
    // Converts pixels to millimetres at 320 pixels an inch. A control left at 74 pixels would be
    // only 5.9 mm here and fail; about 88 are needed, so the layout has to follow the device's
    // density and not just the resolution.
    EXPECT_GE(std::min(r.size().x, r.size().y) / 320.0f * 25.4f, 6.95f) << b->object().name();
  }
}

TEST_F(Rolling, TheCameraButtonCyclesTheViewsAndTheCabViewRidesAlong) {
  Start(2);
  ui->DialoguePanel(DialogueType::GamePlayUI)->set_active(true);
  eng::GameObject* button = world.find("CameraButton");
  ASSERT_NE(button, nullptr);
  // The tap must reach the button through everything drawn, before click is called on it directly.
  EXPECT_EQ(ui::hit_test(world, {1280, 720}, RectOf(button).center()).button.get(), button->get<ui::Button>());
  button->get<ui::Button>()->click();
  CameraControl* cams = hub->camera_control.get();
  EXPECT_EQ(cams->current_index, 0);
  EXPECT_TRUE(ui->view_update);  // the vehicle panel went to the top edge with it
  Drive(4.0f);
  EXPECT_GT(hub->TruckSpeed(), 1.0f);
  eng::GameObject* cab = cams->dashboard_camera.get();
  ASSERT_NE(cab, nullptr);
  eng::Camera* main = eng::Camera::main(world);
  // Checked after four seconds of driving, so a main camera left behind where the view was
  // switched would be far more than 5 cm off.
  EXPECT_LT(glm::length(main->object().position() - cab->position()), 0.05f);
  button->get<ui::Button>()->click();
  EXPECT_EQ(cams->current_index, 1);
  EXPECT_FALSE(ui->view_update);
}

TEST_F(Rolling, TheSpeedReadOutShowsThreeTimesTheControllerSpeed) {
  Start(2);
  ui->DialoguePanel(DialogueType::GamePlayUI)->set_active(true);
  Drive(4.0f);
  auto* text = ui->speedo_meter->get<ui::Text>();
  // Above 1, the reading is at least 3, so the comparison below cannot be met by a meter stuck at
  // zero.
  ASSERT_GT(vc->speed(), 1.0f);
  // The product is cut to a whole number, not rounded: a speed of 7.5 gives 22.5 and shows as 22.
  EXPECT_EQ(text->text, std::to_string(static_cast<int>(vc->speed() * 3.0f)));
  EXPECT_NE(text->text, "0");
  EXPECT_EQ(SpeedMeter::Reading(10.0f, -1.0f), 20);  // full brake or reverse held: two times
  EXPECT_EQ(SpeedMeter::Reading(10.0f, 0.5f), 30);
}

TEST_F(Driving, TheGearButtonStaysPutThroughGearChanges) {
  Start(2);
  ui->DialoguePanel(DialogueType::GamePlayUI)->set_active(true);
  eng::GameObject* gear = world.find("GearBoxButton");
  ui::Rect before = RectOf(gear);
  for (int i = 0; i < 3; ++i) {
    hub->mobile_Input->GearValue();
    ui::Rect r = RectOf(gear);
    // Compares the lower-left corner with the one before the first change, not with the previous
    // step, so small shifts cannot add up unnoticed.
    EXPECT_EQ(r.min, before.min);
    EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= 1280 && r.max.y <= 720);
  }
}

TEST_F(Driving, EveryStepOfTheFirstLevelsTutorialSteersAndTheDriveHintSitsAtTheTop) {
  Start(0);
  struct Step {
    eng::GameObject* layer;
    const char* wheel;
  };
  for (const Step& step : {Step{ui->tutorial_ui_gear.get(), "TutorialGearSteeringWheel"},
                           Step{ui->tutorial_ui_race.get(), "TutorialSteeringWheel"}}) {
    SCOPED_TRACE(step.wheel);
    // Just one of the two layers is on at a time, so the hit test below finds the wheel of the
    // step being checked.
    ui->tutorial_ui_gear->set_active(step.layer == ui->tutorial_ui_gear.get());
    ui->tutorial_ui_race->set_active(step.layer == ui->tutorial_ui_race.get());
    eng::GameObject* wheel_obj = step.layer->find_child(step.wheel);
    ASSERT_NE(wheel_obj, nullptr);
    ui::Rect wr = RectOf(wheel_obj);
    // A drag on the tutorial's wheel turns the truck's wheel, which springs back when let go.
    ui::Hit hit = ui::hit_test(world, {1280, 720}, wr.center() + eng::Vec2{0, 100});
    ASSERT_TRUE(hit.drag);
    // The drag starts 100 pixels above the wheel's centre and moves to 100 pixels right of it, a
    // quarter turn clockwise. One frame then passes so that the turn can reach the truck's
    // controller.
    hit.drag->drag_begin(wr.center() + eng::Vec2{0, 100}, wr.center());
    hit.drag->drag_move(wr.center() + eng::Vec2{100, 0});
    Frames(1);
    EXPECT_GT(std::abs(hub->steering_wheel->value()), 0.1f);
    EXPECT_GT(std::abs(hub->truck_vehicle_controller->input().steering()), 0.1f);
    hit.drag->drag_end();
    // Letting go does not centre the wheel at once; it is given two seconds to spring back. This
    // also leaves the second step starting from a straight wheel.
    Seconds(2.0f);
    EXPECT_NEAR(hub->steering_wheel->value(), 0.0f, 1e-3f);
  }
  // The hint sits in the top quarter, clear of the rig in the middle of the view.
  eng::GameObject* hint = ui->tutorial_ui_race->find_child("Hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_GE(RectOf(hint).min.y, 720 * 0.75f);
}

// Fingers on the first level's cards, through the pointer router as a window's touches go: each
// step offers what it asks for (the gear change, the wheel, pause), and a player doing what the
// cards say, watching the speed as a player watches the road, backs onto the trailer and couples.
class FirstLevelByFinger : public Rolling {
 protected:
  ui::PointerRouter router;
  int finger = 0;
  // Where a finger can touch a shown widget named `name`, failing the test with why not.
  eng::Vec2 At(const std::string& name) {
    std::string why = "none is shown";
    for (eng::GameObject* o : world.find_all(name)) {
      ui::TouchPoint tp = ui::touch_point(world, kScreen, *o);
      if (tp.ok) return tp.point;
      why = tp.why;
    }
    ADD_FAILURE() << name << ": " << why;
    return {-1, -1};
  }
  void Touch(const std::string& name) {
    const eng::Vec2 p = At(name);
    router.down(world, kScreen, ++finger, p);
    Frames(1);
    router.up(world, kScreen, finger, p);
    Frames(1);
  }
  bool Shown(eng::ObjectRef o) { return o.get() && o->active_in_hierarchy(); }
};

TEST_F(FirstLevelByFinger, EachCardOffersItsControlsAndFollowingThemCouplesTheTrailer) {
  Load(0);
  Touch("StartGameButton");
  Touch("EngnieStartButton");
  ASSERT_TRUE(Shown(ui->tutorial_ui_gear));
  for (bool gear_step : {true, false}) {
    SCOPED_TRACE(gear_step ? "the gear step" : "the drive step");
    Touch("PauseButton");
    EXPECT_TRUE(ui->IsDialogueShown(DialogueType::Pause));
    Touch("ResumeButton");
    EXPECT_FALSE(ui->IsDialogueShown(DialogueType::Pause));
    if (gear_step) {
      EXPECT_TRUE(Shown(ui->tutorial_ui_gear)) << "pausing leaves the step where it was";
      Touch("TutorialGearButton");
      EXPECT_EQ(input->gear_value, -1);
      EXPECT_TRUE(Shown(ui->tutorial_ui_race));
    }
  }
  Touch("RaceTutorialLayerRemoveButton");
  // The drive step's own D/R: forward and back to reverse, its picture following.
  eng::GameObject* gear = nullptr;
  for (eng::GameObject* o : world.find_all("GearBoxButton"))
    if (o->parent() == ui->tutorial_ui_race.get()) gear = o;
  ASSERT_NE(gear, nullptr);
  Touch("GearBoxButton");
  EXPECT_EQ(input->gear_value, 1);
  EXPECT_EQ(gear->get<ui::Image>()->sprite, "GearBoxOn");
  Touch("GearBoxButton");
  EXPECT_EQ(input->gear_value, -1);
  EXPECT_EQ(gear->get<ui::Image>()->sprite, "GearBoxOff");
  // The step's wheel turns the truck's.
  const eng::Vec2 wheel = At("TutorialSteeringWheel");
  router.down(world, kScreen, ++finger, wheel + eng::Vec2{0, 80});
  router.move(world, kScreen, finger, wheel + eng::Vec2{80, 0});
  Frames(1);
  EXPECT_GT(std::abs(hub->truck_vehicle_controller->input().steering()), 0.1f);
  router.up(world, kScreen, finger, wheel + eng::Vec2{80, 0});
  Seconds(1.5f);

  // "Back up to the trailer: hold GAS to reverse": the trailer stands straight behind.
  const int gas = ++finger;
  bool held = false;
  for (int frame = 0; frame < 60 * 40 && !hub->is_trailer_attach; ++frame) {
    const bool want = vc->speed() < 1.0f;
    if (want && !held) router.down(world, kScreen, gas, At("ThrottlePedal"));
    if (!want && held) router.up(world, kScreen, gas, At("ThrottlePedal"));
    held = want;
    Frames(1);
  }
  if (held) router.up(world, kScreen, gas, {0, 0});
  ASSERT_TRUE(hub->is_trailer_attach) << "the truck is " << vc->forward_velocity() << " m/s";
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::GamePlayUI)) << "coupled: the HUD takes over";
  EXPECT_FALSE(Shown(ui->tutorial_ui_race));
  for (const char* hud : {"ThrottlePedal", "BrakePedal", "GearBoxButton", "PauseButton", "SteeringWheel"}) At(hud);
}

TEST_F(Driving, CardsAreOpaqueAndTheResultTotalWaitsForItsTurn) {
  Load(2);
  for (auto& d : ui->dialogues) {
    if (d.dialogue_name == DialogueType::GamePlayUI || d.dialogue_name == DialogueType::FullScreenMapUI) continue;
    auto* card = d.dialogue->find_child("Card")->get<ui::Image>();
    EXPECT_EQ(card->color.a, 1.0f) << to_string(d.dialogue_name);
  }
  // The distance read-out comes up with its first figure, never as "0m" at the start.
  EXPECT_FALSE(ui->destination_distance->object().parent()->active_self());
  ui->Destination(57);
  EXPECT_TRUE(ui->destination_distance->object().parent()->active_self());
  // The total is not drawn until it counts up.
  auto* total = ui->points_ui[0].total->object().get<ui::Text>();
  EXPECT_FALSE(total->enabled());
  ui->EarnedCash(0, 1000, 200, 50, 10, 1240);
  ui->Dialogue(DialogueType::LevelComplete, true);
  Seconds(1.5f);
  EXPECT_FALSE(total->enabled());
  Seconds(1.5f);
  EXPECT_TRUE(total->enabled());
  EXPECT_EQ(total->text, "1240");
}

TEST_F(Driving, ThePauseSlidersShowTheStoredVolumes) {
  Load(2);
  SoundManager::instance->Music(0.8f);
  SoundManager::instance->Sound(0.25f);
  ui->ControlsHandling(GameplayCommand::Pause);
  EXPECT_FLOAT_EQ(ui->music_slider->value(), 0.8f);
  EXPECT_FLOAT_EQ(ui->sound_slider->value(), 0.25f);
}

}  // namespace
