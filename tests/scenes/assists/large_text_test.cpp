// Larger text on the gameplay interface as the game builds it, measured with
// the font the renderer draws with: every text of the HUD, the prompts, the
// dialogues and the settings panel keeps its glyphs inside its own rectangle
// and on the screen; texts with room are a quarter larger, and a dialogue
// whose body needs more lines grows taller with its buttons below the text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assists/accessibility.h"
#include "assists/text_fit.h"
#include "settings/assist_settings.h"
#include "platform/render/ui_layout.h"
#include "support/drive_fixture.h"

namespace {

namespace ui = eng::ui;
const eng::Vec2 kScreen = ui::kReferenceResolution;

std::string PathOf(eng::GameObject* o) {
  std::string p;
  for (; o; o = o->parent()) p = "/" + o->name() + p;
  return p;
}

bool Inside(const ui::Rect& in, const ui::Rect& out) {
  return in.min.x >= out.min.x - 0.5f && in.max.x <= out.max.x + 0.5f && in.min.y >= out.min.y - 0.5f &&
         in.max.y <= out.max.y + 0.5f;
}

struct Shown {
  float size = 0;
  ui::Rect rect, ink;
};

class LargeText : public DriveFixture {
 protected:
  // Every text under the interface, by its path, as laid out.
  std::map<std::string, Shown> Texts(int large) {
    Load(1, [large](eng::PrefStore& p) { p.set_int(assists::kLargeText, large); });
    std::map<std::string, Shown> out;
    std::vector<ui::Text*> texts;
    ui->object().get_all_in_children(texts, true);
    for (ui::Text* t : texts) {
      if (t->text.empty()) continue;
      Shown s;
      s.size = t->font_size;
      s.rect = ui::screen_rect(t->object(), kScreen);
      s.ink = assists::InkBox(*font, t->text, t->font_size, s.rect, t->alignment);
      out[PathOf(&t->object())] = s;
    }
    return out;
  }
  const eng::Font* font = assists::InterfaceFont();
};

TEST_F(LargeText, EveryTextStaysInsideItsRectangleAndTheRoomyOnesAreAQuarterLarger) {
  if (!font) GTEST_SKIP() << "no font file to measure with";
  const std::map<std::string, Shown> normal = Texts(0);
  const std::map<std::string, Shown> large = Texts(1);
  const float scale = world.find_component<AccessibilityOptions>()->text_scale;
  ASSERT_EQ(normal.size(), large.size());
  int enlarged = 0;
  for (const auto& [path, s] : large) {
    SCOPED_TRACE(path);
    const Shown& n = normal.at(path);
    EXPECT_GE(s.size, n.size - 1e-3f) << "never smaller than without large text";
    EXPECT_LE(s.size, n.size * scale + 1e-3f);
    const ui::Rect screen{{0, 0}, kScreen};
    if (Inside(n.ink, n.rect)) {
      EXPECT_TRUE(Inside(s.ink, s.rect)) << "glyphs spill out of the rectangle";
    }
    if (Inside(n.ink, screen)) {
      EXPECT_TRUE(Inside(s.ink, screen)) << "glyphs off the screen";
    }
    if (s.size > n.size * scale - 1e-3f) ++enlarged;
  }
  EXPECT_GT(enlarged, static_cast<int>(large.size()) * 3 / 4) << "most texts have room to grow: " << enlarged << " of " << large.size();
}

}  // namespace
namespace {

// The fitting on a small interface of its own: a dialogue card whose body needs
// more lines at the larger size, and a narrow button whose one word cannot wrap.
TEST(TextFit, ACardGrowsForItsWrappedBodyAndAWordTooWideIsSetAsLargeAsItsButtonAllows) {
  const eng::Font* font = assists::InterfaceFont();
  if (!font) GTEST_SKIP() << "no font file to measure with";
  eng::World w;
  eng::GameObject* canvas = w.create("Canvas");
  canvas->add<ui::Canvas>();
  canvas->add<ui::RectTransform>()->anchor_max = {1, 1};
  canvas->get<ui::RectTransform>()->anchor_min = {0, 0};
  canvas->get<ui::RectTransform>()->size = {0, 0};
  auto widget = [&](eng::GameObject* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
    eng::GameObject* o = w.create(name, parent);
    auto* rt = o->add<ui::RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = anchor;
    rt->anchored_position = pos;
    rt->size = size;
    return o;
  };
  auto text = [](eng::GameObject* o, const char* s, float size) {
    auto* t = o->add<ui::Text>();
    t->text = s;
    t->font_size = size;
    return t;
  };
  eng::GameObject* card = widget(canvas, "Card", {0.5f, 0.5f}, {0, 0}, {600, 320});
  card->add<ui::Image>();
  ui::Text* title = text(widget(card, "Title", {0.5f, 1}, {0, -18}, {560, 56}), "A long day", 34);
  ui::Text* body = text(widget(card, "Body", {0.5f, 1}, {0, -84}, {520, 90}),
                        "Three lines of words that fill the card's body at the size it has, and need a fourth "
                        "and a fifth once they grow by a quarter.",
                        24);
  eng::GameObject* row = widget(card, "Button", {0.5f, 0}, {0, 28}, {240, 76});
  row->add<ui::Image>();
  text(row, "Fine", 26);
  eng::GameObject* narrow = widget(canvas, "Narrow", {0, 0}, {40, 40}, {86, 78});
  narrow->add<ui::Image>();
  ui::Text* word = text(narrow, "Wipers", 20);

  const ui::Rect card_before = ui::screen_rect(*card, kScreen);
  const assists::FitReport report = assists::EnlargeAndFit(*canvas, *font, 1.25f);
  EXPECT_EQ(report.grown_cards, 1);

  auto ink = [&](ui::Text* t) {
    return assists::InkBox(*font, t->text, t->font_size, ui::screen_rect(t->object(), kScreen), t->alignment);
  };
  auto rect = [&](eng::GameObject* o) { return ui::screen_rect(*o, kScreen); };
  EXPECT_FLOAT_EQ(title->font_size, 34 * 1.25f);
  EXPECT_FLOAT_EQ(body->font_size, 24 * 1.25f) << "the body wraps to more lines at the full size";
  EXPECT_TRUE(Inside(ink(body), rect(&body->object())));
  const ui::Rect card_after = rect(card);
  EXPECT_GT(card_after.size().y, card_before.size().y);
  EXPECT_TRUE(Inside(card_after, {{0, 0}, kScreen}));
  EXPECT_NEAR(card_after.max.y - rect(&title->object()).max.y, 18, 0.5f) << "the title keeps its place at the top";
  EXPECT_GE(ink(body).min.y, rect(row).max.y) << "the button stays below the body's last line";
  EXPECT_TRUE(Inside(rect(row), card_after));

  EXPECT_GT(word->font_size, 20.0f);
  EXPECT_LT(word->font_size, 25.0f) << "one word cannot wrap: as large as the button allows";
  EXPECT_TRUE(Inside(ink(word), rect(narrow)));
}

}  // namespace
