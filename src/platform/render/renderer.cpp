#define GL_GLEXT_PROTOTYPES 1
#include "platform/render/renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <array>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

namespace eng {

namespace {

constexpr int kMaxLights = 8;

// Shader sources stay within GLSL ES 3.00; only the version line differs.
const char* kVersion = "#version 330 core\n";

const char* kMeshVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_mat;
uniform mat4 u_light_vp;
uniform vec4 u_uv_st;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normal_mat * a_normal;
  v_uv = a_uv * u_uv_st.xy + u_uv_st.zw;
  v_color = a_color;
  v_shadow = u_light_vp * w;
  gl_Position = u_view_proj * w;
}
)";

const char* kMeshFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
uniform vec4 u_color;
uniform sampler2D u_tex;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_emission;
uniform int u_unlit;
uniform float u_smooth;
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
out vec4 o_color;

float shadow() {
  if (u_shadow_taps == 0) return 1.0;
  vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  p.z -= 0.0015;
  float sum = 0.0;
  float n = 0.0;
  int h = u_shadow_taps / 2;
  for (int y = -h; y <= h; ++y)
    for (int x = -h; x <= h; ++x) {
      sum += texture(u_shadow_map, vec3(p.xy + vec2(float(x), float(y)) * u_shadow_texel * 1.2, p.z));
      n += 1.0;
    }
  return sum / n;
}

void main() {
  vec4 base = u_color * v_color * texture(u_tex, v_uv);
  if (base.a < 0.02) discard;
  vec3 col = base.rgb;
  if (u_unlit == 0) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 view = normalize(u_cam_pos - v_world);
    vec3 amb = mix(u_amb_ground, u_amb_sky, n.y * 0.5 + 0.5);
    float nl = max(dot(n, u_sun_dir), 0.0);
    float sh = nl > 0.0 ? shadow() : 1.0;
    vec3 hv = normalize(u_sun_dir + view);
    float highlight = pow(max(dot(n, hv), 0.0), 8.0 + 120.0 * u_smooth) * u_smooth;
    vec3 light = amb + u_sun_color * nl * sh;
    vec3 specular_light = u_sun_color * highlight * sh;
    for (int i = 0; i < u_light_count; ++i) {
      vec3 d = u_light_pos[i].xyz - v_world;
      float dist = length(d);
      vec3 l = d / max(dist, 1e-4);
      float r = max(u_light_dir[i].w, 1e-3);
      float att = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
      att *= att;
      if (u_light_pos[i].w > 1.5) {
        float c = dot(-l, u_light_dir[i].xyz);
        float outer = u_light_color[i].w;
        att *= smoothstep(outer, mix(outer, 1.0, 0.25), c);
      }
      light += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;
    }
    col = col * light + specular_light;
  }
  col += u_emission;
  if (u_fog.x > 0.5) {
    float dist = length(u_cam_pos - v_world);
    float f;
    if (u_fog.x < 1.5) f = clamp((u_fog.z - dist) / max(u_fog.z - u_fog.y, 1e-3), 0.0, 1.0);
    else if (u_fog.x < 2.5) f = exp(-u_fog.w * dist);
    else f = exp(-(u_fog.w * dist) * (u_fog.w * dist));
    col = mix(u_fog_color, col, f);
  }
  o_color = vec4(col, base.a);
}
)";

const char* kDepthVS = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";
const char* kDepthFS = R"(
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

const char* kSkyVS = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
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
void main() {
  vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = d.y > 0.0 ? mix(u_horizon, u_top, pow(d.y, 0.6)) : mix(u_horizon, u_ground, pow(-d.y, 0.4));
  float s = max(dot(d, u_sun_dir), 0.0);
  c += u_sun_color * (pow(s, 800.0) * 2.0 + pow(s, 12.0) * 0.15);
  if (u_fog.x > 0.5) c = mix(c, u_fog_color, pow(1.0 - abs(d.y), 6.0) * u_fog.y);
  o_color = vec4(c, 1.0);
}
)";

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

GLuint compile(GLenum type, const char* body, Log& log) {
  GLuint s = glCreateShader(type);
  const char* src[2] = {kVersion, body};
  glShaderSource(s, 2, src, nullptr);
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
  GLuint v = compile(GL_VERTEX_SHADER, vs, log), f = compile(GL_FRAGMENT_SHADER, fs, log);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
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

struct UiVertex {
  Vec2 pos;
  Vec2 uv;
  Vec4 color;
};

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

struct Plane {
  Vec3 n;
  float d;
};

std::array<Plane, 6> frustum_planes(const Mat4& m) {
  std::array<Plane, 6> p{};
  Vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
  Vec4 eq[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(eq[i]));
    p[static_cast<std::size_t>(i)] = {Vec3(eq[i]) / len, eq[i].w / len};
  }
  return p;
}

