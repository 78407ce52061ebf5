// Layout of anchored rectangles and how pointers press buttons and drag sliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/ui_layout.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Checks where widgets land on the screen and which of them a finger reaches. The layout tests
// build small worlds and compare rectangles or drawing order. The pointer tests build on Stage,
// whose buttons report press, release and click to a Clicks component, and feed a PointerRouter
// with down, move, up and cancel for numbered fingers. Their checks then read the order of the
// reports and what the router says about each finger. Coordinates start at the bottom left with y
// going up, and sizes are in reference units, which equal pixels at 1280 x 720.
struct RectCase {
  const char* what;
  // Anchors and pivot are fractions, of the parent and of the widget itself; pos and size are in
  // reference units. Where the anchors differ, size is added to the stretch between them, so it
  // may be negative.
  Vec2 anchor_min, anchor_max, pivot, pos, size;
  Vec2 screen;
  // In screen pixels, after scaling.
  Rect expected;
};

TEST(UiLayout, PlacesRectanglesByAnchorsPivotPositionAndSize) {
  // For the bottom-right case the anchor is x = 1280; 20 to the left puts the right edge at 1260,
  // and a width of 200 the left edge at 1060. The stretched band is 1280 - 40 = 1240 wide and
  // centred, so it runs from 20 to 1260. On the doubled screen the right edge is 2560 - 40 = 2520
  // and the left one 2520 - 400 = 2120.
  const RectCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {1280, 720}, {{590, 335}, {690, 385}}},
      {"bottom-right corner with offset", {1, 0}, {1, 0}, {1, 0}, {-20, 30}, {200, 100}, {1280, 720},
       {{1060, 30}, {1260, 130}}},
      {"top stretched band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 80}, {1280, 720}, {{20, 640}, {1260, 720}}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1280, 720}, {{0, 0}, {1280, 720}}},
      // Twice the reference size: everything scales by 2.
      {"scaled screen", {1, 0}, {1, 0}, {1, 0}, {-20, 30}, {200, 100}, {2560, 1440}, {{2120, 60}, {2520, 260}}},
  };
  for (const auto& c : cases) {
    World world;
    GameObject* canvas = world.create("Canvas");
    canvas->add<Canvas>();
    GameObject* o = world.create("W", canvas);
    auto* rt = o->add<RectTransform>();
    rt->anchor_min = c.anchor_min;
    rt->anchor_max = c.anchor_max;
    rt->pivot = c.pivot;
    rt->anchored_position = c.pos;
    rt->size = c.size;
    Rect r = screen_rect(*o, c.screen);
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f) << c.what;
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f) << c.what;
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f) << c.what;
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f) << c.what;
  }
}

TEST(UiLayout, ChildrenPlaceInsideTheirParentAndPlainObjectsPassItOn) {
  World world;
  GameObject* canvas = world.create("Canvas");
  canvas->add<Canvas>();
  GameObject* panel = world.create("Panel", canvas);
  auto* prt = panel->add<RectTransform>();
  prt->anchor_min = prt->anchor_max = prt->pivot = {0, 0};
  prt->size = {400, 200};
  GameObject* group = world.create("Group", panel);  // no RectTransform
  GameObject* child = world.create("Child", group);
  auto* crt = child->add<RectTransform>();
  // Pins the child's top-right corner to the panel's, at (400, 200), so 50 x 50 starts at (350,
  // 150). Had the plain group not passed the panel's rectangle on, the child would sit in the
  // corner of the screen.
  crt->anchor_min = crt->anchor_max = crt->pivot = {1, 1};
  crt->size = {50, 50};
  Rect r = screen_rect(*child, {1280, 720});
  EXPECT_FLOAT_EQ(r.min.x, 350);
  EXPECT_FLOAT_EQ(r.min.y, 150);
  EXPECT_FLOAT_EQ(r.max.x, 400);
  // An object not under a canvas has no rectangle.
  GameObject* loose = world.create("Loose");
  loose->add<RectTransform>();
  EXPECT_EQ(screen_rect(*loose, {1280, 720}).size(), Vec2(0));
}

