// Procedural sprites and an image sized to its sprite by the layout.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/sprites.h"
#include "platform/render/ui_layout.h"

using namespace eng;

namespace {

struct Texel {
  int r, g, b, a;
};

Texel at(const Texture& t, int x, int y) {
  auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2], t.rgba[i + 3]};
}

TEST(Sprites, ShapesCoverWhereTheyShouldAndFadeOverOneTexel) {
  struct Case {
    sprites::Shape shape;
    const char* what;
    bool centre, corner, right_middle, left_middle;  // covered at those points
  };
  const Case cases[] = {
      {sprites::Shape::RoundedBox, "rounded box", true, false, true, true},
      {sprites::Shape::Disc, "disc", true, false, true, true},
      {sprites::Shape::Ring, "ring", false, false, true, true},
      // Head at the right, shaft through the middle; the left edge is beyond the shaft's end.
      {sprites::Shape::Arrow, "arrow", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TexturePtr t = sprites::make("t", c.shape);
    ASSERT_EQ(t->width, 64);
    ASSERT_EQ(t->height, 64);
    EXPECT_FALSE(t->repeat);  // sprites clamp: no bleed from the opposite edge
    auto covered = [&](int x, int y) { return at(*t, x, y).a > 128; };
    EXPECT_EQ(covered(32, 32), c.centre);
    EXPECT_EQ(covered(0, 0), c.corner);
    EXPECT_EQ(covered(58, 32), c.right_middle);
    EXPECT_EQ(covered(1, 32), c.left_middle);
    // Anti-aliased: some texels are partly covered.
    int partial = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) partial += at(*t, x, y).a > 0 && at(*t, x, y).a < 255;
    EXPECT_GT(partial, 8);
  }
}

TEST(Sprites, FillInsideEdgeBandAtTheOutline) {
  sprites::ShapeStyle style;
  style.fill = {1, 0, 0, 1};
  style.edge = {0, 0, 1, 0.5f};
  style.size = 32;
  TexturePtr t = sprites::make("disc", sprites::Shape::Disc, style);
  ASSERT_EQ(t->width, 32);
  Texel centre = at(*t, 16, 16);
  EXPECT_EQ(centre.r, 255);
  EXPECT_EQ(centre.b, 0);
  EXPECT_EQ(centre.a, 255);
  // Two texels inside the outline on the middle row: the edge colour.
  Texel rim = at(*t, 29, 16);
  EXPECT_EQ(rim.r, 0);
  EXPECT_EQ(rim.b, 255);
  EXPECT_NEAR(rim.a, 128, 1);
}

TEST(Sprites, BuiltInsAreTheWhiteShapesAndRegisteredOnesAreFound) {
  TexturePtr circle = find_sprite("circle");
  EXPECT_EQ(circle->rgba, sprites::make("circle", sprites::Shape::Disc)->rgba);
  EXPECT_EQ(find_sprite("rounded")->rgba, sprites::make("rounded", sprites::Shape::RoundedBox)->rgba);
  EXPECT_EQ(find_sprite("circle"), circle);  // made once

  sprites::ShapeStyle style;
  style.fill = {0, 1, 0, 1};
  style.size = 16;
  TexturePtr mine = sprites::make_and_register("test green dot", sprites::Shape::Disc, style);
  EXPECT_EQ(find_sprite("test green dot"), mine);
  EXPECT_EQ(sprite_native_size("test green dot"), Vec2(16, 16));
  EXPECT_EQ(sprite_native_size("circle"), Vec2(64, 64));
  register_sprite("test target", textures::render_target(300, 200));
  EXPECT_FALSE(sprite_native_size("test target").has_value());  // follows its camera, not a fixed size
}

TEST(UiLayout, ImageAskingForItsNativeSizeIsLaidOutAtTheSpritesSize) {
  sprites::ShapeStyle style;
  style.size = 40;
  sprites::make_and_register("test native 40", sprites::Shape::RoundedBox, style);
  World world;
  GameObject* canvas = world.create("Canvas");
  canvas->add<ui::Canvas>();
  GameObject* o = world.create("Icon", canvas);
  auto* rt = o->add<ui::RectTransform>();
  rt->size = {100, 30};
  auto* img = o->add<ui::Image>();
  img->sprite = "test native 40";
  const Vec2 screen{2560, 1440};  // two pixels per reference unit
  EXPECT_EQ(ui::screen_rect(*o, screen).size(), Vec2(200, 60));
  img->set_native_size();
  EXPECT_EQ(ui::screen_rect(*o, screen).size(), Vec2(80, 80));
  EXPECT_EQ(rt->size, Vec2(100, 30));  // the layout reads the sprite; the widget keeps its own size
  bool found = false;
  for (const ui::Widget& w : ui::layout(world, screen))
    if (w.object == o) {
      found = true;
      EXPECT_EQ(w.rect.size(), Vec2(80, 80));
    }
  EXPECT_TRUE(found);
  // Hit-testing follows what is drawn.
  o->add<ui::Button>();
  EXPECT_TRUE(ui::hit_test(world, screen, {1280 + 35, 720}).button);
  EXPECT_FALSE(ui::hit_test(world, screen, {1280 + 45, 720}).button);
  // A disabled image does not size its rectangle.
  img->set_enabled(false);
  EXPECT_EQ(ui::screen_rect(*o, screen).size(), Vec2(200, 60));
}

}  // namespace
