#pragma once
// Inside the renderer: its GL programs, each with the locations of its
// uniforms looked up once when it links (a draw never asks GL for a name).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: the same GL subset as OpenGL ES 3.0
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include "platform/log/log.h"

namespace eng::gl {

// Point and spot lights the mesh shader takes at most.
inline constexpr int kMaxLights = 8;

struct MeshProgram {
  GLuint id = 0;
  GLint model = -1, view_proj = -1, normal_mat = -1, light_vp = -1, uv_st = -1;
  GLint color = -1, tex = -1, shadow_map = -1, emission = -1, unlit = -1, smooth = -1;
  GLint sun_dir = -1, sun_color = -1, amb_sky = -1, amb_ground = -1, cam_pos = -1;
  GLint fog = -1, fog_color = -1, shadow_taps = -1, shadow_texel = -1;
  GLint light_count = -1, light_pos = -1, light_dir = -1, light_color = -1;
  GLint instanced = -1, additive = -1;
  GLint surface = -1, env_top = -1, env_horizon = -1, env_ground = -1;
};

struct DepthProgram {
  GLuint id = 0;
  GLint mvp = -1, instanced = -1;
};

struct SkyProgram {
  GLuint id = 0;
  GLint inv_view_proj = -1, top = -1, horizon = -1, ground = -1, sun_dir = -1, sun_color = -1;
  GLint fog = -1, fog_color = -1;
};

struct UiProgram {
  GLuint id = 0;
  GLint proj = -1, tex = -1, alpha_only = -1;
};

struct Programs {
  MeshProgram mesh;
  DepthProgram depth;
  SkyProgram sky;
  UiProgram ui;
};

// Compiles and links the four programs (needs a current context). False,
// with the compiler's or linker's message logged, when any fails.
bool build_programs(Programs& out, Log& log);

}  // namespace eng::gl
