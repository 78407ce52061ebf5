#pragma once
// What the game attaches to scene objects to be seen: mesh renderers, cameras,
// lights, line renderers, and the scene's render settings (sky, fog, ambient).
// All plain state; the Renderer reads them when it draws a frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/world.h"

namespace eng {

struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  TexturePtr texture;  // main texture; null = plain
  Vec2 main_texture_scale{1, 1};
  Vec2 main_texture_offset{0, 0};
  Color emission{0, 0, 0, 1};  // added unlit (lamps, lit windows)
  float smoothness = 0.2f;     // specular highlight strength, and how clearly it mirrors the sky
  float metallic = 0.0f;       // 1: a metal (chrome): it mirrors in its own colour and barely diffuses
  // How much the scene's weather shows on it (outdoor surfaces): 0 not at all, 1 fully. Rain darkens
  // and wets what faces up (it then mirrors the sky and the lamps); snow lies on it.
  float wet_response = 0.0f;
  float snow_response = 0.0f;
  bool unlit = false;          // colour x texture, no lighting (UI-like, sky props)
  bool transparent = false;    // alpha blended, drawn after the opaque objects
  bool additive = false;       // with transparent: adds its colour x alpha (glows, pools of lamp light)
  bool double_sided = false;

  // Texture properties by name: "_MainTex" is the main texture.
  void set_texture_scale(std::string_view property, Vec2 scale);
  Vec2 texture_scale(std::string_view property) const;
};
using MaterialPtr = std::shared_ptr<Material>;
MaterialPtr make_material(Color c, TexturePtr tex = nullptr);

// Shown components of a kind, registered while shown (cheap to walk each frame).
template <class T>
std::vector<T*> shown_components();

// Many copies of one mesh drawn in one call (roadside props): their model matrices in the
// renderer's object space, and the bounds of them all there, for culling.
struct InstanceSet {
  std::vector<Mat4> matrices;
  Vec3 bounds_min{0}, bounds_max{0};
  // The bounds of copies of a mesh whose own bounds are these.
  void fit(Vec3 mesh_min, Vec3 mesh_max);
};
using InstanceSetPtr = std::shared_ptr<const InstanceSet>;

class MeshRenderer : public Component {
  ENG_COMPONENT(MeshRenderer)
 public:
  MeshPtr mesh;
  // Material i draws sub-mesh i; the last one serves the sub-meshes beyond.
  std::vector<MaterialPtr> materials;
  bool cast_shadows = true;
  bool receive_shadows = true;
  // Set: the mesh is drawn once per matrix, and culled by the bounds of all copies.
  InstanceSetPtr instances;
  // A cheaper mesh with the same sub-meshes, drawn instead when the whole renderer is
  // further than `lod_distance` metres from the camera (times the quality's lod_scale).
  MeshPtr lod_mesh;
  float lod_distance = 0.0f;

  MaterialPtr material() const { return materials.empty() ? nullptr : materials[0]; }
  void set_material(MaterialPtr m) { materials = {std::move(m)}; }
  void on_shown() override;
  void on_hidden() override;
};

enum class Projection { Perspective, Orthographic };
enum class ClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
  ENG_COMPONENT(Camera)
 public:
  Projection projection = Projection::Perspective;
  float field_of_view = 60.0f;    // vertical, degrees
  float orthographic_size = 5.0f;  // half the view height, metres
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  float depth = 0.0f;  // cameras draw in increasing depth
  // Viewport in fractions of the target: x, y (from bottom left), width, height.
  Vec4 viewport{0, 0, 1, 1};
  ClearFlags clear_flags = ClearFlags::Skybox;
  Color background{0.19f, 0.3f, 0.47f, 1};
  std::uint32_t culling_mask = 0xffffffffu;  // layers drawn
  bool allow_msaa = true;                    // anti-aliasing (also bounded by quality)
  TexturePtr target_texture;                 // null: the screen
  bool fog = true;                           // false: no fog (a map seen from far above)

  Mat4 view_matrix() const;
  Mat4 projection_matrix(float aspect) const { return projection_matrix(aspect, far_clip); }
  // The same with another far clip (the renderer's draw distance).
  Mat4 projection_matrix(float aspect, float far) const;
  // World point to viewport (0..1 x/y from bottom left, z = distance ahead).
  Vec3 world_to_viewport_point(Vec3 p, float aspect) const;
  // Ray through a viewport point (0..1); returns its direction.
  Vec3 viewport_ray(Vec2 vp, float aspect, Vec3& origin) const;

  // The active camera tagged "MainCamera", else the first active camera.
  static Camera* main(World& world);
  void on_shown() override;
  void on_hidden() override;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
  ENG_COMPONENT(Light)
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  float range = 10.0f;       // point and spot
  float spot_angle = 30.0f;  // full cone angle, degrees
  bool shadows = true;       // directional only
  // Directional and spot lights shine along the object's forward (+z).
  void on_shown() override;
  void on_hidden() override;
};