TEST(UiLayout, CanvasesGoInSortingOrderAndInactiveWidgetsAreLeftOut) {
  World world;
  std::vector<std::string> made = {"c3", "c1", "c2"};
  // Made in the order 3, 1, 2, so a layout that simply followed creation order would fail.
  const int orders[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    GameObject* c = world.create(made[static_cast<std::size_t>(i)]);
    c->add<Canvas>()->sorting_order = orders[i];
    world.create(made[static_cast<std::size_t>(i)] + "/w", c);
  }
  // Only the child is switched off; its canvas c2 must still be listed.
  world.find("c2")->find_child("c2/w")->set_active(false);
  std::vector<std::string> names;
  for (const Widget& w : layout(world, {1280, 720})) names.push_back(w.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"c1", "c1/w", "c2", "c3", "c3/w"}));
}

// Records the calls it receives in order, each with the name of the button that made it.
struct Clicks : Component {
  ENG_COMPONENT(Clicks)
  ENG_OPERATIONS(Clicks)
  std::vector<std::string> log;
  void Press(const std::string& name) { log.push_back("press:" + name); }
  void Release(const std::string& name) { log.push_back("release:" + name); }
  void Click(const std::string& name) { log.push_back("click:" + name); }
};
// Buttons call these by text, so the names here must match the ones Stage::button binds.
eng::OperationTable Clicks::describe_operations() {
  return eng::OperationTable().add("press", &Clicks::Press).add("release", &Clicks::Release).add("click", &Clicks::Click);
}

// A canvas with buttons that report their presses.
struct Stage {
  World world;
  Vec2 screen{1280, 720};
  GameObject* canvas = nullptr;
  Clicks* sink = nullptr;
  PointerRouter router;
  Stage() {
    canvas = world.create("Canvas");
    canvas->add<Canvas>();
    // The sink is not under a canvas, so it has no rectangle and cannot get in the way of a
    // finger.
    sink = world.create("Sink")->add<Clicks>();
  }
  // One anchor serves as both anchors and as pivot, which pins the button to that point of its
  // parent: {1, 0} with 200 x 200 covers x 1080 to 1280 and y 0 to 200. Without a parent it goes
  // straight onto the stage's canvas.
  Button* button(const std::string& name, Vec2 anchor, Vec2 size, GameObject* parent = nullptr) {
    GameObject* o = world.create(name, parent ? parent : canvas);
    auto* rt = o->add<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = anchor;
    rt->size = size;
    auto* b = o->add<Button>();
    // The button's own name travels as the argument, so a press on Horn is logged as "press:Horn".
    b->on_press.push_back({Ref<Component>(sink), "press", name, {}});
    b->on_release.push_back({Ref<Component>(sink), "release", name, {}});
    b->on_click.push_back({Ref<Component>(sink), "click", name, {}});
    return b;
  }
};
// Joins the test fixture and the stage, so a test body can use world, router and button directly;
// the touch point test makes plain Stage objects instead.
struct RouterFixture : ::testing::Test, Stage {};

TEST_F(RouterFixture, TapInsideClicksAndDragOutsideOnlyReleases) {
  Button* b = button("Horn", {1, 0}, {200, 200});  // bottom-right 200 x 200
  router.down(world, screen, 1, {1200, 100});
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(router.captured(1));
  // Lifted at another point than it went down, but still inside the button, which is enough for a
  // click.
  router.up(world, screen, 1, {1190, 110});
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(sink->log, (std::vector<std::string>{"press:Horn", "release:Horn", "click:Horn"}));
  sink->log.clear();
  router.down(world, screen, 1, {1200, 100});
  // x = 600 lies left of the button, which starts at 1080, so lifting there releases without a
  // click.
  router.move(world, screen, 1, {600, 100});
  router.up(world, screen, 1, {600, 100});
  EXPECT_EQ(sink->log, (std::vector<std::string>{"press:Horn", "release:Horn"}));
  sink->log.clear();
  router.down(world, screen, 2, {100, 600});  // misses
  // A finger that hits no button is not captured, and lifting it reports nothing.
  EXPECT_FALSE(router.captured(2));
  router.up(world, screen, 2, {100, 600});
  EXPECT_TRUE(sink->log.empty());
}

