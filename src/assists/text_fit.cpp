#include "assists/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assists {

namespace ui = eng::ui;

namespace {

constexpr eng::Vec2 kScreen = ui::kReferenceResolution;
constexpr float kPadX = 9.0f, kPadY = 2.0f;  // the glyphs keep this clear of their rectangle's edges (or what they kept)
constexpr float kScreenMargin = 8.0f;        // a grown card keeps this clear of the screen's edges
constexpr float kClearance = 24.0f;          // a text keeps this clear of its neighbours (or what it kept)

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Empty(const ui::Rect& r) { return r.max.x <= r.min.x || r.max.y <= r.min.y; }

// Whatever may show beside a text, now or later (a notice's picture comes and goes with it).
bool Shows(eng::GameObject& o) {
  if (o.get<ui::Image>()) return true;
  if (auto* t = o.get<ui::Text>(); t && !t->text.empty()) return true;
  return false;
}

struct Entry {
  eng::GameObject* object;
  ui::Text* text;
  float floor;  // the size it had
  // Clearance kept from the rectangle's left, bottom, right and top edges.
  float margin[4] = {kPadX, kPadY, kPadX, kPadY};
};

void Collect(eng::GameObject& o, std::vector<Entry>& out) {
  if (auto* t = o.get<ui::Text>(); t && !t->text.empty()) out.push_back({&o, t, t->font_size});
  for (eng::GameObject* c : o.children()) Collect(*c, out);
}

// No closer to an edge than the padding, or than the text already came at the size it had.
void ReadMargins(const eng::Font& font, Entry& e) {
  const ui::Rect r = ui::screen_rect(*e.object, kScreen);
  const ui::Rect ink = InkBox(font, e.text->text, e.floor, r, e.text->alignment);
  if (Empty(ink)) return;
  const float had[4] = {ink.min.x - r.min.x, ink.min.y - r.min.y, r.max.x - ink.max.x, r.max.y - ink.max.y};
  for (int k = 0; k < 4; ++k) e.margin[k] = std::min(e.margin[k], had[k]);
  // Words wrap at the rectangle's own edges: texts that can wrap may come up to them.
  if (e.text->text.find(' ') != std::string::npos) e.margin[0] = e.margin[2] = std::min(0.0f, e.margin[0]);
}

// The widgets a text must stay off: its siblings and children that show something
// and that its glyphs kept off at the size it had.
std::vector<ui::Rect> Obstacles(const eng::Font& font, const Entry& e) {
  std::vector<ui::Rect> out;
  const ui::Rect r = ui::screen_rect(*e.object, kScreen);
  const ui::Rect ink = InkBox(font, e.text->text, e.floor, r, e.text->alignment);
  std::vector<eng::GameObject*> near(e.object->children().begin(), e.object->children().end());
  if (eng::GameObject* p = e.object->parent())
    for (eng::GameObject* s : p->children())
      if (s != e.object) near.push_back(s);
  for (eng::GameObject* n : near) {
    if (!Shows(*n)) continue;
    const ui::Rect nr = ui::screen_rect(*n, kScreen);
    if (Empty(nr) || (!Empty(ink) && Overlap(ink, nr))) continue;
    if (!Empty(r) && nr.min.x <= r.min.x && nr.max.x >= r.max.x && nr.min.y <= r.min.y && nr.max.y >= r.max.y)
      continue;  // a backdrop behind the whole text
    // A picture beside the text may be drawn a little wider than its rectangle: the text
    // keeps half the gap it had from it, up to kClearance.
    float gap = 0.0f;
    if (!Empty(ink) && nr.min.y < ink.max.y && ink.min.y < nr.max.y)
      gap = std::clamp(0.5f * std::max(nr.min.x - ink.max.x, ink.min.x - nr.max.x), 0.0f, kClearance);
    out.push_back({{nr.min.x - gap, nr.min.y}, {nr.max.x + gap, nr.max.y}});
  }
  return out;
}

bool Fits(const eng::Font& font, const Entry& e, float px, const ui::Rect& r, const std::vector<ui::Rect>& obstacles) {
  const ui::Rect ink = InkBox(font, e.text->text, px, r, e.text->alignment);
  if (Empty(ink)) return true;
  if (ink.min.x < r.min.x + e.margin[0] - 0.5f || ink.max.x > r.max.x - e.margin[2] + 0.5f) return false;
  if (ink.min.y < r.min.y + e.margin[1] - 0.5f || ink.max.y > r.max.y - e.margin[3] + 0.5f) return false;
  for (const ui::Rect& o : obstacles)
    if (Overlap(ink, o)) return false;
  return true;
}

eng::GameObject* CardOf(eng::GameObject& o) {
  eng::GameObject* p = o.parent();
  return p && p->name() == "Card" && p->get<ui::RectTransform>() ? p : nullptr;
}

// Makes the text `dy` taller downwards and its card as much taller, moving what lay
// below the text on the card down with it; false (and nothing changed) when the
// card would no longer fit on the screen.
bool GrowCard(eng::GameObject& text_object, eng::GameObject& card, float dy) {
  auto* trt = text_object.get<ui::RectTransform>();
  auto* crt = card.get<ui::RectTransform>();
  if (!trt || !crt) return false;
  const ui::Rect card_before = ui::screen_rect(card, kScreen);
  if (card_before.size().y + dy > kScreen.y - 2.0f * kScreenMargin) return false;
  const ui::Rect text_before = ui::screen_rect(text_object, kScreen);
  struct Below {
    eng::GameObject* o;
    float from_top;
  };
  std::vector<Below> below;
  for (eng::GameObject* s : card.children()) {
    if (s == &text_object || !s->get<ui::RectTransform>()) continue;
    const ui::Rect sr = ui::screen_rect(*s, kScreen);
    if (sr.max.y <= text_before.min.y + 0.5f) below.push_back({s, card_before.max.y - sr.max.y});
  }
  crt->size.y += dy;
  // Growing from its top edge: the text's pivot decides which way its rectangle grows.
  const float top_shift = dy * (1.0f - trt->pivot.y);
  trt->size.y += dy;
  trt->anchored_position.y += top_shift;
  const ui::Rect card_after = ui::screen_rect(card, kScreen);
  const ui::Rect text_after = ui::screen_rect(text_object, kScreen);
  trt->anchored_position.y += (card_after.max.y - text_after.max.y) - (card_before.max.y - text_before.max.y);
  for (const Below& b : below) {
    auto* rt = b.o->get<ui::RectTransform>();
    const float from_top = card_after.max.y - ui::screen_rect(*b.o, kScreen).max.y;
    rt->anchored_position.y -= b.from_top + dy - from_top;
  }
  return true;
}

}  // namespace

