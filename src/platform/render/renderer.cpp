#include "platform/render/renderer.h"
#include "platform/render/precipitation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include "platform/device/device.h"
#include "platform/files/regular_file.h"
#include "platform/render/draw_batch.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gl_resources.h"
#include "platform/render/ui_pass.h"

// A frame, pass by pass (Renderer::render):
//   collect    what the frame draws: quality, sun, local lights, cameras in
//              order, mesh renderers with their bounds, line renderers
//   per camera, in order:
//     target   its framebuffer, viewport and matrices (the draw distance
//              shortens the far clip here, the camera keeps its own)
//     shadow   the sun's shadow map around what a screen camera looks at
//     clear    colour and depth as the camera's clear flags say
//     sky      the gradient sky behind everything
//     opaque   opaque sub-meshes inside the frustum; transparent ones and
//              contact spots are gathered for later
//     spots    soft dark spots under objects when there is no shadow map
//     lines    the line renderers' ribbons
//     transparent  sub-meshes far to near
//   present    the scene target (anti-aliasing, render scale) onto the screen
//   ui         the canvases on top
// Each pass gets the state it needs as arguments; none writes scene state.

namespace eng {

namespace {

using gl::Batches;
using gl::GpuCache;
using gl::kMaxLights;
using gl::kSlotBaseAttribute;
using gl::LightSet;
using gl::material_for;
using gl::Run;
using gl::draw_range;
using gl::SlotTable;
using gl::stream_layout;
using gl::SceneTarget;
using gl::ShadowMap;

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
// The world's shader lights in linear terms; colours are authored gamma-encoded (gamma 2 is
// close enough to sRGB and costs a multiply).
Vec3 linear(Vec3 c) { return c * c; }

struct Plane {
  Vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

Frustum frustum_planes(const Mat4& m) {
  Frustum p{};
  Vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
  Vec4 eq[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(eq[i]));
    p[static_cast<std::size_t>(i)] = {Vec3(eq[i]) / len, eq[i].w / len};
  }
  return p;
}

bool sphere_visible(const Frustum& planes, Vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

bool on_layer(std::uint32_t mask, const GameObject& o) { return (mask & (1u << o.layer())) != 0; }

// ---- collect ----

struct DrawItem {
  const MeshRenderer* mr;
  Mat4 model;
  Vec3 center;
  float radius;
};

struct Sun {
  Vec3 dir = glm::normalize(Vec3(0.3f, 1.0f, 0.2f));  // towards the sun
  Vec3 color{0};
  bool shadows = false;
};

// What one frame draws, gathered once for all of its cameras.
// A point or spot light as the mesh shader takes it.
struct LocalLight {
  Vec4 pos;    // xyz, type (1 point, 2 spot)
  Vec4 dir;    // xyz, range
  Vec4 color;  // rgb x intensity, cos of the half angle
};

struct FrameScene {
  QualityProfile q;
  const RenderSettings* settings = nullptr;
  Sun sun;
  std::vector<LocalLight> locals;  // point and spot lights
  std::vector<const Camera*> cameras;  // texture cameras first, then by depth
  std::vector<DrawItem> items;
  std::vector<const LineRenderer*> lines;
};

FrameScene collect(World& world) {
  FrameScene f;
  f.q = quality_profile(world.quality_level());
  f.settings = world.find_component<RenderSettings>();

  // Sun: the brightest shown directional light.
  float best = -1;
  for (Light* l : shown_components<Light>()) {
    if (!l->enabled()) continue;
    if (l->type == LightType::Directional) {
      if (l->intensity > best) {
        best = l->intensity;
        f.sun.dir = -glm::normalize(l->object().forward());
        f.sun.color = rgb(l->color) * l->intensity;
        f.sun.shadows = l->shadows;
      }
    } else if (f.q.max_lights > 0 && l->intensity > 0.0f && l->range > 0.0f) {
      const bool spot = l->type == LightType::Spot;
      f.locals.push_back({Vec4(l->object().position(), spot ? 2.0f : 1.0f), Vec4(glm::normalize(l->object().forward()), l->range),
                          Vec4(rgb(l->color) * l->intensity,
                               std::cos(glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f)))});
    }
  }

  for (Camera* c : shown_components<Camera>())
    if (c->enabled()) f.cameras.push_back(c);
  std::stable_sort(f.cameras.begin(), f.cameras.end(), [](const Camera* a, const Camera* b) {
    if (static_cast<bool>(a->target_texture) != static_cast<bool>(b->target_texture)) return a->target_texture != nullptr;
    return a->depth < b->depth;
  });

  std::vector<MeshRenderer*> renderers = shown_components<MeshRenderer>();
  f.items.reserve(renderers.size());
  for (const MeshRenderer* mr : renderers) {
    if (!mr->enabled() || !mr->mesh || mr->mesh->index_count() == 0) continue;
    if (mr->instances && mr->instances->matrices.empty()) continue;
    Mat4 m = mr->object().local_to_world();
    const Vec3 lo = mr->instances ? mr->instances->bounds_min : mr->mesh->bounds_min;
    const Vec3 hi = mr->instances ? mr->instances->bounds_max : mr->mesh->bounds_max;
    Vec3 c = (lo + hi) * 0.5f;
    Vec3 h = (hi - lo) * 0.5f;
    Vec3 sc = mr->object().lossy_scale();
    float s = std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    f.items.push_back({mr, m, Vec3(m * Vec4(c, 1.0f)), glm::length(h) * s});
  }

  for (const LineRenderer* lr : shown_components<LineRenderer>())
    if (lr->enabled()) f.lines.push_back(lr);
  std::stable_sort(f.lines.begin(), f.lines.end(),
                   [](const LineRenderer* a, const LineRenderer* b) { return a->sorting_order < b->sorting_order; });
  return f;
}

// What draws one item seen from `eye`: its mesh or, far enough, its cheaper one, uploaded.
struct BoundItem {
  const Mesh* mesh = nullptr;
  GpuCache::Mesh* gpu = nullptr;
  std::uint32_t count = 0;  // indices on the GPU; 0: nothing to draw
};

BoundItem bound_item(GpuCache& gpu, const DrawItem& it, Vec3 eye, float lod_scale) {
  const MeshRenderer& mr = *it.mr;
  const bool far = mr.lod_mesh && glm::length(it.center - eye) - it.radius > mr.lod_distance * lod_scale;
  const MeshPtr& mesh = far ? mr.lod_mesh : mr.mesh;
  BoundItem b;
  b.mesh = mesh.get();
  b.gpu = &gpu.mesh(mesh);
  b.count = b.gpu->count;
  return b;
}

// Binds what draws an item's own copies (its instance set): 0 copies when it has none.
GLsizei bind_own_copies(GpuCache& gpu, const DrawItem& it, const BoundItem& b) {
  const MeshRenderer& mr = *it.mr;
  if (!mr.instances) return 0;
  const MeshPtr& mesh = b.mesh == mr.mesh.get() ? mr.mesh : mr.lod_mesh;
  const GLuint vao = gpu.instanced(mesh, mr.instances);
  if (!vao) return 0;
  glBindVertexArray(vao);
  return static_cast<GLsizei>(mr.instances->matrices.size());
}

// ---- target: where and how one camera draws ----

struct CameraView {
  const Camera* cam = nullptr;
  bool to_texture = false;
  GLuint fbo = 0;
  int x = 0, y = 0, w = 1, h = 1;  // viewport in target pixels
  Mat4 view_proj{1.0f};
  Vec3 position{0};
  Frustum planes{};
};

CameraView camera_view(const Camera& cam, GLuint fbo, int target_w, int target_h, const QualityProfile& q) {
  CameraView v;
  v.cam = &cam;
  v.to_texture = static_cast<bool>(cam.target_texture);
  v.fbo = fbo;
  v.x = static_cast<int>(cam.viewport.x * static_cast<float>(target_w));
  v.y = static_cast<int>(cam.viewport.y * static_cast<float>(target_h));
  v.w = std::max(1, static_cast<int>(cam.viewport.z * static_cast<float>(target_w)));
  v.h = std::max(1, static_cast<int>(cam.viewport.w * static_cast<float>(target_h)));
  float aspect = static_cast<float>(v.w) / static_cast<float>(v.h);
  // The quality's draw distance cuts a perspective camera's far clip for this frame only; an
  // orthographic one (a map seen from high above) already draws a bounded box.
  float far_clip = cam.projection == Projection::Orthographic
                       ? cam.far_clip
                       : std::min(cam.far_clip, std::max(q.draw_distance, cam.near_clip + 1.0f));
  v.view_proj = cam.projection_matrix(aspect, far_clip) * cam.view_matrix();
  v.position = cam.object().position();
  v.planes = frustum_planes(v.view_proj);
  return v;
}

// ---- shadow ----

struct ShadowView {
  bool on = false;
  Mat4 light_vp{1.0f};
  int taps = 0;  // filter taps per axis; 0 = no shadow map
};

// The sun's depth around what a screen camera looks at.
ShadowView shadow_pass(ShadowMap& map, const gl::DepthProgram& prog, GpuCache& gpu, Batches& batches,
                       const FrameScene& f, const CameraView& v, RenderStats& stats) {
  ShadowView s;
  const QualityProfile& q = f.q;
  if (v.to_texture || q.shadow_map <= 0 || !f.sun.shadows || glm::length(f.sun.color) <= 0.01f) return s;
  const Camera& cam = *v.cam;
  map.ensure(q.shadow_map);
  float extent = cam.projection == Projection::Orthographic ? cam.orthographic_size * 1.5f : 70.0f;
  Vec3 focus = v.position + cam.object().forward() * (extent * 0.6f);
  Vec3 up = std::fabs(f.sun.dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 lview = glm::lookAt(focus + f.sun.dir * 300.0f, focus, up);
  // Snap to whole texels so the shadows do not crawl as the camera moves.
  float texel = 2.0f * extent / static_cast<float>(q.shadow_map);
  Vec4 o = lview * Vec4(0, 0, 0, 1);
  Vec2 snap = Vec2(std::fmod(o.x, texel), std::fmod(o.y, texel));
  lview = glm::translate(Mat4(1.0f), Vec3(-snap, 0)) * lview;
  Mat4 lproj = glm::ortho(-extent, extent, -extent, extent, 1.0f, 700.0f);
  s.light_vp = lproj * lview;
  Frustum lplanes = frustum_planes(s.light_vp);
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, q.shadow_map, q.shadow_map);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(prog.id);
  // A caster darkens the ground at most its shadow's length from its footprint.
  const float plan_per_height = glm::length(Vec2(f.sun.dir.x, f.sun.dir.z)) / std::max(f.sun.dir.y, 0.05f);
  const float reach = extent * 1.4143f;
  batches.clear();
  glUniformMatrix4fv(prog.mvp, 1, GL_FALSE, glm::value_ptr(s.light_vp));
  for (const DrawItem& it : f.items) {
    if (!it.mr->cast_shadows || !sphere_visible(lplanes, it.center, it.radius)) continue;
    if (!on_layer(cam.culling_mask, it.mr->object())) continue;
    const float shadow_length = std::max(it.center.y + it.radius, 0.0f) * plan_per_height;
    if (glm::length(Vec2(it.center.x - focus.x, it.center.z - focus.z)) - it.radius > reach + shadow_length) continue;
    bool opaque = false;
    for (auto& m : it.mr->materials) opaque |= m && !m->transparent;
    if (!opaque && !it.mr->materials.empty()) continue;
    const BoundItem b = bound_item(gpu, it, v.position, q.lod_scale);
    if (b.count == 0) continue;
    const Run whole{0, 0, {0, b.count}, false, nullptr};
    if (it.mr->instances) {
      // Its own copies: drawn as they are.
      const GLsizei copies = bind_own_copies(gpu, it, b);
      if (copies == 0) continue;
      Mat4 mvp = s.light_vp * it.model;
      glUniformMatrix4fv(prog.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
      draw_range(whole.range, copies);
      glUniformMatrix4fv(prog.mvp, 1, GL_FALSE, glm::value_ptr(s.light_vp));
      ++stats.draw_calls;
      continue;
    }
    batches.add(b.gpu->gpu.get(), gpu.stream_array(*b.gpu), whole, {}, it.model, nullptr, false);
  }
  batches.upload(gpu.stream_buffer);
  for (std::size_t i = 0; i < batches.batches().size(); ++i) {
    const Batches::Batch& bt = batches.batches()[i];
    glBindVertexArray(bt.stream_vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.stream_buffer);
    stream_layout(batches.offset(i));
    draw_range(bt.run.range, static_cast<GLsizei>(bt.copies.size()));
    ++stats.draw_calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  s.on = true;
  s.taps = q.pcf_taps;
  return s;
}

// ---- clear and sky ----

// Binds the camera's target and clears it as its flags say. `screen_cleared`
// tells whether a screen camera has drawn already this frame. True when the
// sky is to be drawn.
bool clear_pass(const CameraView& v, const RenderSettings& rs, bool& screen_cleared) {
  const Camera& cam = *v.cam;
  glBindFramebuffer(GL_FRAMEBUFFER, v.fbo);
  glViewport(v.x, v.y, v.w, v.h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.w, v.h);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  if (cam.clear_flags == ClearFlags::Skybox || cam.clear_flags == ClearFlags::SolidColor) {
    Color bg = cam.background;
    if (cam.clear_flags == ClearFlags::Skybox && !rs.sky && rs.fog) bg = rs.fog_color;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clear_flags == ClearFlags::DepthOnly) {
    if (!v.to_texture && !screen_cleared) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (!v.to_texture) screen_cleared = true;
  return cam.clear_flags == ClearFlags::Skybox && rs.sky;
}

void sky_pass(const gl::SkyProgram& p, GLuint empty_vao, const RenderSettings& rs, const Sun& sun,
              const CameraView& v, RenderStats& stats) {
  glUseProgram(p.id);
  Mat4 inv = glm::inverse(v.view_proj);
  glUniformMatrix4fv(p.inv_view_proj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(p.top, 1, glm::value_ptr(rgb(rs.sky_top)));
  glUniform3fv(p.horizon, 1, glm::value_ptr(rgb(rs.sky_horizon)));
  glUniform3fv(p.ground, 1, glm::value_ptr(rgb(rs.sky_ground)));
  glUniform3fv(p.sun_dir, 1, glm::value_ptr(sun.dir));
  glUniform3fv(p.sun_color, 1, glm::value_ptr(sun.color));
  glUniform4f(p.fog, rs.fog ? 1.0f : 0.0f, 0.8f, 0, 0);
  glUniform3fv(p.fog_color, 1, glm::value_ptr(rgb(rs.fog_color)));
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  ++stats.draw_calls;
}

// ---- world: mesh program set-up and the draws that use it ----

// Sets the mesh program's uniforms that hold for the whole camera: matrices,
// sun, ambient, fog, shadow map and the nearest local lights.
void world_uniforms(const gl::MeshProgram& p, GLuint shadow_tex, const FrameScene& f, const RenderSettings& rs,
                    const CameraView& v, const ShadowView& sh) {
  glUseProgram(p.id);
  glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(v.view_proj));
  glUniformMatrix4fv(p.light_vp, 1, GL_FALSE, glm::value_ptr(sh.light_vp));
  glUniform3fv(p.sun_dir, 1, glm::value_ptr(f.sun.dir));
  const Vec3 sky_light = rgb(rs.ambient_sky) * rs.ambient_intensity;
  Vec3 amb_sky = linear(sky_light);
  Vec3 amb_ground = rs.ambient_mode == AmbientMode::Flat ? amb_sky : linear(rgb(rs.ambient_ground) * rs.ambient_intensity);
  // Scenes set the sun and the sky light as shares of a lit surface's brightness: a ground
  // facing the sun shows their sum, as it was authored.
  glUniform3fv(p.sun_color, 1, glm::value_ptr(glm::max(linear(sky_light + f.sun.color) - amb_sky, Vec3(0.0f))));
  glUniform3fv(p.amb_sky, 1, glm::value_ptr(amb_sky));
  glUniform3fv(p.amb_ground, 1, glm::value_ptr(amb_ground));
  glUniform3fv(p.cam_pos, 1, glm::value_ptr(v.position));
  float fog_mode = !rs.fog || !v.cam->fog ? 0.0f : rs.fog_mode == FogMode::Linear ? 1.0f : rs.fog_mode == FogMode::Exponential ? 2.0f : 3.0f;
  glUniform4f(p.fog, fog_mode, rs.fog_start, rs.fog_end, rs.fog_density);
  glUniform3fv(p.fog_color, 1, glm::value_ptr(linear(rgb(rs.fog_color))));
  glUniform1i(p.tex, 0);
  glUniform1i(p.shadow_map, 1);
  for (int i = 0; i < gl::kTextureArrays; ++i) glUniform1i(p.arrays[i], gl::kFirstArrayUnit + i);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sh.on ? shadow_tex : 0);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(p.shadow_taps, sh.on ? sh.taps : 0);
  glUniform1f(p.shadow_texel, f.q.shadow_map > 0 ? 1.0f / static_cast<float>(f.q.shadow_map) : 0.0f);
  // What smooth surfaces mirror: the sky as the sky pass draws it (or the fog, when there is no sky).
  const Vec3 env_top = linear(rgb(rs.sky ? rs.sky_top : rs.fog_color));
  const Vec3 env_hor = linear(rgb(rs.sky ? rs.sky_horizon : rs.fog_color));
  glUniform3fv(p.env_top, 1, glm::value_ptr(env_top));
  glUniform3fv(p.env_horizon, 1, glm::value_ptr(env_hor));
  glUniform3fv(p.env_ground, 1, glm::value_ptr(linear(rgb(rs.sky_ground)) * 0.6f));

}

// The local lights each draw takes: those whose reach meets its bounds, nearest first, at most
// the quality's count. Far objects take none, and a lamp lights what stands under it wherever
// the camera is.
class LightPicker {
 public:
  LightPicker(const gl::MeshProgram& p, const FrameScene& f) : p_(p), all_(f.locals), max_(std::min(f.q.max_lights, kMaxLights)) {}

  // Forget what the program holds (a new camera set its uniforms).
  void reset() { count_ = -1; }
  void none() { apply({}); }
  LightSet choose(Vec3 center, float radius) const {
    LightSet set;
    std::array<float, kMaxLights> score{};
    int& n = set.count;
    for (int i = 0; i < static_cast<int>(all_.size()) && max_ > 0; ++i) {
      const LocalLight& l = all_[static_cast<std::size_t>(i)];
      const float d = glm::length(Vec3(l.pos) - center) - radius;
      if (d >= l.dir.w) continue;
      const float sc = d - l.dir.w;
      // Into the few best so far, in order.
      int at;
      if (n < max_) {
        at = n++;
      } else if (sc < score[static_cast<std::size_t>(max_ - 1)]) {
        at = max_ - 1;
      } else {
        continue;
      }
      while (at > 0 && score[static_cast<std::size_t>(at - 1)] > sc) {
        score[static_cast<std::size_t>(at)] = score[static_cast<std::size_t>(at - 1)];
        set.index[static_cast<std::size_t>(at)] = set.index[static_cast<std::size_t>(at - 1)];
        --at;
      }
      score[static_cast<std::size_t>(at)] = sc;
      set.index[static_cast<std::size_t>(at)] = i;
    }
    return set;
  }
  void pick(Vec3 center, float radius) { apply(choose(center, radius)); }
  void apply(const LightSet& set) {
    if (count_ >= 0 && set == current_) return;
    count_ = set.count;
    current_ = set;
    glUniform1i(p_.light_count, set.count);
    if (set.count == 0) return;
    Vec4 lp[kMaxLights], ld[kMaxLights], lc[kMaxLights];
    for (int k = 0; k < set.count; ++k) {
      const LocalLight& l = all_[static_cast<std::size_t>(set.index[static_cast<std::size_t>(k)])];
      lp[k] = l.pos;
      ld[k] = l.dir;
      lc[k] = Vec4(linear(Vec3(l.color)), l.color.w);
    }
    glUniform4fv(p_.light_pos, set.count, glm::value_ptr(lp[0]));
    glUniform4fv(p_.light_dir, set.count, glm::value_ptr(ld[0]));
    glUniform4fv(p_.light_color, set.count, glm::value_ptr(lc[0]));
  }

 private:
  const gl::MeshProgram& p_;
  const std::vector<LocalLight>& all_;
  int max_;
  int count_ = -1;
  LightSet current_;
};

// Per-draw state: the material slots, the lights, face culling and blending, and the stream
// buffer for made-up geometry.
class MeshDrawer {
 public:
  MeshDrawer(const gl::MeshProgram& p, const FrameScene& f, GpuCache& gpu, GLuint dyn_vao, GLuint dyn_vbo, RenderStats& stats)
      : p_(p), lights_(p, f), slots_(p, gpu), gpu_(gpu), dyn_vao_(dyn_vao), dyn_vbo_(dyn_vbo), stats_(stats),
        lod_scale_(f.q.lod_scale) {
    // The scene's weather, as far as each material takes it (its slots carry it).
    slots_.set_weather(f.settings ? std::clamp(f.settings->wetness, 0.0f, 1.0f) : 0.0f,
                       f.settings ? std::clamp(f.settings->snow_cover, 0.0f, 1.0f) : 0.0f);
  }

  LightPicker& lights() { return lights_; }
  SlotTable& slots() { return slots_; }
  RenderStats& stats() { return stats_; }
  GpuCache& gpu() { return gpu_; }

  // A new camera: the program holds nothing of this one yet.
  void reset() {
    lights_.reset();
    slots_.reset();
    model_set_ = false;
    gpu_.arrays.bind(true);
  }

  void set_model(const Mat4& model) {
    if (model_set_ && model == model_) return;
    model_ = model;
    model_set_ = true;
    glUniformMatrix4fv(p_.model, 1, GL_FALSE, glm::value_ptr(model));
  }

  void set_state(bool double_sided, bool transparent, bool additive) {
    if (double_sided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }

  // One material for the next draw, in slot 0; `sub` the sub-mesh it draws (its vertices name it).
  void set_material(const Material& m, const Mat4& model, int sub = 0) {
    set_model(model);
    slots_.set_single(m);
    glVertexAttrib1f(kSlotBaseAttribute, static_cast<float>(-sub));
    set_state(m.double_sided, m.transparent, m.additive);
  }

  BoundItem bind(const DrawItem& it, Vec3 eye) { return bound_item(gpu_, it, eye, lod_scale_); }

  void draw_dynamic(const std::vector<Vertex>& verts, const Material& m) {
    if (verts.empty()) return;
    glBindVertexArray(dyn_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, dyn_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    set_material(m, Mat4(1.0f));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    ++stats_.draw_calls;
    stats_.triangles += static_cast<std::int64_t>(verts.size() / 3);
  }

 private:
  const gl::MeshProgram& p_;
  LightPicker lights_;
  SlotTable slots_;
  GpuCache& gpu_;
  GLuint dyn_vao_, dyn_vbo_;
  RenderStats& stats_;
  Mat4 model_{1.0f};
  bool model_set_ = false;
  float lod_scale_;
};

struct TransparentDraw {
  const DrawItem* item;
  int sub;
  float dist;
};

// What the opaque pass leaves for later passes.
struct Deferred {
  std::vector<TransparentDraw> transparent;
  std::vector<Vertex> spots;  // contact spot quads
};

// A soft dark quad under an object's footprint, a little above its base.
void contact_spot(const DrawItem& it, std::vector<Vertex>& out) {
  const Mesh& mesh = *it.mr->mesh;
  Vec3 bmin = mesh.bounds_min, bmax = mesh.bounds_max;
  if (bmax.y - bmin.y <= 0.3f || it.radius >= 30.0f) return;
  Vec3 c = Vec3(it.model * Vec4((bmin.x + bmax.x) * 0.5f, bmin.y, (bmin.z + bmax.z) * 0.5f, 1.0f));
  Vec3 ax = Vec3(it.model * Vec4((bmax.x - bmin.x) * 0.5f + 1.0f, 0, 0, 0));
  Vec3 az = Vec3(it.model * Vec4(0, 0, (bmax.z - bmin.z) * 0.5f + 1.0f, 0));
  ax.y = az.y = 0;
  c.y += 0.03f;
  Vec4 col{0, 0, 0, 0.6f};
  Vertex a{c - ax - az, {0, 1, 0}, {0, 0}, col}, b{c + ax - az, {0, 1, 0}, {1, 0}, col};
  Vertex cc{c + ax + az, {0, 1, 0}, {1, 1}, col}, d{c - ax + az, {0, 1, 0}, {0, 1}, col};
  out.insert(out.end(), {a, b, cc, a, cc, d});
}

// Opaque sub-meshes on the camera's layers inside its frustum, in batches. Without a shadow map
// each shadow caster gets a contact spot (screen cameras only).
Deferred opaque_pass(MeshDrawer& draw, Batches& batches, const FrameScene& f, const CameraView& v, bool contact_spots) {
  Deferred out;
  RenderStats& stats = draw.stats();
  GpuCache& gpu = draw.gpu();
  // Near to far, so that the depth test spares the shading of what nearer things hide: batches
  // go in the order of their nearest copy.
  std::vector<std::pair<float, const DrawItem*>> order;
  order.reserve(f.items.size());
  for (const DrawItem& it : f.items) {
    if (!on_layer(v.cam->culling_mask, it.mr->object())) continue;
    if (!sphere_visible(v.planes, it.center, it.radius)) {
      ++stats.meshes_culled;
      continue;
    }
    order.emplace_back(glm::length(it.center - v.position) - it.radius, &it);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  batches.clear();
  std::vector<Run> runs;
  std::vector<int> transparent;
  std::vector<const Material*> table;
  for (const auto& [near_dist, item] : order) {
    const DrawItem& it = *item;
    ++stats.meshes_drawn;
    const BoundItem b = bound_item(gpu, it, v.position, f.q.lod_scale);
    if (b.count == 0) continue;
    opaque_runs(*it.mr, *b.mesh, b.count, draw.slots(), runs, transparent);
    for (int s : transparent) out.transparent.push_back({&it, s, glm::length(it.center - v.position)});
    if (contact_spots && it.mr->cast_shadows && !it.mr->instances) contact_spot(it, out.spots);
    if (runs.empty()) continue;
    const LightSet lights = draw.lights().choose(it.center, it.radius);
    if (it.mr->instances) {
      // Its own copies, from their own buffer: drawn here, one draw per run.
      const GLsizei copies = bind_own_copies(gpu, it, b);
      if (copies == 0) continue;
      draw.lights().apply(lights);
      draw.set_model(it.model);
      for (const Run& r : runs) {
        table.clear();
        for (int s = r.first; s <= r.last; ++s) table.push_back(&material_for(*it.mr, s));
        draw.slots().set(table);
        glVertexAttrib1f(kSlotBaseAttribute, static_cast<float>(-r.first));
        draw.set_state(r.double_sided, false, false);
        draw_range(r.range, copies);
        ++stats.draw_calls;
        stats.triangles += static_cast<std::int64_t>(r.range.count / 3) * copies;
      }
      continue;
    }
    const GLuint vao = gpu.stream_array(*b.gpu);
    for (const Run& r : runs) batches.add(b.gpu->gpu.get(), vao, r, lights, it.model, it.mr);
  }
  batches.upload(gpu.stream_buffer);
  draw.set_model(Mat4(1.0f));
  for (std::size_t i = 0; i < batches.batches().size(); ++i) {
    const Batches::Batch& bt = batches.batches()[i];
    draw.lights().apply(bt.lights);
    draw.slots().set(bt.table);
    draw.set_state(bt.run.double_sided, false, false);
    glBindVertexArray(bt.stream_vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.stream_buffer);
    stream_layout(batches.offset(i));
    const auto copies = static_cast<GLsizei>(bt.copies.size());
    draw_range(bt.run.range, copies);
    ++stats.draw_calls;
    stats.triangles += static_cast<std::int64_t>(bt.run.range.count / 3) * copies;
  }
  return out;
}

// Soft quads lying on the ground (contact spots, a wet road's reflections): unlit, blended (added
// when `additive`), pulled towards the eye by `offset` so that they win over the ground they lie on.
void ground_sprites(MeshDrawer& draw, const std::vector<Vertex>& verts, const TexturePtr& tex, bool additive,
                    float offset) {
  if (verts.empty()) return;
  draw.lights().none();  // unlit
  Material m;
  m.unlit = true;
  m.transparent = true;
  m.additive = additive;
  m.double_sided = true;
  m.texture = tex;
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, offset);
  draw.draw_dynamic(verts, m);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void spots_pass(MeshDrawer& draw, const std::vector<Vertex>& spots, const TexturePtr& spot_tex) {
  ground_sprites(draw, spots, spot_tex, false, -1.0f);
}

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
    // Raw u: the material's texture scale applies in the shader.
    float u = lr.texture_mode == LineTextureMode::Tile ? along[i] : t;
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

void lines_pass(MeshDrawer& draw, const FrameScene& f, const CameraView& v) {
  std::vector<Vertex> verts;
  draw.lights().pick(v.position, 40.0f);  // trails lie around the camera
  for (const LineRenderer* lr : f.lines) {
    if (!on_layer(v.cam->culling_mask, lr->object())) continue;
    verts.clear();
    build_line(*lr, v.position, verts);
    if (verts.empty()) continue;
    // Lines are seen from both sides; without a material, plain unlit colour.
    Material m = lr->material ? *lr->material : Material{};
    m.double_sided = true;
    if (!lr->material) {
      m.unlit = true;
      m.transparent = true;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    draw.draw_dynamic(verts, m);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// Transparent sub-meshes, far to near.
void transparent_pass(MeshDrawer& draw, std::vector<TransparentDraw>& list, Vec3 eye) {
  std::sort(list.begin(), list.end(), [](const TransparentDraw& a, const TransparentDraw& b) { return a.dist > b.dist; });
  for (const TransparentDraw& t : list) {
    const MeshRenderer& mr = *t.item->mr;
    const BoundItem b = draw.bind(*t.item, eye);
    if (b.count == 0 || t.sub >= b.mesh->submesh_count()) continue;
    const GLsizei copies = bind_own_copies(draw.gpu(), *t.item, b);
    if (!mr.instances) glBindVertexArray(b.gpu->gpu->vao);
    else if (copies == 0) continue;
    draw.lights().pick(t.item->center, t.item->radius);
    draw.set_material(material_for(mr, t.sub), t.item->model, t.sub);
    draw_range(b.mesh->submesh(t.sub), copies);
    ++draw.stats().draw_calls;
  }
}

// Lamps mirrored in a wet road: under each lamp near the camera a soft streak on the ground, where
// its reflection would be, drawn out towards the eye as a wet road draws it. Lights that face
// away (a rig's headlamps seen from behind) show none; by day the sky outshines them.
void wet_reflections_pass(MeshDrawer& draw, const FrameScene& f, const CameraView& v, const RenderSettings& rs,
                          const TexturePtr& soft) {
  const float wet = std::clamp(rs.wetness, 0.0f, 1.0f);
  const float night = 1.0f - std::clamp(glm::length(f.sun.color) * 1.6f, 0.0f, 1.0f);
  if (wet <= 0.0f || night <= 0.02f || v.to_texture || f.locals.empty()) return;
  std::vector<Vertex> verts;
  const Vec3 eye = v.position;
  for (const LocalLight& l : f.locals) {
    const Vec3 p(l.pos);
    const float h = p.y - 0.05f;
    if (h < 0.3f) continue;
    Vec2 to_eye{eye.x - p.x, eye.z - p.z};
    const float d = glm::length(to_eye);
    if (d < 1.0f || d > 160.0f) continue;
    to_eye /= d;
    if (l.pos.w > 1.5f && glm::dot(Vec2(l.dir.x, l.dir.z), to_eye) < 0.1f) continue;  // a spot lamp turned away
    // The mirror point between the lamp's foot and the eye, the streak stretched along that line.
    const float at = d * h / (h + std::max(eye.y, 0.5f));
    const Vec3 c{p.x + to_eye.x * at, 0.035f, p.z + to_eye.y * at};
    const float len = std::clamp(h * 1.6f + d * 0.08f, 1.5f, 14.0f), half_w = std::clamp(0.25f + h * 0.06f, 0.25f, 0.9f);
    const Vec3 along{to_eye.x * len, 0.0f, to_eye.y * len}, across{-to_eye.y * half_w, 0.0f, to_eye.x * half_w};
    const float fade = std::clamp(1.0f - d / 160.0f, 0.0f, 1.0f);
    const Vec3 lc = Vec3(l.color) * (0.55f * wet * night * fade);
    const Vec4 col{std::min(lc.r, 1.0f), std::min(lc.g, 1.0f), std::min(lc.b, 1.0f), 1.0f};
    Vertex a{c - along - across, {0, 1, 0}, {0, 0}, col}, b{c + along - across, {0, 1, 0}, {1, 0}, col};
    Vertex cc{c + along + across, {0, 1, 0}, {1, 1}, col}, dd{c - along + across, {0, 1, 0}, {0, 1}, col};
    verts.insert(verts.end(), {a, b, cc, a, cc, dd});
  }
  ground_sprites(draw, verts, soft, true, -2.0f);
}

// Rain or snow around the camera, over everything else of the scene.
void precipitation_pass(MeshDrawer& draw, const CameraView& v, double time, const TexturePtr& soft) {
  const Precipitation* p = Precipitation::active();
  if (!p || v.to_texture) return;
  std::vector<Vertex> verts;
  const GameObject& cam = v.cam->object();
  p->build(v.position, cam.right(), cam.up(), time, verts);
  Material m;
  m.unlit = true;
  m.transparent = true;
  m.double_sided = true;
  m.texture = soft;  // round soft flakes, streaks soft at their edges
  draw.draw_dynamic(verts, m);
}

// ---- present ----

// The scene target onto the screen; black where no screen camera drew.
void present_pass(SceneTarget& scene, bool scene_used, bool screen_cleared, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (scene_used && scene.fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.present_source());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene.w, scene.h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      scene.w == width && scene.h == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (!screen_cleared) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

}  // namespace

struct Renderer::Impl {
  Log* log = nullptr;
  gl::Programs programs;
  GLuint empty_vao = 0;
  GLuint font_tex = 0;
  GpuCache gpu;
  ShadowMap shadow;
  SceneTarget scene;
  // Stream buffers: lines and contact spots; UI quads.
  GLuint dyn_vao = 0, dyn_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0;
  TexturePtr spot_tex;
  RenderSettings defaults;  // for a scene without its own
  Batches batches;          // a pass's batches, kept for their arrays
  // Frames the GPU may still be drawing. A swap that does not wait (an offscreen window's is
  // none) would let the CPU queue frames without bound, and a driver keeps each queued frame's
  // commands (Mesa's software renderer up to 64 of them, tens of MB each); a phone's swap chain
  // holds two or three.
  static constexpr int kFramesInFlight = 2;
  GLsync in_flight[kFramesInFlight] = {};
  int frame_slot = 0;
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;  // GL objects go with the context

bool Renderer::init(Log& log) {
  Impl& I = *impl_;
  I.log = &log;
  if (!gl::build_programs(I.programs, log)) return false;
  glGenVertexArrays(1, &I.empty_vao);
  std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &I.gpu.white_tex);
  glBindTexture(GL_TEXTURE_2D, I.gpu.white_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &I.gpu.stream_buffer);
  glGenVertexArrays(1, &I.dyn_vao);
  glGenBuffers(1, &I.dyn_vbo);
  glBindVertexArray(I.dyn_vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.dyn_vbo);
  gl::vertex_layout();

  glGenVertexArrays(1, &I.ui_vao);
  glGenBuffers(1, &I.ui_vbo);
  glBindVertexArray(I.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.ui_vbo);
  gl::ui_vertex_layout();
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

void Renderer::render(World& world, int width, int height) {
  stats_ = {};
  if (!ready_ || width <= 0 || height <= 0) return;
  Impl& I = *impl_;
  I.gpu.collect_garbage();
  const FrameScene frame = collect(world);
  const RenderSettings& rs = frame.settings ? *frame.settings : I.defaults;
  const QualityProfile& q = frame.q;

  const int scene_w = std::max(1, static_cast<int>(static_cast<float>(width) * q.render_scale));
  const int scene_h = std::max(1, static_cast<int>(static_cast<float>(height) * q.render_scale));
  bool screen_cleared = false;
  GLuint scene_fbo = 0;
  bool scene_used = false;
  MeshDrawer draw(I.programs.mesh, frame, I.gpu, I.dyn_vao, I.dyn_vbo, stats_);
  gl::single_copy_defaults();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFrontFace(GL_CW);  // the camera space is mirrored (see Camera::view_matrix)
  glCullFace(GL_BACK);

  for (const Camera* cam : frame.cameras) {
    ++stats_.cameras;
    const TexturePtr& target = cam->target_texture;
    GLuint fbo = 0;
    if (target) {
      fbo = I.gpu.texture(target).fbo;
    } else {
      // All screen cameras share one scene target, made by the first.
      if (!scene_used) scene_fbo = I.scene.get(scene_w, scene_h, cam->allow_msaa ? q.msaa : 0, q.render_scale, *I.log);
      scene_used = true;
      fbo = scene_fbo;
    }
    const CameraView view = camera_view(*cam, fbo, target ? target->width : scene_w,
                                        target ? target->height : scene_h, q);
    const ShadowView shadow = shadow_pass(I.shadow, I.programs.depth, I.gpu, I.batches, frame, view, stats_);
    const bool sky = clear_pass(view, rs, screen_cleared);
    world_uniforms(I.programs.mesh, I.shadow.tex, frame, rs, view, shadow);
    draw.reset();
    Deferred later = opaque_pass(draw, I.batches, frame, view, !shadow.on && !view.to_texture);
    // The sky after the opaque world: it shades only the pixels nothing covers.
    if (sky) {
      sky_pass(I.programs.sky, I.empty_vao, rs, frame.sun, view, stats_);
      glUseProgram(I.programs.mesh.id);
    }
    spots_pass(draw, later.spots, I.spot_tex);
    lines_pass(draw, frame, view);
    wet_reflections_pass(draw, frame, view, rs, I.spot_tex);
    transparent_pass(draw, later.transparent, view.position);
    precipitation_pass(draw, view, world.time(), I.spot_tex);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  present_pass(I.scene, scene_used, screen_cleared, width, height);
  gl::ui_pass(I.programs.ui, I.ui_vao, I.ui_vbo, I.gpu, font_, I.font_tex, stats_, world, width, height);
#ifndef __EMSCRIPTEN__
  // (A browser paces its page's frames itself, and WebGL 2 waits on no fence.)
  GLsync& oldest = I.in_flight[I.frame_slot];
  if (oldest) {
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);  // ns; a lost GPU does not hang the game
    glDeleteSync(oldest);
  }
  oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  I.frame_slot = (I.frame_slot + 1) % Impl::kFramesInFlight;
#endif
  // The first frames upload the scene: what the CPU held goes back to the system.
  if (I.gpu.released_bytes >= (4u << 20)) {
    I.gpu.released_bytes = 0;
    release_free_memory();
  }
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
  std::string why;
  std::FILE* f = OpenOutput(path, why);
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
