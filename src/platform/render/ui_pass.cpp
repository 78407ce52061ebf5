/*
 * Draws the UI over the current framebuffer in few draw calls. Each widget of the layout is turned
 * into coloured, textured triangles, gathered as one piece per image or text, and each piece is
 * sorted into a batch by its texture. Nothing is drawn until all widgets are gathered; then each
 * batch is uploaded and drawn in turn. The texture and atlas spot have to be chosen before
 * vertices are added, because texture coordinates are mapped as each vertex is made.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gl {

namespace {

// Uploaded to the vertex buffer as it stands, so a change here needs the same change in
// ui_vertex_layout(). Positions are screen pixels, already turned.
struct UiVertex {
  Vec2 pos;
  Vec2 uv;
  Vec4 color;
};

// The canvases' widgets, batched by texture. A widget joins the latest batch of its texture when
// nothing drawn since that batch overlaps it; otherwise it starts a batch of its own at the end.
// Widgets that do not overlap can trade places, so the picture is the one drawn in order.
class UiPass {
 public:
  // Keeps references to its arguments, so it must not outlive them; ui_pass() makes one for a
  // single draw.
  UiPass(const UiProgram& p, GLuint vao, GLuint vbo, GpuCache& gpu, const Font& font, GLuint font_tex,
         RenderStats& stats)
      : p_(p), vao_(vao), vbo_(vbo), gpu_(gpu), font_(font), font_tex_(font_tex), stats_(stats) {}

  void draw(World& world, int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly: half-transparent over an empty
    // target leaves alpha 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(p_.id);
    // Maps pixels from the bottom-left corner with y up, the coordinates the layout uses.
    Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
    glUniformMatrix4fv(p_.proj, 1, GL_FALSE, glm::value_ptr(ortho));
    glUniform1i(p_.tex, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    for (const ui::Widget& w : ui::layout(world, screen)) widget(w);
    // The last piece has no following use() to file it, so it is filed here.
    place();
    // Comes after all the atlas lookups made while gathering and before the first batch is drawn.
    gpu_.ui_atlas.refresh();
    for (const Batch& b : batches_) {
      if (b.verts.empty()) continue;
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.tex);
      glUniform1i(p_.alpha_only, b.alpha_only);
      // Replaces the whole buffer for each batch, so every draw starts at vertex 0.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.verts.size() * sizeof(UiVertex)), b.verts.data(),
                   GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.verts.size()));
      ++stats_.draw_calls;
    }
    // Depth testing and culling stay off; whatever draws next must enable them if it needs them.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }

 private:
  // Image, slider and text are added in that order, so an object's text lies over its own picture.
  void widget(const ui::Widget& w) {
    turn_ = w.turn;
    const GameObject* o = w.object;
    const auto* img = o->get<ui::Image>();
    const auto* btn = o->get<ui::Button>();
    // Pressing darkens the colour and leaves alpha alone; a button that is not interactable halves
    // alpha instead. Both affect only the image on the button's own object.
    float tint = btn && btn->pressed() ? 0.78f : 1.0f;
    float dim = btn && !btn->interactable ? 0.5f : 1.0f;
    if (img && img->enabled()) {
      Color c = img->color;
      const TexturePtr tex = find_sprite(img->sprite);
      const Vec4 col{c.r * tint, c.g * tint, c.b * tint, c.a * dim};
      // A filled image is never sliced, as its fill cuts the whole picture.
      if (tex && tex->slice > 0.0f && !img->filled) sliced(w.rect, tex, col, tex->slice_px * w.scale);
      else image(w.rect, tex, col, img->filled, img->fill_method, img->fill_amount);
    }
    if (const auto* sl = o->get<ui::Slider>(); sl && sl->enabled() && !img) {
      // A slider without its own image: track, fill and handle.
      float t = sl->max_value > sl->min_value ? (sl->value() - sl->min_value) / (sl->max_value - sl->min_value) : 0.0f;
      // With a range of 0 to 10 and a value of 2.5, t is 0.25: on a slider 200 pixels wide the
      // fill ends, and the handle is centred, 50 pixels from the left. An empty range gives 0.
      t = std::clamp(t, 0.0f, 1.0f);
      ui::Rect r = w.rect;
      float th = std::max(4.0f, r.size().y * 0.3f);
      ui::Rect track{{r.min.x, r.center().y - th * 0.5f}, {r.max.x, r.center().y + th * 0.5f}};
      image(track, find_sprite("rounded"), {0.1f, 0.1f, 0.12f, 0.75f}, false, 0, 1);
      image(track, find_sprite("rounded"), {0.25f, 0.7f, 1.0f, 1.0f}, true, 0, t);
      // The handle is a square as tall as the rectangle, so at either end half of it sticks out
      // past the track.
      float hs = r.size().y;
      Vec2 hc{r.min.x + r.size().x * t, r.center().y};
      image({hc - hs * 0.5f, hc + hs * 0.5f}, find_sprite("circle"), {1, 1, 1, 1}, false, 0, 1);
    }
    if (const auto* tx = o->get<ui::Text>(); tx && tx->enabled() && font_.loaded() && !tx->text.empty()) {
      use(font_tex_, 1);
      // Glyph coordinates refer to the whole font texture; an atlas spot left from the image
      // before would shift them.
      spot_ = {};
      Color c = tx->color;
      Vec4 col{c.r, c.g, c.b, c.a};
      for (const GlyphQuad& g : font_.layout(tx->text, tx->font_size * w.scale, w.rect, tx->alignment))
        quad(g.p0, g.p1, g.t0, g.t1, col);
    }
  }

  // One draw call's worth of triangles. The bounds start inside out so that the first piece sets
  // them, and they give overlaps() a quick way to say no before it compares piece by piece.
  struct Batch {
    GLuint tex = 0;
    int alpha_only = 0;
    std::vector<UiVertex> verts;
    std::vector<ui::Rect> pieces;  // the screen rectangles of what it holds
    ui::Rect bounds{Vec2(1e9f), Vec2(-1e9f)};
    bool overlaps(const ui::Rect& r) const {
      auto meet = [&](const ui::Rect& a) {
        // Strict comparisons: rectangles that merely share an edge, such as 0 to 10 and 10 to 20,
        // do not overlap.
        return a.min.x < r.max.x && r.min.x < a.max.x && a.min.y < r.max.y && r.min.y < a.max.y;
      };
      if (!meet(bounds)) return false;
      for (const ui::Rect& p : pieces)
        if (meet(p)) return true;
      return false;
    }
  };

  // The piece gathered so far (one image or text) into its batch.
  void place() {
    if (piece_.empty()) return;
    // The box is taken from the turned vertices, so it encloses the widget as it appears on the
    // screen.
    ui::Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (const UiVertex& v : piece_) {
      r.min = glm::min(r.min, v.pos);
      r.max = glm::max(r.max, v.pos);
    }
    Batch* into = nullptr;
    // Searches from the newest batch back. With icons in batch 0 and text in batch 1, a new icon
    // joins batch 0 unless it overlaps some of that text, in which case it starts batch 2 and
    // stays on top.
    for (std::size_t i = batches_.size(); i-- > 0;) {
      Batch& b = batches_[i];
      // Tested before the overlap, since appending to a batch of the same texture keeps the
      // drawing order even where pieces overlap.
      if (b.tex == piece_tex_ && b.alpha_only == piece_alpha_) {
        into = &b;
        break;
      }
      if (b.overlaps(r)) break;
    }
    if (!into) {
      batches_.emplace_back();
      into = &batches_.back();
      into->tex = piece_tex_;
      into->alpha_only = piece_alpha_;
    }
    into->verts.insert(into->verts.end(), piece_.begin(), piece_.end());
    into->pieces.push_back(r);
    into->bounds.min = glm::min(into->bounds.min, r.min);
    into->bounds.max = glm::max(into->bounds.max, r.max);
    piece_.clear();
  }

  // Files the gathered piece first, while the texture it was made for is still the current one.
  void use(GLuint tex, int alpha_only) {
    place();
    piece_tex_ = tex;
    piece_alpha_ = alpha_only;
  }

  // Maps 0 to 1 across the picture into its spot: between 0.25 and 0.5, a coordinate of 0.5
  // becomes 0.375.
  Vec2 uv(Vec2 t) const { return spot_.uv0 + t * (spot_.uv1 - spot_.uv0); }

  // Two triangles sharing the diagonal from p0 to p1. Each corner is turned separately, so p0 and
  // p1 are given unturned.
  void quad(Vec2 p0, Vec2 p1, Vec2 t0, Vec2 t1, Vec4 c) {
    t0 = uv(t0);
    t1 = uv(t1);
    const Vec2 a = turned(p0), b = turned({p1.x, p0.y}), d = turned(p1), e = turned({p0.x, p1.y});
    piece_.insert(piece_.end(), {{a, t0, c}, {b, {t1.x, t0.y}, c}, {d, t1, c},
                                 {a, t0, c}, {d, t1, c}, {e, {t0.x, t1.y}, c}});
    ++stats_.ui_quads;
  }
  // A point of the widget being drawn, turned as it is on the screen.
  Vec2 turned(Vec2 p) const { return turn_.none() ? p : turn_.apply(p); }

  // Nine pieces: corners `corner` pixels square (at most half the image), edges and middle stretched.
  void sliced(const ui::Rect& r, const TexturePtr& tex, Vec4 col, float corner) {
    picture(tex);
    const Vec2 size = r.size();
    // The cap keeps opposite corners from crossing: a corner of 30 on a 100 x 40 image becomes 20,
    // and the middle row has no height.
    const float c = std::min({corner, size.x * 0.5f, size.y * 0.5f});
    const float t = tex->slice;
    const float xs[4] = {r.min.x, r.min.x + c, r.max.x - c, r.max.x}, ys[4] = {r.min.y, r.min.y + c, r.max.y - c, r.max.y};
    const float us[4] = {0.0f, t, 1.0f - t, 1.0f};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], us[j]}, {us[i + 1], us[j + 1]}, col);
  }

  // From the atlas where the picture is in it: its texture coordinates map into its spot there.
  void picture(const TexturePtr& tex) {
    // An atlas hit lets different pictures share one texture, and so one batch.
    GLuint atlas = 0;
    UiAtlas::Spot spot;
    if (gpu_.ui_atlas.find(tex, atlas, spot)) {
      use(atlas, 0);
      spot_ = spot;
    } else {
      use(gpu_.texture(tex).tex, 0);
      spot_ = {};
    }
  }

  // A partial fill cuts the picture rather than squeezing it: rectangle and texture coordinates
  // shrink by the same fraction.
  void image(const ui::Rect& r, const TexturePtr& tex, Vec4 col, bool filled, int method, float fill) {
    picture(tex);
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (!filled || fill >= 1.0f) {
      quad(r.min, r.max, {0, 0}, {1, 1}, col);
    } else if (method == 0) {
      quad(r.min, {r.min.x + r.size().x * fill, r.max.y}, {0, 0}, {fill, 1}, col);
    } else if (method == 1) {
      quad(r.min, {r.max.x, r.min.y + r.size().y * fill}, {0, 0}, {1, fill}, col);
    } else if (fill > 0.0f) {
      // Radial: clockwise from the top, as a fan of thin slices clipped to the box.
      Vec2 c = r.center(), h = r.size() * 0.5f;
      const int seg = 48;
      float end = fill * 6.2831853f;
      auto at = [&](float a) {
        Vec2 d{std::sin(a), std::cos(a)};
        // Stretches the direction until it meets the square's edge: straight up gives (0, 1), and
        // 45 degrees gives the corner (1, 1).
        float k = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
        return Vec2(d.x * k, d.y * k);  // on the unit square
      };
      for (int i = 0; i < seg; ++i) {
        float a0 = end * static_cast<float>(i) / seg, a1 = end * static_cast<float>(i + 1) / seg;
        Vec2 u0 = at(a0), u1 = at(a1);
        // Scaling by the half size fits the square to the box; the same square point, halved and
        // shifted by 0.5, gives the texture coordinate.
        Vec2 p0 = c + u0 * h, p1 = c + u1 * h;
        piece_.insert(piece_.end(), {{turned(c), uv({0.5f, 0.5f}), col},
                                     {turned(p0), uv(u0 * 0.5f + 0.5f), col},
                                     {turned(p1), uv(u1 * 0.5f + 0.5f), col}});
      }
      // The whole fan counts as one quad in the statistics.
      ++stats_.ui_quads;
    }
  }

  const UiProgram& p_;
  GLuint vao_, vbo_;
  GpuCache& gpu_;
  const Font& font_;
  GLuint font_tex_;
  RenderStats& stats_;
  std::vector<Batch> batches_;
  std::vector<UiVertex> piece_;
  UiAtlas::Spot spot_;  // where the current image's picture sits in its texture
  ui::Turn turn_;
  // With piece_alpha_, the key by which place() picks a batch for piece_.
  GLuint piece_tex_ = 0;
  int piece_alpha_ = 0;
};

}  // namespace

// Needs the vertex array and the vertex buffer bound when called, because each attribute pointer
// records the buffer bound at that moment.
void ui_vertex_layout() {
  auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
}

// The batches are built from nothing on each call. The vertex array must already hold the layout
// set by ui_vertex_layout(), since drawing only binds it.
void ui_pass(const UiProgram& p, GLuint vao, GLuint vbo, GpuCache& gpu, const Font& font, GLuint font_tex,
             RenderStats& stats, World& world, int width, int height) {
  UiPass(p, vao, vbo, gpu, font, font_tex, stats).draw(world, width, height);
}

}  // namespace eng::gl
