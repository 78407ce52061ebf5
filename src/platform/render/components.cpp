/*
 * Tracks which renderers, cameras, lights and lines are shown, and holds the maths and defaults
 * behind them. on_shown and on_hidden feed one registry for each component type, shared by all
 * worlds, and shown_components copies the live entries out as raw pointers. Camera::main picks
 * from that list, while the matrix methods work from the camera's object and its clip settings.
 * The rest fits instance bounds, fills in missing materials and settings, and turns a quality
 * level into numbers.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

namespace {
// Shown components of a kind in the order they were shown. Streaming shows and hides thousands
// of renderers while driving: one leaves a hole (filled in now and then) rather than a search.
template <class T>
struct Registry {
  std::vector<Ref<T>> list;
  std::unordered_map<const T*, std::size_t> at;  // where each one is in the list
  std::size_t holes = 0;
};
template <class T>
Registry<T>& registry() {
  static Registry<T> reg;
  return reg;
}
// An earlier entry is emptied first, so showing twice moves a component to the end instead of
// listing it twice, and hiding an unlisted one does nothing.
template <class T>
void track(T* c, bool shown) {
  auto& reg = registry<T>();
  if (auto it = reg.at.find(c); it != reg.at.end()) {
    reg.list[it->second] = {};
    reg.at.erase(it);
    ++reg.holes;
  }
  if (shown) {
    reg.at[c] = reg.list.size();
    reg.list.emplace_back(c);
  }
  // Squeezes once holes exceed both 64 and half the list: 130 entries with 65 holes wait, with 66
  // they go. Order survives but positions shift, so the index is rebuilt.
  if (reg.holes > 64 && reg.holes * 2 > reg.list.size()) {
    std::erase_if(reg.list, [](const Ref<T>& r) { return !r; });
    reg.at.clear();
    for (std::size_t i = 0; i < reg.list.size(); ++i) reg.at[reg.list[i].get()] = i;
    reg.holes = 0;
  }
}
}  // namespace

template <class T>
std::vector<T*> shown_components() {
  std::vector<T*> out;
  auto& reg = registry<T>();
  out.reserve(reg.list.size() - std::min(reg.holes, reg.list.size()));
  for (auto& r : reg.list)
    if (T* c = r.get(); c && c->is_shown()) out.push_back(c);
  return out;
}
// The template body lives here, so a new component kind needs its own line or its callers fail to
// link.
template std::vector<MeshRenderer*> shown_components<MeshRenderer>();
template std::vector<Camera*> shown_components<Camera>();
template std::vector<Light*> shown_components<Light>();
template std::vector<LineRenderer*> shown_components<LineRenderer>();

void InstanceSet::fit(Vec3 mesh_min, Vec3 mesh_max) {
  if (matrices.empty()) {
    bounds_min = bounds_max = Vec3(0);
    return;
  }
  bounds_min = Vec3(1e30f);
  bounds_max = Vec3(-1e30f);
  for (const Mat4& m : matrices)
    for (int c = 0; c < 8; ++c) {
      // The bits of c pick a corner: 5 gives max x, min y, max z. Under rotation any of the eight
      // may be outermost, so two would not do.
      Vec3 corner{c & 1 ? mesh_max.x : mesh_min.x, c & 2 ? mesh_max.y : mesh_min.y, c & 4 ? mesh_max.z : mesh_min.z};
      Vec3 p = Vec3(m * Vec4(corner, 1.0f));
      bounds_min = glm::min(bounds_min, p);
      bounds_max = glm::max(bounds_max, p);
    }
}

void MeshRenderer::on_shown() { track(this, true); }
void MeshRenderer::on_hidden() { track(this, false); }
void Camera::on_shown() { track(this, true); }
void Camera::on_hidden() { track(this, false); }
void Light::on_shown() { track(this, true); }
void Light::on_hidden() { track(this, false); }
void LineRenderer::on_shown() { track(this, true); }
void LineRenderer::on_hidden() { track(this, false); }

void Material::set_texture_scale(std::string_view property, Vec2 scale) {
  if (property == "_MainTex" || property.empty()) main_texture_scale = scale;
}
Vec2 Material::texture_scale(std::string_view property) const {
  return property == "_MainTex" || property.empty() ? main_texture_scale : Vec2(1, 1);
}

MaterialPtr make_material(Color c, TexturePtr tex) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->texture = std::move(tex);
  return m;
}

Mat4 Camera::view_matrix() const {
  GameObject& o = object();
  // Leaves out the object's scale, which would otherwise stretch the view.
  Mat4 world = glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
  // Camera space keeps the object's right (+x) and up (+y); GL looks down -z
  // while the object looks down +z, so z flips (and so does the winding:
  // the renderer treats clockwise triangles as front faces).
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projection_matrix(float aspect, float far) const {
  // Keeps near positive and far beyond it, so neither projection divides by zero.
  float n = std::max(0.01f, near_clip), f = std::max(n + 0.01f, far);
  aspect = aspect > 0 ? aspect : 1.0f;
  if (projection == Projection::Orthographic) {
    float h = std::max(0.001f, orthographic_size);
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  return glm::perspective(glm::radians(std::clamp(field_of_view, 1.0f, 179.0f)), aspect, n, f);
}

Vec3 Camera::world_to_viewport_point(Vec3 p, float aspect) const {
  Vec4 c = projection_matrix(aspect) * view_matrix() * Vec4(p, 1.0f);
  Vec3 local = object().inverse_transform_point(p);
  // Avoids dividing by zero in the camera's own plane. Behind a perspective camera w is negative
  // and x and y come out mirrored, so callers must check z too.
  float w = std::fabs(c.w) > 1e-6f ? c.w : 1e-6f;
  return {(c.x / w) * 0.5f + 0.5f, (c.y / w) * 0.5f + 0.5f, local.z};
}

Vec3 Camera::viewport_ray(Vec2 vp, float aspect, Vec3& origin) const {
  Mat4 inv = glm::inverse(projection_matrix(aspect) * view_matrix());
  // Unprojects the point at the near (-1) and far (1) planes. The ray starts on the near plane,
  // not at the camera, which suits orthographic views as well.
  Vec4 a = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, -1, 1);
  Vec4 b = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, 1, 1);
  Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  origin = pa;
  return glm::normalize(pb - pa);
}

Camera* Camera::main(World& world) {
  Camera* first = nullptr;
  for (Camera* c : shown_components<Camera>()) {
    if (&c->world() != &world) continue;
    // The tag wins even for a camera with a target texture; the fallback skips those, and without
    // either the result is null.
    if (c->object().compare_tag("MainCamera")) return c;
    if (!first && !c->target_texture) first = c;
  }
  return first;
}

Material& LineRenderer::own_material() {
  if (!material) {
    material = std::make_shared<Material>();
    material->unlit = true;
    material->transparent = true;
    material->double_sided = true;
  }
  return *material;
}

RenderSettings& RenderSettings::get(World& world) {
  if (auto* s = world.find_component<RenderSettings>()) return *s;
  return *world.create("Render Settings")->add<RenderSettings>();
}

QualityProfile quality_profile(int level) {
  // Levels outside the range clamp: -1 reads as 0 and 7 as 3. At level 0 a lod_distance of 100
  // shrinks to 35.
  switch (std::clamp(level, 0, 3)) {
    case 0: return {0, 1, 0, 2, 250.0f, 0.75f, 0.35f};  // two lights per draw: the headlights at night
    case 1: return {1024, 1, 0, 2, 450.0f, 1.0f, 0.6f};
    case 2: return {2048, 2, 2, 4, 800.0f, 1.0f, 1.0f};
    default: return {2048, 3, 4, 8, 5000.0f, 1.0f, 1.0f};
  }
}

}  // namespace eng