enum class LineAlignment { View, TransformZ };
enum class LineTextureMode { Stretch, Tile };

// A ribbon through points. With TransformZ alignment the ribbon faces the
// object's +z axis (turn the object (90, 0, 0) for a line lying flat on the
// ground facing up); with View it faces the camera.
class LineRenderer : public Component {
  ENG_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> points;
  bool use_world_space = true;
  float start_width = 1.0f, end_width = 1.0f;
  float width_multiplier = 1.0f;
  Color start_color{1, 1, 1, 1}, end_color{1, 1, 1, 1};
  LineAlignment alignment = LineAlignment::View;
  LineTextureMode texture_mode = LineTextureMode::Stretch;
  MaterialPtr material;  // null: plain unlit colour
  // Lines draw after the opaque world in increasing order (equal orders as
  // they come); a see-through line writes no depth, so a later one lies over
  // an earlier one even where it is lower (a guide on the road under a trail).
  int sorting_order = 0;

  int position_count() const { return static_cast<int>(points.size()); }
  void set_position_count(int n) { points.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void set_position(int i, Vec3 p) {
    if (i >= 0 && i < position_count()) points[static_cast<std::size_t>(i)] = p;
  }
  void set_positions(std::vector<Vec3> p) { points = std::move(p); }
  // The material the line draws with, made on first use (so that its
  // texture scale can be set).
  Material& own_material();
  void on_shown() override;
  void on_hidden() override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class AmbientMode { Flat, Gradient };

// The scene's look: sky, fog and ambient light. One per scene; get() finds it
// or makes an object "Render Settings" holding one, which goes with the scene.
class RenderSettings : public Component {
  ENG_COMPONENT(RenderSettings)
 public:
  bool sky = true;  // false: cameras clear to their background colour
  Color sky_top{0.30f, 0.50f, 0.85f, 1};
  Color sky_horizon{0.72f, 0.82f, 0.92f, 1};
  Color sky_ground{0.42f, 0.42f, 0.40f, 1};
  bool fog = true;
  FogMode fog_mode = FogMode::Linear;
  Color fog_color{0.72f, 0.80f, 0.88f, 1};
  float fog_start = 60.0f, fog_end = 600.0f;
  float fog_density = 0.004f;
  AmbientMode ambient_mode = AmbientMode::Gradient;
  Color ambient_sky{0.55f, 0.6f, 0.7f, 1};     // flat mode: the one ambient colour
  Color ambient_ground{0.3f, 0.28f, 0.25f, 1};
  float ambient_intensity = 1.0f;
  float wetness = 0.0f;     // 0..1: rain on the ground
  float snow_cover = 0.0f;  // 0..1: snow lying

  static RenderSettings& get(World& world);
  // Fixed sky with white flat ambient light and no fog.
  void use_flat_white_ambient() {
    ambient_mode = AmbientMode::Flat;
    ambient_sky = {1, 1, 1, 1};
  }
};

// What each quality level (0..3) costs and gives.
struct QualityProfile {
  int shadow_map = 0;      // size; 0 = no shadow map (contact spots instead)
  int pcf_taps = 1;        // shadow filter taps per axis
  int msaa = 0;            // samples
  int max_lights = 0;      // point and spot lights per draw (the nearest that reach it)
  float draw_distance = 0; // metres; objects beyond are not drawn
  float render_scale = 1;  // 3D scene resolution relative to the screen
  float lod_scale = 1;     // times a renderer's lod_distance: the lower levels take far versions sooner
};
QualityProfile quality_profile(int level);

}  // namespace eng
