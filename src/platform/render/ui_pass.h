#pragma once
// Inside the renderer: the UI pass, drawing the canvases over the frame.
#include "platform/render/gl_resources.h"
#include "platform/render/renderer.h"

namespace eng::gl {

// Attributes of the UI stream buffer, for the bound vertex array and buffer.
void ui_vertex_layout();

// The canvases' widgets in draw order, batched by texture, over the whole
// `width` x `height` screen.
void ui_pass(const UiProgram& p, GLuint vao, GLuint vbo, GpuCache& gpu, const Font& font, GLuint font_tex,
             RenderStats& stats, World& world, int width, int height);

}  // namespace eng::gl
