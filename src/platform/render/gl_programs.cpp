/*
 * Holds the GLSL for the mesh, depth, sky and UI programs, and compiles, links and looks up the
 * uniforms of each. Every source is assembled from a version line, a define carrying the C++ slot
 * count, and a body. A failure at any stage is logged and travels up as a program id of 0, and
 * uniform locations are fetched only once all four programs exist. It needs a current GL context.
 */
#include "platform/render/gl_programs.h"

#include <string>

namespace eng::gl {

namespace {

// Shader sources stay within GLSL ES 3.00; only the version line differs.
#ifdef __EMSCRIPTEN__
const char* kVersion = "#version 300 es\n";
#else
// This goes first in every source, since GLSL allows only white space and comments ahead of
// #version.
const char* kVersion = "#version 330 core\n";
#endif

// Every draw reads its materials from a table of SLOTS slots: a vertex's slot is its copy's first
// slot (an instance attribute, or a constant for a single draw) plus its sub-mesh's index, which
// the upload writes into the vertex. So sub-meshes of many materials, and many copies of a mesh,
// draw in one call.
const char* kMeshVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 a_instance;  // per copy; the identity for a single draw
layout(location = 8) in float a_slot_base;  // per copy: its first slot
layout(location = 9) in float a_sub_slot;   // per vertex: its sub-mesh
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat4 u_light_vp;
uniform vec4 u_slot_uv[SLOTS];  // texture scale, offset
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
flat out int v_slot;
void main() {
  mat4 m = u_model * a_instance;
  vec4 w = m * vec4(a_pos, 1.0);
  // The normal matrix up to its scale: the cofactors, signed so that a mirrored copy keeps its faces.
  mat3 b = mat3(m);
  mat3 cof = mat3(cross(b[1], b[2]), cross(b[2], b[0]), cross(b[0], b[1]));
  v_normal = cof * a_normal * (dot(b[0], cof[0]) < 0.0 ? -1.0 : 1.0);
  int slot = clamp(int(a_slot_base + a_sub_slot + 0.5), 0, SLOTS - 1);
  v_slot = slot;
  v_world = w.xyz;
  v_uv = a_uv * u_slot_uv[slot].xy + u_slot_uv[slot].zw;
  v_color = a_color;
  v_shadow = u_light_vp * w;
  gl_Position = u_view_proj * w;
}
)";

// Colours are squared on the way in and square-rooted on the way out: a stored 0.5 becomes 0.25,
// half light makes it 0.125, and about 0.35 is written. Unlit slots skip weather, light and shadow
// but still get emission and fog. Lamp falloff is raised to the fourth power, so at half its range
// a lamp gives 0.75^4, about 0.32. Linear fog from 10 to 50 keeps half the colour at distance 30.
// The flag tests sit halfway between the whole-number codes, so small float errors cannot pick the
// wrong texture.
const char* kMeshFS = R"(
precision highp float;
precision highp sampler2DShadow;
precision highp sampler2DArray;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
flat in int v_slot;
uniform vec4 u_slot_color[SLOTS];
uniform vec4 u_slot_emission[SLOTS];  // rgb linear, a smoothness
uniform vec4 u_slot_flags[SLOTS];     // texture (-2 its own, -1 none, else its array), layer, unlit, additive
uniform vec4 u_slot_surface[SLOTS];   // metallic, wetness, snow (the scene's weather as far as it reaches the material)
uniform sampler2D u_tex;              // a slot's own texture
uniform sampler2DArray u_array0;      // textures by size and sampling, one layer each
uniform sampler2DArray u_array1;
uniform sampler2DArray u_array2;
uniform sampler2DArray u_array3;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_amb_sky;
uniform vec3 u_amb_ground;
uniform vec3 u_cam_pos;
uniform vec4 u_fog;  // mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
uniform vec3 u_fog_color;
uniform int u_shadow_taps;  // 0 off
uniform float u_shadow_texel;
uniform int u_light_count;
uniform vec4 u_light_pos[8];    // xyz, type (1 point, 2 spot)
uniform vec4 u_light_dir[8];    // xyz, range
uniform vec4 u_light_color[8];  // rgb x intensity, cos outer
uniform vec3 u_env_top;  // the sky it mirrors, linear
uniform vec3 u_env_horizon;
uniform vec3 u_env_ground;
out vec4 o_color;

float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise2(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), f.x), mix(hash2(i + vec2(0.0, 1.0)), hash2(i + vec2(1.0, 1.0)), f.x), f.y);
}
vec3 env_at(vec3 r) {
  return r.y > 0.0 ? mix(u_env_horizon, u_env_top, pow(r.y, 0.6)) : mix(u_env_horizon, u_env_ground, pow(min(-r.y * 3.0, 1.0), 0.5));
}