TEST_F(RouterFixture, SeveralFingersHoldSeveralButtonsAtOnce) {
  Button* gas = button("Gas", {1, 0}, {200, 200});
  Button* left = button("Left", {0, 0}, {200, 200});
  router.down(world, screen, 1, {1200, 100});
  router.down(world, screen, 2, {100, 100});
  EXPECT_TRUE(gas->pressed());
  EXPECT_TRUE(left->pressed());
  router.up(world, screen, 2, {100, 100});
  EXPECT_TRUE(gas->pressed());
  EXPECT_FALSE(left->pressed());
  // A second finger on a held button does not press it twice, and it stays
  // pressed until the last finger lifts.
  router.down(world, screen, 3, {1210, 90});
  // Finger 1 lifts inside the button, but finger 3 still holds it, so there is neither a release
  // nor a click yet; the zero clicks counted below cover this moment too.
  router.up(world, screen, 1, {1200, 100});
  EXPECT_TRUE(gas->pressed());
  router.cancel(3);
  EXPECT_FALSE(gas->pressed());
  EXPECT_EQ(std::count(sink->log.begin(), sink->log.end(), "press:Gas"), 1);
  EXPECT_EQ(std::count(sink->log.begin(), sink->log.end(), "click:Gas"), 0);  // cancel is no click
}

TEST_F(RouterFixture, TopmostWidgetTakesThePressAndHiddenOrDisabledOnesNone) {
  Button* under = button("Under", {0.5f, 0.5f}, {300, 300});
  GameObject* top_canvas = world.create("Dialogue");
  top_canvas->add<Canvas>()->sorting_order = 10;
  Button* over = button("Over", {0.5f, 0.5f}, {100, 100}, top_canvas);
  // Over covers x 590 to 690 and Under 490 to 790, so 640 lies in both and 560 in Under alone.
  EXPECT_EQ(hit_test(world, screen, {640, 360}).button.get(), over);
  EXPECT_EQ(hit_test(world, screen, {560, 360}).button.get(), under);
  // A button that cannot be pressed still stops the finger: what lies under it is covered.
  over->interactable = false;
  EXPECT_FALSE(hit_test(world, screen, {640, 360}).button);
  // Once inactive, the button no longer covers anything, unlike one that merely cannot be pressed.
  over->object().set_active(false);
  EXPECT_EQ(hit_test(world, screen, {640, 360}).button.get(), under);
  under->object().set_active(false);
  EXPECT_FALSE(hit_test(world, screen, {640, 360}).button);
  // Later siblings draw (and take presses) over earlier ones.
  Button* a = button("A", {0, 1}, {100, 100});
  Button* b = button("B", {0, 1}, {100, 100});
  // Both buttons cover x 0 to 100 and y 620 to 720; only the order of creation decides between
  // them.
  EXPECT_EQ(hit_test(world, screen, {50, 670}).button.get(), b);
  (void)a;
}

TEST_F(RouterFixture, APictureStopsTheFingerAndAButtonsOwnIconPassesItOn) {
  Button* b = button("Claim", {0.5f, 0.5f}, {200, 100});
  // A child of the button, which is what sets it apart from the card below: that one hangs on the
  // canvas.
  GameObject* icon = world.create("Icon", &b->object());
  icon->add<RectTransform>()->size = {60, 60};
  icon->add<Image>();
  // The icon inside the button passes the press to it.
  router.down(world, screen, 1, {640, 360});
  EXPECT_TRUE(b->pressed());
  router.up(world, screen, 1, {640, 360});
  // A card drawn over the button takes the finger: no press, and the world does not see it either.
  GameObject* card = world.create("Card", canvas);
  card->add<RectTransform>()->size = {400, 300};
  card->add<Image>();
  router.down(world, screen, 2, {640, 360});
  EXPECT_FALSE(b->pressed());
  // The two answers differ on purpose: no button took the finger, so it is not captured, yet it is
  // over the interface, so the world must not react to it.
  EXPECT_FALSE(router.captured(2));
  EXPECT_TRUE(router.over_ui(2));
  router.up(world, screen, 2, {640, 360});
  EXPECT_FALSE(router.over_ui(2));
  // The one click comes from the tap on the icon; the tap on the card added none.
  EXPECT_EQ(std::count(sink->log.begin(), sink->log.end(), "click:Claim"), 1);
}

