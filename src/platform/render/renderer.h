#pragma once
// The renderer: OpenGL 3.3 core, kept to what OpenGL ES 3.0 also offers.
//
// A frame: cameras that draw into textures first, then the screen cameras in
// increasing depth; each draws the sky (or its background colour), every
// shown mesh renderer on its culling mask inside its far clip and the
// quality's draw distance, then line renderers and transparent materials,
// with fog, flat or gradient ambient light, one directional sun (shadow map
// from quality 1, soft contact spots at quality 0) and the nearest point and
// spot lights. The UI canvases go on top in sorting order.
//
// Needs a current GL context on the calling thread for every call after
// init(). The world's quality level (0..3) picks the QualityProfile. A frame
// only reads the scene: cameras, widgets and settings stay as they are (the
// draw distance shortens a perspective camera's far clip inside the frame only;
// orthographic cameras, the maps seen from high above, keep theirs).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/font.h"
#include "platform/render/ui_layout.h"

namespace eng {

struct RenderStats {
  int cameras = 0;
  int draw_calls = 0;
  int meshes_drawn = 0;
  int meshes_culled = 0;
  std::int64_t triangles = 0;
  int ui_quads = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and loads the font. False (with a logged error)
  // when the context cannot serve; render() then does nothing.
  bool init(Log& log);
  bool ready() const { return ready_; }

  // Draws one frame to the default framebuffer of `width` x `height` pixels.
  void render(World& world, int width, int height);
  // The pixels of the default framebuffer now (RGBA, top row first).
  std::vector<std::uint8_t> read_pixels(int width, int height) const;

  const RenderStats& stats() const { return stats_; }
  Font& font() { return font_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Font font_;
  RenderStats stats_;
  bool ready_ = false;
};

// Draws the world in the render step of each frame.
class RenderSystem : public System {
 public:
  RenderSystem(Renderer& r, int width, int height) : renderer_(r), width_(width), height_(height) {}
  void set_size(int w, int h) {
    width_ = w;
    height_ = h;
  }
  // Off: frames run without being drawn.
  void set_drawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  void render(World& world) override {
    if (drawing_) renderer_.render(world, width_, height_);
  }

 private:
  Renderer& renderer_;
  int width_, height_;
  bool drawing_ = true;
};

// Encodes RGBA pixels (top row first) as PNG; false when the file cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace eng