float shadow() {
  if (u_shadow_taps == 0) return 1.0;
  vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  p.z -= 0.0015;
  // u_shadow_taps per axis, centred on the point; each tap is a filtered 2 x 2 compare.
  float sum = 0.0;
  float h = float(u_shadow_taps - 1) * 0.5;
  for (int y = 0; y < u_shadow_taps; ++y)
    for (int x = 0; x < u_shadow_taps; ++x) {
      vec2 o = (vec2(float(x), float(y)) - h) * u_shadow_texel * 1.2;
      sum += texture(u_shadow_map, vec3(p.xy + o, p.z));
    }
  return sum / float(u_shadow_taps * u_shadow_taps);
}

// The slot is the same over a whole triangle, so every branch here is taken by whole pixel quads.
vec4 surface(vec4 f) {
  if (f.x < -1.5) return texture(u_tex, v_uv);
  if (f.x < -0.5) return vec4(1.0);
  vec3 at = vec3(v_uv, f.y);
  if (f.x < 0.5) return texture(u_array0, at);
  if (f.x < 1.5) return texture(u_array1, at);
  if (f.x < 2.5) return texture(u_array2, at);
  return texture(u_array3, at);
}

void main() {
  vec4 f = u_slot_flags[v_slot];
  vec4 base = u_slot_color[v_slot] * v_color * surface(f);
  if (base.a < 0.02) discard;
  // Light adds up in linear terms: colours are stored gamma-encoded (about squared), the
  // light uniforms come linear, and the result is encoded again at the end.
  vec3 col = base.rgb * base.rgb;
  vec4 glow = u_slot_emission[v_slot];
  if (f.z < 0.5) {
    vec4 weather = u_slot_surface[v_slot];
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 view = normalize(u_cam_pos - v_world);
    float smoothness = glow.a;
    float metal = weather.x;
    // Weather on what faces up: snow in drifts, rain darkening and wetting with puddles.
    float up = clamp(n.y, 0.0, 1.0);
    if (weather.z > 0.0) {
      float drift = noise2(v_world.xz * 0.31) * 0.65 + noise2(v_world.xz * 1.9) * 0.35;
      float s = clamp(weather.z * smoothstep(0.5, 0.9, up) * (0.35 + 1.1 * drift), 0.0, 1.0);
      col = mix(col, vec3(0.8, 0.83, 0.88), s);
      smoothness = mix(smoothness, 0.3, s);
    }
    if (weather.y > 0.0) {
      float puddle = smoothstep(0.35, 0.75, noise2(v_world.xz * 0.23) * 0.7 + noise2(v_world.xz * 1.3) * 0.3);
      float w = weather.y * smoothstep(0.3, 0.85, up) * (0.65 + 0.35 * puddle);
      col *= mix(1.0, 0.42, w);
      smoothness = mix(smoothness, 0.93, w);
    }
    vec3 amb = mix(u_amb_ground, u_amb_sky, n.y * 0.5 + 0.5);
    float nl = max(dot(n, u_sun_dir), 0.0);
    float sh = nl > 0.0 ? shadow() : 1.0;
    vec3 hv = normalize(u_sun_dir + view);
    float highlight = pow(max(dot(n, hv), 0.0), 8.0 + 120.0 * smoothness) * smoothness;
    vec3 light = amb + u_sun_color * nl * sh;
    vec3 specular_light = u_sun_color * highlight * sh;
    for (int i = 0; i < u_light_count; ++i) {
      vec3 d = u_light_pos[i].xyz - v_world;
      float dist = length(d);
      vec3 l = d / max(dist, 1e-4);
      float r = max(u_light_dir[i].w, 1e-3);
      float att = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
      if (u_light_pos[i].w > 1.5) {
        float c = dot(-l, u_light_dir[i].xyz);
        float outer = u_light_color[i].w;
        att *= smoothstep(outer, mix(outer, 1.0, 0.25), c);
      }
      // Squared once more in linear terms: once encoded, a pool's edge falls off as drawn.
      att *= att;
      att *= att;
      light += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;
      // A lamp's highlight: a wet road draws it out into a long reflection.
      float lh = pow(max(dot(n, normalize(l + view)), 0.0), 6.0 + 70.0 * smoothness) * smoothness;
      specular_light += u_light_color[i].rgb * lh * att * 2.0;
    }
    // The sky in smooth surfaces: strongest at grazing angles, in a metal's own colour.
    vec3 r = reflect(-view, n);
    float fres = pow(1.0 - max(dot(n, view), 0.0), 5.0);
    vec3 f0 = mix(vec3(0.04), col, metal);
    vec3 mirror = env_at(r) * (f0 + (1.0 - f0) * fres) * smoothness * smoothness;
    col = col * light * (1.0 - 0.85 * metal) + specular_light + mirror;
  }
  col += glow.rgb;
  if (u_fog.x > 0.5) {
    float dist = length(u_cam_pos - v_world);
    float fo;
    if (u_fog.x < 1.5) fo = clamp((u_fog.z - dist) / max(u_fog.z - u_fog.y, 1e-3), 0.0, 1.0);
    else if (u_fog.x < 2.5) fo = exp(-u_fog.w * dist);
    else fo = exp(-(u_fog.w * dist) * (u_fog.w * dist));
    // A glow fades out in the fog rather than into the fog colour.
    col = mix(f.w > 0.5 ? vec3(0.0) : u_fog_color, col, fo);
  }
  o_color = vec4(sqrt(col), base.a);
}
)";