// Where a script's finger touches a widget, and why it cannot.
TEST(TouchPoint, IsTheMiddleOfTheVisiblePartOrSaysWhatStopsAFinger) {
  struct Case {
    const char* what;
    // Changes a fresh stage after its target button was made, so whatever it adds to the same
    // canvas lies on top of the target.
    std::function<void(Stage&, Button&)> arrange;
    bool ok;
    Vec2 point;       // when ok
    const char* why;  // when not
  };
  // Puts a picture over the target and returns the Image, so that a case can make it clear or let
  // touches through.
  auto card = [](Stage& f, Vec2 pos, Vec2 size) {
    GameObject* c = f.world.create("Card", f.canvas);
    auto* rt = c->add<RectTransform>();
    rt->anchored_position = pos;
    rt->size = size;
    return c->add<Image>();
  };
  // The target covers x 540 to 740 and y 310 to 410. In the half-covered case the card starts at x
  // = 640, which leaves 540 to 640 in view, with its middle at 590.
  const Case cases[] = {
      {"in plain view", [](Stage&, Button&) {}, true, {640, 360}, ""},
      {"right half covered", [&](Stage& f, Button&) { card(f, {100, 0}, {200, 200}); }, true, {590, 360}, ""},
      {"wholly covered", [&](Stage& f, Button&) { card(f, {0, 0}, {300, 300}); }, false, {}, "covered by \"Card\""},
      {"under a decoration that lets touches through",
       [&](Stage& f, Button&) { card(f, {0, 0}, {300, 300})->blocks_pointer = false; }, true, {640, 360}, ""},
      {"under a clear picture", [&](Stage& f, Button&) { card(f, {0, 0}, {300, 300})->color.a = 0; }, true,
       {640, 360}, ""},
      {"under a button of a dialogue above",
       [](Stage& f, Button&) {
         GameObject* top = f.world.create("Dialogue");
         // The higher sorting order puts this canvas above the target's, so its button covers the
         // target without being a sibling.
         top->add<Canvas>()->sorting_order = 5;
         f.button("Ok", {0.5f, 0.5f}, {400, 400}, top);
       },
       false, {}, "covered by \"Ok\""},
      {"not interactable", [](Stage&, Button& b) { b.interactable = false; }, false, {}, "not interactable"},
      {"hidden", [](Stage&, Button& b) { b.object().set_active(false); }, false, {}, "hidden"},
      {"moved off the screen",
       [](Stage&, Button& b) { b.object().get<RectTransform>()->anchored_position = {2000, 0}; }, false, {},
       "off-screen"},
  };
  for (const Case& c : cases) {
    // A new stage for each case, since the cases move, hide or cover things.
    Stage f;
    Button* target = f.button("Target", {0.5f, 0.5f}, {200, 100});
    c.arrange(f, *target);
    TouchPoint tp = touch_point(f.world, f.screen, target->object());
    EXPECT_EQ(tp.ok, c.ok) << c.what << ": " << tp.why;
    if (c.ok) {
      EXPECT_NEAR(tp.point.x, c.point.x, 4.0f) << c.what;
      EXPECT_NEAR(tp.point.y, c.point.y, 4.0f) << c.what;
      // The router really sends a finger there to the target.
      EXPECT_EQ(hit_test(f.world, f.screen, tp.point).button.get(), target) << c.what;
    } else {
      // The explanation must name both the cause and the widget that was asked for.
      EXPECT_NE(tp.why.find(c.why), std::string::npos) << c.what << ": " << tp.why;
      EXPECT_NE(tp.why.find("\"Target\""), std::string::npos) << c.what << ": names the widget: " << tp.why;
    }
  }
}

// The slider spans x 0 to 400 for values 0 to 10, so x = 100 gives 100 / 400 * 10 = 2.5 and x =
// 300 gives 7.5.
TEST_F(RouterFixture, SliderFollowsTheFingerThatGrabbedIt) {
  GameObject* o = world.create("Volume", canvas);
  auto* rt = o->add<RectTransform>();
  rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
  rt->size = {400, 40};
  auto* s = o->add<Slider>();
  s->min_value = 0;
  s->max_value = 10;
  std::vector<float> heard;
  s->on_value_changed.push_back([&](float v) { heard.push_back(v); });
  router.down(world, screen, 5, {100, 20});
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  router.move(world, screen, 5, {300, 500});  // off the slider, still dragging
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
  // Beyond the right end the value stops at max_value: x = 900 would work out to 22.5 but gives
  // 10.
  router.move(world, screen, 5, {900, 20});
  EXPECT_FLOAT_EQ(s->value(), 10.0f);
  router.up(world, screen, 5, {900, 20});
  // The finger has been lifted, so this move must change nothing and notify nobody.
  router.move(world, screen, 5, {0, 20});
  EXPECT_FLOAT_EQ(s->value(), 10.0f);
  EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f, 10.0f}));
}

}  // namespace