bool sphere_visible(const std::array<Plane, 6>& planes, Vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

}  // namespace

struct Renderer::Impl {
  Log* log = nullptr;
  GLuint mesh_prog = 0, depth_prog = 0, sky_prog = 0, ui_prog = 0;
  GLuint empty_vao = 0;
  GLuint white_tex = 0;
  GLuint font_tex = 0;
  // Shadow map.
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  // Scene target for anti-aliasing and render scale.
  GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0;
  int scene_w = 0, scene_h = 0, scene_samples = -1;
  // Dynamic geometry (lines, contact spots) and UI.
  GLuint dyn_vao = 0, dyn_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0;
  TexturePtr spot_tex;
  std::unordered_map<std::string, GLint> uniforms;

  struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint32_t version = ~0u;
  };
  struct GpuTex {
    std::weak_ptr<Texture> owner;
    GLuint tex = 0, fbo = 0, depth = 0;
    std::uint32_t version = ~0u;
    int w = 0, h = 0;
  };
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTex> textures;

  // Per-frame.
  struct Frame {
    Vec3 sun_dir{0, 1, 0};
    Vec3 sun_color{0};
    bool sun_shadows = false;
    Mat4 light_vp{1.0f};
    bool shadow_on = false;
    int pcf = 1;
    QualityProfile q;
    RenderSettings* settings = nullptr;
    RenderSettings defaults;
  } fr;

  GLint loc(GLuint prog, const char* name) {
    std::string key = std::to_string(prog) + name;
    auto it = uniforms.find(key);
    if (it != uniforms.end()) return it->second;
    GLint l = glGetUniformLocation(prog, name);
    uniforms[key] = l;
    return l;
  }

  GpuMesh& gpu_mesh(const MeshPtr& m) {
    GpuMesh& g = meshes[m.get()];
    if (g.owner.lock() != m || g.version != m->version) {
      if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
      }
      g.owner = m;
      g.version = m->version;
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                   GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                   m->indices.data(), GL_STATIC_DRAW);
      vertex_layout();
    }
    return g;
  }

  static void vertex_layout() {
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  }

  GpuTex& gpu_tex(const TexturePtr& t) {
    GpuTex& g = textures[t.get()];
    bool stale = g.owner.lock() != t || g.version != t->version || g.w != t->width || g.h != t->height;
    if (!stale) return g;
    if (!g.tex) glGenTextures(1, &g.tex);
    g.owner = t;
    g.version = t->version;
    g.w = t->width;
    g.h = t->height;
    glBindTexture(GL_TEXTURE_2D, g.tex);
    bool has_pixels = !t->render_target && t->rgba.size() >= static_cast<std::size_t>(t->width * t->height * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 has_pixels ? t->rgba.data() : nullptr);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    bool mips = has_pixels && t->smooth && t->width > 4;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->smooth ? (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->smooth ? GL_LINEAR : GL_NEAREST);
    if (t->render_target) {
      if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.depth);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width, t->height);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return g;
  }

  void collect_garbage() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.tex);
        if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
        if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void ensure_shadow_map(int size) {
    if (size == shadow_size) return;
    if (!shadow_tex) {
      glGenTextures(1, &shadow_tex);
      glGenFramebuffers(1, &shadow_fbo);
    }
    shadow_size = size;
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The 3D scene target; 0 when drawing straight to the screen serves.
  GLuint scene_target(int w, int h, int samples) {
    if (samples == 0 && fr.q.render_scale >= 0.999f) return 0;
    if (w == scene_w && h == scene_h && samples == scene_samples && scene_fbo) return scene_fbo;
    if (!scene_fbo) {
      glGenFramebuffers(1, &scene_fbo);
      glGenRenderbuffers(1, &scene_color);
      glGenRenderbuffers(1, &scene_depth);
    }
    scene_w = w;
    scene_h = h;
    scene_samples = samples;
    glBindRenderbuffer(GL_RENDERBUFFER, scene_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log->warning("Renderer: anti-aliased target unavailable; drawing without it");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &scene_fbo);
      scene_fbo = 0;
      return 0;
    }
    return scene_fbo;
  }

  void bind_texture(const TexturePtr& t, int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, t ? gpu_tex(t).tex : white_tex);
  }

  void set_material(const Material& m, const Mat4& model, RenderStats&) {
    GLuint p = mesh_prog;
    glUniformMatrix4fv(loc(p, "u_model"), 1, GL_FALSE, glm::value_ptr(model));
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(loc(p, "u_normal_mat"), 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(loc(p, "u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(loc(p, "u_uv_st"), m.main_texture_scale.x, m.main_texture_scale.y, m.main_texture_offset.x,
                m.main_texture_offset.y);
    glUniform3f(loc(p, "u_emission"), m.emission.r, m.emission.g, m.emission.b);
    glUniform1i(loc(p, "u_unlit"), m.unlit ? 1 : 0);
    glUniform1f(loc(p, "u_smooth"), m.smoothness);
    bind_texture(m.texture, 0);
    if (m.double_sided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (m.transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }

  void draw_dynamic(const std::vector<Vertex>& verts, const Material& m, RenderStats& st) {
    if (verts.empty()) return;
    glBindVertexArray(dyn_vao);
    glBindBuffer(GL_ARRAY_BUFFER, dyn_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    set_material(m, Mat4(1.0f), st);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    ++st.draw_calls;
    st.triangles += static_cast<std::int64_t>(verts.size() / 3);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;  // GL objects go with the context

bool Renderer::init(Log& log) {
  Impl& I = *impl_;
  I.log = &log;
  I.mesh_prog = program(kMeshVS, kMeshFS, log);
  I.depth_prog = program(kDepthVS, kDepthFS, log);
  I.sky_prog = program(kSkyVS, kSkyFS, log);
  I.ui_prog = program(kUiVS, kUiFS, log);
  if (!I.mesh_prog || !I.depth_prog || !I.sky_prog || !I.ui_prog) return false;
  glGenVertexArrays(1, &I.empty_vao);
  std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &I.white_tex);
  glBindTexture(GL_TEXTURE_2D, I.white_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &I.dyn_vao);
  glGenBuffers(1, &I.dyn_vbo);
  glBindVertexArray(I.dyn_vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.dyn_vbo);
  Impl::vertex_layout();

  glGenVertexArrays(1, &I.ui_vao);
  glGenBuffers(1, &I.ui_vbo);
  glBindVertexArray(I.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.ui_vbo);
  auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  I.spot_tex = textures::soft_spot(64);

  if (font_.load()) {
    glGenTextures(1, &I.font_tex);
    glBindTexture(GL_TEXTURE_2D, I.font_tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.atlas().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    log.warning("Renderer: no DejaVu font found; texts are not drawn");
  }
  ready_ = glGetError() == GL_NO_ERROR;
  if (!ready_) log.error("Renderer: GL error during set-up");
  return ready_;
}

namespace {

struct DrawItem {
  MeshRenderer* mr;
  Mat4 model;
  Vec3 center;
  float radius;
};

// Ribbon triangles for a line renderer.
void build_line(const LineRenderer& lr, Vec3 cam_pos, std::vector<Vertex>& out) {
  const auto& pts = lr.points;
  if (pts.size() < 2) return;
  Mat4 m = lr.use_world_space ? Mat4(1.0f) : lr.object().local_to_world();
  Vec3 facing = glm::normalize(lr.object().forward());
  std::vector<Vec3> w(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) w[i] = Vec3(m * Vec4(pts[i], 1.0f));
  float total = 0;
  std::vector<float> along(w.size(), 0.0f);
  for (std::size_t i = 1; i < w.size(); ++i) along[i] = total += glm::length(w[i] - w[i - 1]);
  Vec2 scale = lr.material ? lr.material->main_texture_scale : Vec2(1, 1);
  auto side_at = [&](std::size_t i) {
    Vec3 dir = i + 1 < w.size() ? w[i + 1] - w[i] : w[i] - w[i - 1];
    if (i > 0 && i + 1 < w.size()) dir = w[i + 1] - w[i - 1];
    Vec3 n = lr.alignment == LineAlignment::TransformZ ? facing : glm::normalize(cam_pos - w[i]);
    Vec3 s = glm::cross(dir, n);
    float len = glm::length(s);
    return len > 1e-6f ? s / len : Vec3(1, 0, 0);
  };
  auto vert = [&](std::size_t i, float side) {
    float t = total > 0 ? along[i] / total : 0.0f;
    float width = (lr.start_width + (lr.end_width - lr.start_width) * t) * lr.width_multiplier;
    Color c0 = lr.start_color, c1 = lr.end_color;
    Vertex v;
    v.position = w[i] + side_at(i) * (width * 0.5f * side);
    v.normal = lr.alignment == LineAlignment::TransformZ ? -facing : Vec3(0, 1, 0);
    float u = lr.texture_mode == LineTextureMode::Tile ? along[i] : t;
    // Texture scale is applied by the material uniform; keep uv raw here.
    (void)scale;
    v.uv = {u, side < 0 ? 0.0f : 1.0f};
    v.color = {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
               c0.a + (c1.a - c0.a) * t};
    return v;
  };
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    Vertex a = vert(i, -1), b = vert(i, 1), c = vert(i + 1, 1), d = vert(i + 1, -1);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

}  // namespace

void Renderer::render(World& world, int width, int height) {
  stats_ = {};
  if (!ready_ || width <= 0 || height <= 0) return;
  Impl& I = *impl_;
  I.collect_garbage();
  auto& fr = I.fr;
  fr.q = quality_profile(world.quality_level());
  fr.settings = world.find_component<RenderSettings>();
  const RenderSettings& rs = fr.settings ? *fr.settings : fr.defaults;

  // Sun: the brightest shown directional light.
  fr.sun_color = Vec3(0);
  fr.sun_dir = glm::normalize(Vec3(0.3f, 1.0f, 0.2f));
  fr.sun_shadows = false;
  float best = -1;
  std::vector<Light*> locals;
  for (Light* l : shown_components<Light>()) {
    if (!l->enabled()) continue;
    if (l->type == LightType::Directional) {
      if (l->intensity > best) {
        best = l->intensity;
        fr.sun_dir = -glm::normalize(l->object().forward());
        fr.sun_color = rgb(l->color) * l->intensity;
        fr.sun_shadows = l->shadows;
      }
    } else if (fr.q.max_lights > 0) {
      locals.push_back(l);
    }
  }

  std::vector<Camera*> cams;
  for (Camera* c : shown_components<Camera>())
    if (c->enabled()) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
    if (static_cast<bool>(a->target_texture) != static_cast<bool>(b->target_texture)) return a->target_texture != nullptr;
    return a->depth < b->depth;
  });
  std::vector<MeshRenderer*> renderers;
  for (MeshRenderer* mr : shown_components<MeshRenderer>())
    if (mr->enabled() && mr->mesh && !mr->mesh->indices.empty()) renderers.push_back(mr);
  std::vector<DrawItem> items;
  items.reserve(renderers.size());
  for (MeshRenderer* mr : renderers) {
    Mat4 m = mr->object().local_to_world();
    Vec3 c = (mr->mesh->bounds_min + mr->mesh->bounds_max) * 0.5f;
    Vec3 h = (mr->mesh->bounds_max - mr->mesh->bounds_min) * 0.5f;
    Vec3 sc = mr->object().lossy_scale();
    float s = std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    items.push_back({mr, m, Vec3(m * Vec4(c, 1.0f)), glm::length(h) * s});
  }

  const int scene_w = std::max(1, static_cast<int>(static_cast<float>(width) * fr.q.render_scale));
  const int scene_h = std::max(1, static_cast<int>(static_cast<float>(height) * fr.q.render_scale));
  bool screen_cleared = false;
  GLuint scene_fbo = 0;
  bool scene_fbo_used = false;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFrontFace(GL_CW);  // the camera space is mirrored (see Camera::view_matrix)
  glCullFace(GL_BACK);

  for (Camera* cam : cams) {
    ++stats_.cameras;
    bool to_tex = static_cast<bool>(cam->target_texture);
    int tw = to_tex ? cam->target_texture->width : scene_w;
    int th = to_tex ? cam->target_texture->height : scene_h;
    GLuint fbo = 0;
    if (to_tex) {
      fbo = I.gpu_tex(cam->target_texture).fbo;
    } else {
      int samples = cam->allow_msaa ? fr.q.msaa : 0;
      if (!scene_fbo_used) scene_fbo = I.scene_target(scene_w, scene_h, samples);
      scene_fbo_used = true;
      fbo = scene_fbo;
    }
    int vx = static_cast<int>(cam->viewport.x * static_cast<float>(tw));
    int vy = static_cast<int>(cam->viewport.y * static_cast<float>(th));
    int vw = std::max(1, static_cast<int>(cam->viewport.z * static_cast<float>(tw)));
    int vh = std::max(1, static_cast<int>(cam->viewport.w * static_cast<float>(th)));
    float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    Mat4 view = cam->view_matrix();
    float far_clip = std::min(cam->far_clip, std::max(fr.q.draw_distance, cam->near_clip + 1.0f));
    float saved_far = cam->far_clip;
    cam->far_clip = far_clip;
    Mat4 proj = cam->projection_matrix(aspect);
    cam->far_clip = saved_far;
    Mat4 vp = proj * view;
    Vec3 cam_pos = cam->object().position();
    auto planes = frustum_planes(vp);

    // Shadow map around what this camera looks at (screen cameras only).
    fr.shadow_on = false;
    if (!to_tex && fr.q.shadow_map > 0 && fr.sun_shadows && glm::length(fr.sun_color) > 0.01f) {
      I.ensure_shadow_map(fr.q.shadow_map);
      float extent = cam->projection == Projection::Orthographic ? cam->orthographic_size * 1.5f : 70.0f;
      Vec3 focus = cam_pos + cam->object().forward() * (extent * 0.6f);
      Vec3 up = std::fabs(fr.sun_dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
      Mat4 lview = glm::lookAt(focus + fr.sun_dir * 300.0f, focus, up);
      // Snap to whole texels so the shadows do not crawl as the camera moves.
      float texel = 2.0f * extent / static_cast<float>(fr.q.shadow_map);
      Vec4 o = lview * Vec4(0, 0, 0, 1);
      Vec2 snap = Vec2(std::fmod(o.x, texel), std::fmod(o.y, texel));
      lview = glm::translate(Mat4(1.0f), Vec3(-snap, 0)) * lview;
      Mat4 lproj = glm::ortho(-extent, extent, -extent, extent, 1.0f, 700.0f);
      fr.light_vp = lproj * lview;
      auto lplanes = frustum_planes(fr.light_vp);
      glBindFramebuffer(GL_FRAMEBUFFER, I.shadow_fbo);
      glViewport(0, 0, fr.q.shadow_map, fr.q.shadow_map);
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.0f);
      glUseProgram(I.depth_prog);
      for (const DrawItem& it : items) {
        if (!it.mr->cast_shadows || !sphere_visible(lplanes, it.center, it.radius)) continue;
        if (!(cam->culling_mask & (1u << it.mr->object().layer()))) continue;
        bool opaque = false;
        for (auto& m : it.mr->materials) opaque |= m && !m->transparent;
        if (!opaque && !it.mr->materials.empty()) continue;
        auto& g = I.gpu_mesh(it.mr->mesh);
        Mat4 mvp = fr.light_vp * it.model;
        glUniformMatrix4fv(I.loc(I.depth_prog, "u_mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.mr->mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      fr.shadow_on = true;
      fr.pcf = fr.q.pcf_taps;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    bool sky = cam->clear_flags == ClearFlags::Skybox && rs.sky;
    if (cam->clear_flags == ClearFlags::Skybox || cam->clear_flags == ClearFlags::SolidColor) {
      Color bg = cam->background;
      if (cam->clear_flags == ClearFlags::Skybox && !rs.sky && rs.fog) bg = rs.fog_color;
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam->clear_flags == ClearFlags::DepthOnly) {
      if (!to_tex && !screen_cleared) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (!to_tex) screen_cleared = true;
    if (sky) {
      glUseProgram(I.sky_prog);
      Mat4 inv = glm::inverse(vp);
      glUniformMatrix4fv(I.loc(I.sky_prog, "u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
      glUniform3fv(I.loc(I.sky_prog, "u_top"), 1, glm::value_ptr(rgb(rs.sky_top)));
      glUniform3fv(I.loc(I.sky_prog, "u_horizon"), 1, glm::value_ptr(rgb(rs.sky_horizon)));
      glUniform3fv(I.loc(I.sky_prog, "u_ground"), 1, glm::value_ptr(rgb(rs.sky_ground)));
      glUniform3fv(I.loc(I.sky_prog, "u_sun_dir"), 1, glm::value_ptr(fr.sun_dir));
      glUniform3fv(I.loc(I.sky_prog, "u_sun_color"), 1, glm::value_ptr(fr.sun_color));
      glUniform4f(I.loc(I.sky_prog, "u_fog"), rs.fog ? 1.0f : 0.0f, 0.8f, 0, 0);
      glUniform3fv(I.loc(I.sky_prog, "u_fog_color"), 1, glm::value_ptr(rgb(rs.fog_color)));
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(I.empty_vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glDepthMask(GL_TRUE);
      ++stats_.draw_calls;
    }

    // Mesh pass.
    GLuint p = I.mesh_prog;
    glUseProgram(p);
    glUniformMatrix4fv(I.loc(p, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(I.loc(p, "u_light_vp"), 1, GL_FALSE, glm::value_ptr(fr.light_vp));
    glUniform3fv(I.loc(p, "u_sun_dir"), 1, glm::value_ptr(fr.sun_dir));
    glUniform3fv(I.loc(p, "u_sun_color"), 1, glm::value_ptr(fr.sun_color));
    Vec3 amb_sky = rgb(rs.ambient_sky) * rs.ambient_intensity;
    Vec3 amb_ground = rs.ambient_mode == AmbientMode::Flat ? amb_sky : rgb(rs.ambient_ground) * rs.ambient_intensity;
    glUniform3fv(I.loc(p, "u_amb_sky"), 1, glm::value_ptr(amb_sky));
    glUniform3fv(I.loc(p, "u_amb_ground"), 1, glm::value_ptr(amb_ground));
    glUniform3fv(I.loc(p, "u_cam_pos"), 1, glm::value_ptr(cam_pos));
    float fog_mode = !rs.fog ? 0.0f : rs.fog_mode == FogMode::Linear ? 1.0f : rs.fog_mode == FogMode::Exponential ? 2.0f : 3.0f;
    glUniform4f(I.loc(p, "u_fog"), fog_mode, rs.fog_start, rs.fog_end, rs.fog_density);
    glUniform3fv(I.loc(p, "u_fog_color"), 1, glm::value_ptr(rgb(rs.fog_color)));
    glUniform1i(I.loc(p, "u_tex"), 0);
    glUniform1i(I.loc(p, "u_shadow_map"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fr.shadow_on ? I.shadow_tex : 0);
    glUniform1i(I.loc(p, "u_shadow_taps"), fr.shadow_on ? fr.pcf : 0);
    glUniform1f(I.loc(p, "u_shadow_texel"), fr.q.shadow_map > 0 ? 1.0f / static_cast<float>(fr.q.shadow_map) : 0.0f);

    // Nearest local lights.
    std::vector<Light*> near = locals;
    std::sort(near.begin(), near.end(), [&](Light* a, Light* b) {
      return glm::length(a->object().position() - cam_pos) - a->range <
             glm::length(b->object().position() - cam_pos) - b->range;
    });
    int n_lights = std::min<int>({static_cast<int>(near.size()), fr.q.max_lights, kMaxLights});
    Vec4 lp[kMaxLights], ld[kMaxLights], lc[kMaxLights];
    for (int i = 0; i < n_lights; ++i) {
      Light* l = near[static_cast<std::size_t>(i)];
      lp[i] = Vec4(l->object().position(), l->type == LightType::Spot ? 2.0f : 1.0f);
      ld[i] = Vec4(glm::normalize(l->object().forward()), l->range);
      lc[i] = Vec4(rgb(l->color) * l->intensity, std::cos(glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f)));
    }
    glUniform1i(I.loc(p, "u_light_count"), n_lights);
    if (n_lights > 0) {
      glUniform4fv(I.loc(p, "u_light_pos"), n_lights, glm::value_ptr(lp[0]));
      glUniform4fv(I.loc(p, "u_light_dir"), n_lights, glm::value_ptr(ld[0]));
      glUniform4fv(I.loc(p, "u_light_color"), n_lights, glm::value_ptr(lc[0]));
    }

    struct Trans {
      const DrawItem* it;
      int sub;
      float dist;
    };
    std::vector<Trans> transparent;
    std::vector<Vertex> spots;
    Material plain;
    for (const DrawItem& it : items) {
      if (!(cam->culling_mask & (1u << it.mr->object().layer()))) continue;
      if (!sphere_visible(planes, it.center, it.radius)) {
        ++stats_.meshes_culled;
        continue;
      }
      ++stats_.meshes_drawn;
      auto& g = I.gpu_mesh(it.mr->mesh);
      glBindVertexArray(g.vao);
      const Mesh& mesh = *it.mr->mesh;
      for (int s = 0; s < mesh.submesh_count(); ++s) {
        SubMesh sm = mesh.submesh(s);
        if (sm.count == 0) continue;
        const auto& mats = it.mr->materials;
        const Material* m = mats.empty() ? &plain
                            : mats[std::min(static_cast<std::size_t>(s), mats.size() - 1)].get();
        if (!m) m = &plain;
        if (m->transparent) {
          transparent.push_back({&it, s, glm::length(it.center - cam_pos)});
          continue;
        }
        I.set_material(*m, it.model, stats_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.first) * sizeof(std::uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += sm.count / 3;
      }
      // Without a shadow map, a soft dark spot grounds each object that casts shadows.
      if (!fr.shadow_on && it.mr->cast_shadows && !to_tex) {
        Vec3 bmin = mesh.bounds_min, bmax = mesh.bounds_max;
        if (bmax.y - bmin.y > 0.3f && it.radius < 30.0f) {
          Vec3 c = Vec3(it.model * Vec4((bmin.x + bmax.x) * 0.5f, bmin.y, (bmin.z + bmax.z) * 0.5f, 1.0f));
          Vec3 ax = Vec3(it.model * Vec4((bmax.x - bmin.x) * 0.5f + 1.0f, 0, 0, 0));
          Vec3 az = Vec3(it.model * Vec4(0, 0, (bmax.z - bmin.z) * 0.5f + 1.0f, 0));
          ax.y = az.y = 0;
          c.y += 0.03f;
          Vec4 col{0, 0, 0, 0.6f};
          Vertex a{c - ax - az, {0, 1, 0}, {0, 0}, col}, b{c + ax - az, {0, 1, 0}, {1, 0}, col};
          Vertex cc{c + ax + az, {0, 1, 0}, {1, 1}, col}, d{c - ax + az, {0, 1, 0}, {0, 1}, col};
          spots.insert(spots.end(), {a, b, cc, a, cc, d});
        }
      }
    }
    if (!spots.empty()) {
      Material sm;
      sm.unlit = true;
      sm.transparent = true;
      sm.double_sided = true;
      sm.texture = I.spot_tex;
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -1.0f);
      I.draw_dynamic(spots, sm, stats_);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Lines.
    for (LineRenderer* lr : shown_components<LineRenderer>()) {
      if (!lr->enabled() || !(cam->culling_mask & (1u << lr->object().layer()))) continue;
      std::vector<Vertex> verts;
      build_line(*lr, cam_pos, verts);
      if (verts.empty()) continue;
      Material m;
      const Material& lm = lr->material ? *lr->material : m;
      Material draw = lm;
      draw.double_sided = true;
      if (!lr->material) {
        draw.unlit = true;
        draw.transparent = true;
      }
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -2.0f);
      I.draw_dynamic(verts, draw, stats_);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Transparent sub-meshes, far to near.
    std::sort(transparent.begin(), transparent.end(), [](const Trans& a, const Trans& b) { return a.dist > b.dist; });
    for (const Trans& t : transparent) {
      const auto& mats = t.it->mr->materials;
      const Material& m = *mats[std::min(static_cast<std::size_t>(t.sub), mats.size() - 1)];
      auto& g = I.gpu_mesh(t.it->mr->mesh);
      glBindVertexArray(g.vao);
      I.set_material(m, t.it->model, stats_);
      SubMesh sm = t.it->mr->mesh->submesh(t.sub);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.first) * sizeof(std::uint32_t)));
      ++stats_.draw_calls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  // Resolve the scene target onto the screen.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (scene_fbo_used && scene_fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      scene_w == width && scene_h == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (!screen_cleared) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // UI on top.
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(I.ui_prog);
  Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
  glUniformMatrix4fv(I.loc(I.ui_prog, "u_proj"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1i(I.loc(I.ui_prog, "u_tex"), 0);
  glBindVertexArray(I.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.ui_vbo);

  std::vector<UiVertex> batch;
  GLuint batch_tex = 0;
  int batch_alpha = 0;
  auto flush = [&]() {
    if (batch.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch_tex);
    glUniform1i(I.loc(I.ui_prog, "u_alpha_only"), batch_alpha);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(UiVertex)), batch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    ++stats_.draw_calls;
    batch.clear();
  };
  auto use = [&](GLuint tex, int alpha_only) {
    if (tex != batch_tex || alpha_only != batch_alpha) {
      flush();
      batch_tex = tex;
      batch_alpha = alpha_only;
    }
  };
  auto quad = [&](Vec2 p0, Vec2 p1, Vec2 t0, Vec2 t1, Vec4 c) {
    batch.insert(batch.end(), {{p0, t0, c}, {{p1.x, p0.y}, {t1.x, t0.y}, c}, {p1, t1, c},
                               {p0, t0, c}, {p1, t1, c}, {{p0.x, p1.y}, {t0.x, t1.y}, c}});
    ++stats_.ui_quads;
  };
  auto image = [&](const ui::Rect& r, const TexturePtr& tex, Vec4 col, bool filled, int method, float fill) {
    use(I.gpu_tex(tex).tex, 0);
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
        float k = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
        return Vec2(d.x * k, d.y * k);  // on the unit square
      };
      for (int i = 0; i < seg; ++i) {
        float a0 = end * static_cast<float>(i) / seg, a1 = end * static_cast<float>(i + 1) / seg;
        Vec2 u0 = at(a0), u1 = at(a1);
        Vec2 p0 = c + u0 * h, p1 = c + u1 * h;
        batch.insert(batch.end(), {{c, {0.5f, 0.5f}, col},
                                   {p0, u0 * 0.5f + 0.5f, col},
                                   {p1, u1 * 0.5f + 0.5f, col}});
      }
      ++stats_.ui_quads;
    }
  };
  Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
  for (const ui::Widget& w : ui::layout(world, screen)) {
    GameObject* o = w.object;
    auto* img = o->get<ui::Image>();
    auto* btn = o->get<ui::Button>();
    float tint = btn && btn->pressed() ? 0.78f : 1.0f;
    float dim = btn && !btn->interactable ? 0.5f : 1.0f;
    if (img && img->enabled()) {
      TexturePtr tex = find_sprite(img->sprite);
      if (img->native_size_requested) {
        if (auto* rt = o->get<ui::RectTransform>(); rt && !tex->render_target)
          rt->size = {static_cast<float>(tex->width), static_cast<float>(tex->height)};
        img->native_size_requested = false;
      }
      Color c = img->color;
      image(w.rect, tex, {c.r * tint, c.g * tint, c.b * tint, c.a * dim}, img->filled, img->fill_method,
            img->fill_amount);
    }
    if (auto* sl = o->get<ui::Slider>(); sl && sl->enabled() && !img) {
      // A slider without its own image: track, fill and handle.
      float t = sl->max_value > sl->min_value ? (sl->value() - sl->min_value) / (sl->max_value - sl->min_value) : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      ui::Rect r = w.rect;
      float th = std::max(4.0f, r.size().y * 0.3f);
      ui::Rect track{{r.min.x, r.center().y - th * 0.5f}, {r.max.x, r.center().y + th * 0.5f}};
      image(track, find_sprite("rounded"), {0.1f, 0.1f, 0.12f, 0.75f}, false, 0, 1);
      image(track, find_sprite("rounded"), {0.25f, 0.7f, 1.0f, 1.0f}, true, 0, t);
      float hs = r.size().y;
      Vec2 hc{r.min.x + r.size().x * t, r.center().y};
      image({hc - hs * 0.5f, hc + hs * 0.5f}, find_sprite("circle"), {1, 1, 1, 1}, false, 0, 1);
    }
    if (auto* tx = o->get<ui::Text>(); tx && tx->enabled() && font_.loaded() && !tx->text.empty()) {
      use(I.font_tex, 1);
      Color c = tx->color;
      Vec4 col{c.r, c.g, c.b, c.a};
      for (const GlyphQuad& g : font_.layout(tx->text, tx->font_size * w.scale, w.rect, tx->alignment))
        quad(g.p0, g.p1, g.t0, g.t1, col);
    }
  }
  flush();
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

std::vector<std::uint8_t> Renderer::read_pixels(int width, int height) const {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (!ready_ || width <= 0 || height <= 0) return px;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    auto* a = px.data() + static_cast<std::size_t>(y) * row;
    auto* b = px.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  struct Ctx {
    std::FILE* f;
    bool ok;
  } ctx{f, true};
  auto sink = [](void* c, void* data, int size) {
    auto* x = static_cast<Ctx*>(c);
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), x->f) != static_cast<std::size_t>(size)) x->ok = false;
  };
  int r = stbi_write_png_to_func(sink, &ctx, width, height, 4, rgba.data(), width * 4);
  bool closed = std::fclose(f) == 0;
  return r != 0 && ctx.ok && closed;
}

}  // namespace eng