// The position and copy matrix use the same attribute locations as the mesh program, so a vertex
// array set up for one can feed the other. The matrix fills locations 4 to 7.
const char* kDepthVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 4) in mat4 a_instance;  // per copy; the identity for a single draw
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * (a_instance * vec4(a_pos, 1.0)); }
)";
// The colour is a constant because depth is written without the shader's help. Nothing is
// discarded here, so a triangle covers its full area whatever its texture's alpha. GLSL ES has no
// default float precision in fragment shaders, hence the precision line.
const char* kDepthFS = R"(
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one triangle that covers the
// whole screen without a vertex buffer. It lies on the far plane, so against a buffer cleared to
// 1.0 a strict less-than depth test would reject it, while less-or-equal passes.
const char* kSkyVS = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The view ray is the far point minus the near point of the pixel, each divided by its w, so the
// camera's position cancels out. The cloud plane divides by d.y, hence the 0.01 guard near the
// horizon; a ray 45 degrees up lands 1.6 units from the overhead point. Fog is full at the horizon
// and nearly gone higher up: at d.y = 0.5 it is 1/64 of its amount. Colours are written as they
// come, without the mesh shader's square root.
const char* kSkyFS = R"(
precision highp float;
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec4 u_fog;  // on, amount
uniform vec3 u_fog_color;
out vec4 o_color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
  vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = d.y > 0.0 ? mix(u_horizon, u_top, pow(d.y, 0.6)) : mix(u_horizon, u_ground, pow(-d.y, 0.4));
  float s = max(dot(d, u_sun_dir), 0.0);
  c += u_sun_color * (pow(s, 800.0) * 2.0 + pow(s, 12.0) * 0.15);
  if (d.y > 0.01) {
    // Clouds on a plane overhead, thinning towards the horizon, lit by the sun.
    vec2 q = d.xz / d.y * 1.6;
    float n = noise(q) * 0.6 + noise(q * 2.7 + 3.1) * 0.3 + noise(q * 7.3) * 0.1;
    float cover = smoothstep(0.52, 0.78, n) * smoothstep(0.01, 0.25, d.y);
    vec3 cloud = mix(u_horizon, vec3(1.0), 0.75) * (0.75 + 0.35 * length(u_sun_color) * (0.6 + 0.4 * s));
    c = mix(c, cloud, cover * 0.85);
  }
  if (u_fog.x > 0.5) c = mix(c, u_fog_color, pow(1.0 - abs(d.y), 6.0) * u_fog.y);
  o_color = vec4(c, 1.0);
}
)";

// Locations 1 and 2 mean uv and colour here but normal and uv in the mesh program, so UI vertices
// need an attribute setup of their own.
const char* kUiVS = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";
// In alpha-only mode the red channel is coverage, as in a one-byte font atlas: red 0.5 under a
// colour of alpha 0.8 gives alpha 0.4. The colour itself is not multiplied by coverage, so
// blending has to weigh it by source alpha.
const char* kUiFS = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_alpha_only;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  if (u_alpha_only == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  o_color = v_color * t;
}
)";

