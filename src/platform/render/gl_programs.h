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
// Materials one draw of the mesh shader takes (its slot table; SLOTS in the shaders).
inline constexpr int kMaterialSlots = 32;
// Texture arrays the mesh shader samples, each of one size and sampling; their units follow the
// own texture (unit 0) and the shadow map (unit 1).
inline constexpr int kTextureArrays = 4;
inline constexpr int kFirstArrayUnit = 2;

// Vertex attributes beyond the vertex's own: a copy's model matrix (four columns), its first
// material slot, and the vertex's sub-mesh slot.
inline constexpr GLuint kInstanceAttribute = 4;
inline constexpr GLuint kSlotBaseAttribute = 8;
inline constexpr GLuint kSubSlotAttribute = 9;

struct MeshProgram {
  GLuint id = 0;
  GLint model = -1, view_proj = -1, light_vp = -1;
  GLint slot_uv = -1, slot_color = -1, slot_emission = -1, slot_flags = -1;
  GLint tex = -1, arrays[kTextureArrays] = {-1, -1, -1, -1}, shadow_map = -1;
  GLint sun_dir = -1, sun_color = -1, amb_sky = -1, amb_ground = -1, cam_pos = -1;
  GLint fog = -1, fog_color = -1, shadow_taps = -1, shadow_texel = -1;
  GLint light_count = -1, light_pos = -1, light_dir = -1, light_color = -1;
  GLint slot_surface = -1, env_top = -1, env_horizon = -1, env_ground = -1;
};

struct DepthProgram {
  GLuint id = 0;
  GLint mvp = -1;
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