const eng::Font* InterfaceFont() {
  static const eng::Font* font = [] {
    static eng::Font f;
    return f.load() ? &f : nullptr;
  }();
  return font;
}

ui::Rect InkBox(const eng::Font& font, std::string_view text, float px, const ui::Rect& rect, int alignment) {
  ui::Rect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  const std::vector<eng::GlyphQuad> quads = font.layout(text, px, rect, alignment);
  if (quads.empty()) return {};
  for (const eng::GlyphQuad& q : quads) {
    box.min = glm::min(box.min, glm::min(q.p0, q.p1));
    box.max = glm::max(box.max, glm::max(q.p0, q.p1));
  }
  return box;
}

FitReport EnlargeAndFit(eng::GameObject& root, const eng::Font& font, float scale) {
  FitReport report;
  std::vector<Entry> entries;
  Collect(root, entries);
  // Obstacles are read at the sizes everything had, before any text moves.
  std::vector<std::vector<ui::Rect>> obstacles;
  obstacles.reserve(entries.size());
  for (Entry& e : entries) {
    ReadMargins(font, e);
    obstacles.push_back(Obstacles(font, e));
  }
  std::vector<eng::GameObject*> grown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const float want = e.floor * scale;
    ui::Rect r = ui::screen_rect(*e.object, kScreen);
    if (Fits(font, e, want, r, obstacles[i])) {
      e.text->font_size = want;
      continue;
    }
    if (eng::GameObject* card = CardOf(*e.object)) {
      // More lines on a taller card: as tall as the wrapped text needs at the asked size
      // (the lines are centred as a block, the glyphs not quite: a second step takes up the rest).
      bool grew = false;
      for (int step = 0; step < 3; ++step) {
        const ui::Rect ink = InkBox(font, e.text->text, want, r, e.text->alignment);
        const float short_by = std::max(r.min.y + e.margin[1] - ink.min.y, ink.max.y - (r.max.y - e.margin[3]));
        if (Empty(ink) || short_by <= 0.0f) break;
        if (!GrowCard(*e.object, *card, std::ceil(2.0f * short_by + 1.0f))) break;
        grew = true;
        r = ui::screen_rect(*e.object, kScreen);
      }
      if (grew) {
        if (std::find(grown.begin(), grown.end(), card) == grown.end()) grown.push_back(card);
        // Rows below moved with the text: what each text must stay off is read afresh.
        for (std::size_t k = i; k < entries.size(); ++k) obstacles[k] = Obstacles(font, entries[k]);
        if (Fits(font, e, want, r, obstacles[i])) {
          e.text->font_size = want;
          continue;
        }
      }
    }
    // The largest size between the old and the asked one that fits.
    float lo = e.floor, hi = want;
    if (!Fits(font, e, lo, r, obstacles[i])) {
      e.text->font_size = e.floor;
      ++report.held_back;
      continue;
    }
    for (int k = 0; k < 12; ++k) {
      const float mid = 0.5f * (lo + hi);
      (Fits(font, e, mid, r, obstacles[i]) ? lo : hi) = mid;
    }
    e.text->font_size = lo;
    ++report.held_back;
  }
  report.grown_cards = static_cast<int>(grown.size());
  return report;
}

}  // namespace assists