// Returns a shader the caller must delete, or 0 after logging the driver's message.
GLuint compile(GLenum type, const char* body, Log& log) {
  GLuint s = glCreateShader(type);
  // Taking SLOTS from kMaterialSlots keeps the shader arrays as long as the table on the C++ side.
  // Each slot costs one vec4 in the vertex shader and four in the fragment shader, so raising the
  // count can run into the driver's uniform limits and fail to build.
  const std::string defines = "#define SLOTS " + std::to_string(kMaterialSlots) + "\n";
  const char* src[3] = {kVersion, defines.c_str(), body};
  // Null lengths mean each piece ends at its terminator. GL copies the text, so the local define
  // string may go away afterwards.
  glShaderSource(s, 3, src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log.error(std::string("Renderer: shader failed: ") + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint program(const char* vs, const char* fs, Log& log) {
  // Both stages compile before either is tested, so one run logs the errors of both.
  GLuint v = compile(GL_VERTEX_SHADER, vs, log), f = compile(GL_FRAGMENT_SHADER, fs, log);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  // Linking can fail although both stages compiled, for example when an input of the fragment
  // shader does not match the vertex shader's output.
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log.error(std::string("Renderer: link failed: ") + buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

bool build_programs(Programs& out, Log& log) {
  // All four are built before the test, so a single start reports every broken program. When the
  // result is false, ids that did build stay in `out` and no locations have been filled in.
  out.mesh.id = program(kMeshVS, kMeshFS, log);
  out.depth.id = program(kDepthVS, kDepthFS, log);
  out.sky.id = program(kSkyVS, kSkyFS, log);
  out.ui.id = program(kUiVS, kUiFS, log);
  if (!out.mesh.id || !out.depth.id || !out.sky.id || !out.ui.id) return false;

  MeshProgram& m = out.mesh;
  // A name that is misspelt, or whose uniform the driver dropped as unused, yields -1, and GL
  // silently ignores uploads to -1. A renamed uniform must therefore change both here and in the
  // shader, as no error will point to it.
  auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
  m.model = at(m.id, "u_model");
  m.view_proj = at(m.id, "u_view_proj");
  m.light_vp = at(m.id, "u_light_vp");
  // For an array the plain name gives the location of element 0, from which a single upload can
  // fill many slots.
  m.slot_uv = at(m.id, "u_slot_uv");
  m.slot_color = at(m.id, "u_slot_color");
  m.slot_emission = at(m.id, "u_slot_emission");
  m.slot_flags = at(m.id, "u_slot_flags");
  // Samplers start out on texture unit 0, and GL refuses a draw in which samplers of different
  // types share a unit. The plain texture, the arrays and the shadow map therefore need separate
  // units before the first mesh draw.
  m.tex = at(m.id, "u_tex");
  // The shader declares u_array0 to u_array3 and surface() picks among exactly those, so a larger
  // kTextureArrays also needs new samplers and branches there.
  for (int i = 0; i < kTextureArrays; ++i) m.arrays[i] = at(m.id, ("u_array" + std::to_string(i)).c_str());
  m.shadow_map = at(m.id, "u_shadow_map");
  // The shader uses this vector without normalising it, so it must have unit length; it points
  // towards the sun.
  m.sun_dir = at(m.id, "u_sun_dir");
  m.sun_color = at(m.id, "u_sun_color");
  m.amb_sky = at(m.id, "u_amb_sky");
  m.amb_ground = at(m.id, "u_amb_ground");
  m.cam_pos = at(m.id, "u_cam_pos");
  m.fog = at(m.id, "u_fog");
  m.fog_color = at(m.id, "u_fog_color");
  // This counts taps per axis, so the cost grows with its square: 3 means nine compares, at
  // offsets of -1.2, 0 and 1.2 texels. At 0 the map is not sampled at all.
  m.shadow_taps = at(m.id, "u_shadow_taps");
  m.shadow_texel = at(m.id, "u_shadow_texel");
  // The shader's light arrays hold 8 entries and its loop runs to this count, so it must not
  // exceed 8.
  m.light_count = at(m.id, "u_light_count");
  m.light_pos = at(m.id, "u_light_pos");
  // For a spot this is the unit direction in which the beam travels, away from the lamp; w is the
  // range for both kinds of light.
  m.light_dir = at(m.id, "u_light_dir");
  // A spot fades in from its outer cosine to a quarter of the way towards 1: with 0.8 it is dark
  // at 0.8 and full at 0.85.
  m.light_color = at(m.id, "u_light_color");
  m.slot_surface = at(m.id, "u_slot_surface");
  m.env_top = at(m.id, "u_env_top");
  m.env_horizon = at(m.id, "u_env_horizon");
  m.env_ground = at(m.id, "u_env_ground");

  out.depth.mvp = at(out.depth.id, "u_mvp");

  // Several names recur from the mesh program, but a location belongs to the program it was asked
  // from, so the two sets cannot be swapped.
  SkyProgram& s = out.sky;
  s.inv_view_proj = at(s.id, "u_inv_view_proj");
  s.top = at(s.id, "u_top");
  s.horizon = at(s.id, "u_horizon");
  s.ground = at(s.id, "u_ground");
  s.sun_dir = at(s.id, "u_sun_dir");
  s.sun_color = at(s.id, "u_sun_color");
  // The layout differs from the mesh program's fog of the same name: x switches it on and y is the
  // amount.
  s.fog = at(s.id, "u_fog");
  s.fog_color = at(s.id, "u_fog_color");

  UiProgram& u = out.ui;
  u.proj = at(u.id, "u_proj");
  u.tex = at(u.id, "u_tex");
  // Uniforms keep their value between draws, so this has to be set again whenever drawing switches
  // between text and images.
  u.alpha_only = at(u.id, "u_alpha_only");
  return true;
}

}  // namespace eng::gl
