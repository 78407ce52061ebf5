// The real window and renderer on SDL's offscreen driver (Mesa): a small
// scene with coloured boxes, a UI image and a text, checked by pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "support/temp_folder.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/components.h"
#include "platform/render/mesh_store.h"

using namespace eng;

namespace {

struct Pixels {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  // x, y from the bottom-left corner.
  Vec3 at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    auto i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f};
  }
  Vec3 at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

bool reddish(Vec3 c) { return c.r > 0.35f && c.r > 2.0f * c.g && c.r > 2.0f * c.b; }
bool bluish(Vec3 c) { return c.b > 0.35f && c.b > 1.6f * c.r && c.b > 1.3f * c.g; }
bool greenish(Vec3 c) { return c.g > 0.5f && c.g > 2.0f * c.r && c.g > 2.0f * c.b; }

class WindowScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    world = std::make_unique<World>();
    backend = std::make_unique<SdlBackend>(*world, SdlBackendOptions{320, 180, "test", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
  }
  void TearDown() override {
    backend.reset();
    world.reset();
  }

  GameObject* camera(Vec3 pos, Vec3 target) {
    GameObject* cam = world->create("Main Camera");
    cam->set_tag("MainCamera");
    cam->set_position(pos);
    cam->look_at(target);
    cam->add<Camera>();
    return cam;
  }
  GameObject* box(Vec3 pos, Color c, Vec3 size = {2, 2, 2}) {
    GameObject* o = world->create("Box");
    o->set_position(pos);
    auto* mr = o->add<MeshRenderer>();
    mr->mesh = meshes::box(size);
    mr->set_material(make_material(c));
    return o;
  }
  void sun() {
    GameObject* s = world->create("Sun");
    s->set_euler({50, 30, 0});
    s->add<Light>();
  }
  Pixels frame() {
    backend->run(2);
    Pixels p;
    p.px = backend->capture(p.w, p.h);
    return p;
  }
  Vec2 on_screen(GameObject* cam, Vec3 p) {
    Vec3 v = cam->get<Camera>()->world_to_viewport_point(p, static_cast<float>(backend->width()) / backend->height());
    return {v.x * backend->width(), v.y * backend->height()};
  }

  std::unique_ptr<World> world;
  std::unique_ptr<SdlBackend> backend;
};

TEST_F(WindowScene, BoxesShowInTheirColoursOnTheCorrectSide) {
  for (int q = 0; q <= 3; ++q) {
    world->set_quality_level(q);
    GameObject* cam = camera({0, 4, -12}, {0, 0, 0});
    sun();
    box({-3, 1, 0}, {0.9f, 0.1f, 0.1f, 1});  // left of the camera (its right is +x)
    box({3, 1, 0}, {0.1f, 0.2f, 0.9f, 1});
    Pixels p = frame();
    Vec2 red = on_screen(cam, {-3, 1, 0}), blue = on_screen(cam, {3, 1, 0});
    EXPECT_LT(red.x, p.w / 2) << "quality " << q;
    EXPECT_GT(blue.x, p.w / 2) << "quality " << q;
    EXPECT_TRUE(reddish(p.at(red))) << "quality " << q;
    EXPECT_TRUE(bluish(p.at(blue))) << "quality " << q;
    // Above the horizon: sky, lighter at the top.
    Vec3 sky = p.at(p.w / 2, p.h - 3);
    EXPECT_GT(sky.b, sky.r) << "quality " << q;
    world->load_scene_now(-1);
    for (GameObject* r : world->roots()) world->destroy(r);
    world->frame();
  }
}

TEST_F(WindowScene, LitSideIsBrighterThanShadedSide) {
  GameObject* cam = camera({8, 6, -8}, {0, 1, 0});
  GameObject* s = world->create("Sun");
  s->look_at({1, -1, 0});  // light comes from -x, shining toward +x
  s->set_position({0, 0, 0});
  s->set_rotation(glm::quatLookAtLH(glm::normalize(Vec3(1, -1, 0)), Vec3(0, 1, 0)));
  s->add<Light>();
  box({0, 1, 0}, {0.8f, 0.8f, 0.8f, 1});
  Pixels p = frame();
  // Faces -z (lit only by ambient) and +x (away from the sun) vs the top face.
  Vec2 top = on_screen(cam, {0, 2.0f, 0});
  Vec2 side_away = on_screen(cam, {1.0f, 1, -0.2f});
  float lit = glm::length(p.at(top + Vec2(0, -2)));
  float dark = glm::length(p.at(side_away));
  EXPECT_GT(lit, dark * 1.2f);
}

// Light is added and scaled in linear terms and the result encoded for the screen: a grey lit
// head-on shows its own value, one lit at 60 degrees (half the light) the root of a half times
// it, not a half (which lighting the encoded colours would give).
TEST_F(WindowScene, LightScalesInLinearTermsAndIsEncodedForTheScreen) {
  world->set_quality_level(0);
  auto& rs = RenderSettings::get(*world);
  rs.fog = false;
  rs.ambient_mode = AmbientMode::Flat;
  rs.ambient_sky = {0, 0, 0, 1};
  GameObject* cam = camera({0, 14, -0.01f}, {0, 0, 0});
  GameObject* s = world->create("Sun");
  s->set_euler({90, 0, 0});  // straight down
  s->add<Light>()->color = {1, 1, 1, 1};
  const float grey = 0.5f;
  auto slab = [&](Vec3 at, float tilt) {
    GameObject* o = box(at, {grey, grey, grey, 1}, {4, 0.4f, 4});
    o->get<MeshRenderer>()->material()->smoothness = 0.0f;
    o->set_euler({0, 0, tilt});
    return o;
  };
  GameObject* flat = slab({-3, 0, 0}, 0);
  GameObject* tilted = slab({3, 0, 0}, 60);
  Pixels p = frame();
  const Vec3 head_on = p.at(on_screen(cam, flat->transform_point({0, 0.2f, 0})));
  const Vec3 slanted = p.at(on_screen(cam, tilted->transform_point({0, 0.2f, 0})));
  EXPECT_NEAR(head_on.g, grey, 0.03f);
  EXPECT_NEAR(slanted.g, grey * std::sqrt(0.5f), 0.03f) << "a half of the light is not half as bright once encoded";
}

TEST_F(WindowScene, ObjectsAreGroundedBySpotsOrShadowsAtEveryQuality) {
  for (int q : {0, 2}) {
    world->set_quality_level(q);
    GameObject* cam = camera({0, 25, 0}, {0, 0, 0.01f});
    GameObject* s = world->create("Sun");
    s->set_euler({60, 0, 0});  // high, shining toward +z
    s->add<Light>()->intensity = 0.6f;
    GameObject* ground = world->create("Ground");
    auto* gm = ground->add<MeshRenderer>();
    gm->mesh = meshes::plane({100, 100});
    gm->set_material(make_material({0.6f, 0.6f, 0.6f, 1}));
    box({0, 1.5f, 0}, {0.9f, 0.1f, 0.1f, 1}, {2, 3, 2});
    Pixels p = frame();
    float near = glm::length(p.at(on_screen(cam, {0, 0, 1.3f})));
    float far = glm::length(p.at(on_screen(cam, {0, 0, 8})));
    EXPECT_LT(near, far * 0.9f) << "quality " << q;
    for (GameObject* r : world->roots()) world->destroy(r);
    world->frame();
  }
}

// A box mesh whose vertices carry the colour (the material stays white), as a prop model and its
// cheaper far copy would.
MeshPtr coloured_box(Color c, bool packed) {
  MeshBuilder b("box");
  b.color(c).box({0, 0, 0}, {2, 2, 2});
  MeshPtr m = b.build();
  if (packed) {
    for (const Vertex& v : m->vertices) m->packed_vertices.push_back(PackedVertex::from(v));
    m->vertices.clear();
    m->changed();
  }
  m->keep_cpu_copy = false;
  return m;
}

TEST_F(WindowScene, ParkedInstancedAndFarMeshesDrawWhereTheirPlainCopiesWould) {
  testing_support::TempFolder dir("parked");
  MeshStore store;
  ASSERT_TRUE(store.open(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the scratch file leaves no name behind";
  const Color red{0.9f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.9f, 1};
  struct Case {
    const char* what;
    bool parked, instanced;
    float lod_distance;  // < 0: no far mesh
    Color expect;
  } cases[] = {
      {"plain", false, false, -1, red},
      {"parked on disk", true, false, -1, red},
      {"three copies", false, true, -1, red},
      {"three copies, near", false, true, 100, red},
      {"three copies, far", false, true, 1, blue},
      {"parked, far", true, false, 1, blue},
  };
  for (const Case& c : cases) {
    world->set_quality_level(0);
    GameObject* cam = camera({0, 3, -14}, {0, 1, 0});
    sun();
    GameObject* o = world->create("Props");
    auto* mr = o->add<MeshRenderer>();
    mr->mesh = coloured_box(red, c.parked);
    mr->set_material(make_material({1, 1, 1, 1}));
    if (c.parked) {
      ASSERT_TRUE(store.park(*mr->mesh)) << c.what;
    }
    if (c.lod_distance >= 0) {
      mr->lod_mesh = coloured_box(blue, false);
      mr->lod_distance = c.lod_distance;
    }
    std::vector<Vec3> at = {{0, 1, 0}};
    if (c.instanced) {
      auto set = std::make_shared<InstanceSet>();
      at = {{-4, 1, 0}, {0, 1, 0}, {4, 1, 0}};
      for (Vec3 p : at) set->matrices.push_back(glm::translate(Mat4(1.0f), p));
      set->fit(mr->mesh->bounds_min, mr->mesh->bounds_max);
      mr->instances = set;
    }
    // Twice: the second frame draws from what the first one uploaded (and freed on the CPU).
    for (int pass = 0; pass < 2; ++pass) {
      Pixels p = frame();
      for (Vec3 q : at) {
        Vec3 px = p.at(on_screen(cam, q));
        EXPECT_TRUE(c.expect.r > 0.5f ? reddish(px) : bluish(px)) << c.what << " at x " << q.x << ", frame " << pass;
      }
      // Nothing drawn between the copies.
      if (c.instanced) {
        EXPECT_FALSE(reddish(p.at(on_screen(cam, {2, 1, 0})))) << c.what;
      }
    }
    if (c.parked) {
      EXPECT_TRUE(mr->mesh->packed_vertices.empty() && mr->mesh->indices.empty()) << c.what << ": back on the CPU";
      // Looked away long enough for its GPU copy to go, then back: it comes back from the file.
      cam->look_at({0, 1, -40});
      backend->run(620);
      cam->look_at({0, 1, 0});
      EXPECT_TRUE(c.expect.r > 0.5f ? reddish(frame().at(on_screen(cam, {0, 1, 0}))) : bluish(frame().at(on_screen(cam, {0, 1, 0}))))
          << c.what << " after its GPU copy went";
    }
    world->load_scene_now(-1);
    for (GameObject* r : world->roots()) world->destroy(r);
    world->frame();
  }
}

// Renderers whose meshes have the same arrays draw as one batch, each copy in its own material
// (colour or texture, from arrays of textures by size), and a mesh's sub-meshes of different
// materials draw in one call: the draws stay as few whatever the copies, the colours each
// renderer's own. Five texture sizes against four arrays: the fifth draws from its own texture.
TEST_F(WindowScene, CopiesAndSubMeshesBatchInTheirOwnMaterials) {
  // One texture of a colour and size, shared as a game's looks share theirs.
  std::map<int, TexturePtr> made;
  auto solid = [&](int size, Color c) {
    TexturePtr& t = made[size * 4 + (c.r > 0.5f ? 1 : c.g > 0.5f ? 2 : 3)];
    if (!t) t = textures::checker(size, c, c, 1);
    return t;
  };
  const Color red{0.9f, 0.1f, 0.1f, 1}, green{0.1f, 0.9f, 0.1f, 1}, blue{0.1f, 0.2f, 0.9f, 1};
  struct Look {
    Color colour;
    int texture;  // 0: none, else its size (the texture's colour; the material white)
  };
  const Look looks[] = {{red, 0}, {green, 0}, {blue, 0}, {{1, 1, 1, 1}, 8}, {{1, 1, 1, 1}, 16},
                        {{1, 1, 1, 1}, 32}, {{1, 1, 1, 1}, 64}, {{1, 1, 1, 1}, 128}};
  const Color texture_colour[] = {red, green, blue, green, red};  // by size 8 ... 128
  auto expect_colour = [&](const Look& l) {
    if (!l.texture) return l.colour;
    int k = 0;
    for (int s = 8; s < l.texture; s *= 2) ++k;
    return texture_colour[k];
  };
  auto matches = [&](Vec3 px, Color c) { return c.r > 0.5f ? reddish(px) : c.g > 0.5f ? greenish(px) : bluish(px); };

  // Draws of a scene of `copies` boxes (each with a mesh of its own, made alike) in the looks
  // above, in turn, and a three-part mesh: red, textured green and blue.
  auto scene = [&](int copies, bool check) {
    world->set_quality_level(1);
    GameObject* cam = camera({0, 9, -16}, {0, 0, 2});
    sun();
    std::vector<std::pair<GameObject*, Color>> probes;
    for (int i = 0; i < copies; ++i) {
      const Look& l = looks[static_cast<std::size_t>(i) % std::size(looks)];
      GameObject* o = box({-8.0f + 2.4f * static_cast<float>(i % 8), 1, 2.4f * static_cast<float>(i / 8)}, l.colour, {1.6f, 1.6f, 1.6f});
      if (l.texture) o->get<MeshRenderer>()->material()->texture = solid(l.texture, expect_colour(l));
      probes.emplace_back(o, expect_colour(l));
    }
    MeshBuilder b("parts");
    b.box({-1.5f, 0, 0}, {1.2f, 1.2f, 1.2f}).next_submesh().box({0, 0, 0}, {1.2f, 1.2f, 1.2f}).next_submesh();
    b.box({1.5f, 0, 0}, {1.2f, 1.2f, 1.2f}).next_submesh();
    GameObject* parts = world->create("Parts");
    parts->set_position({0, 1, -5});
    auto* mr = parts->add<MeshRenderer>();
    mr->mesh = b.build();
    mr->materials = {make_material(red), make_material({1, 1, 1, 1}, solid(64, green)), make_material(blue)};
    Pixels p = frame();
    if (check) {
      for (auto& [o, c] : probes) EXPECT_TRUE(matches(p.at(on_screen(cam, o->position() + Vec3(0, 0.8f, 0))), c)) << "box at " << o->position().x << ", " << o->position().z;
      const Color part_colour[] = {red, green, blue};
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(matches(p.at(on_screen(cam, parts->transform_point({-1.5f + 1.5f * static_cast<float>(k), 0.6f, 0}))), part_colour[k]))
            << "part " << k;
    }
    const int draws = backend->renderer().stats().draw_calls;
    for (GameObject* r : world->roots()) world->destroy(r);
    world->frame();
    return draws;
  };
  const int few = scene(8, false);
  const int many = scene(40, true);
  EXPECT_EQ(many, few) << "forty copies draw in as many calls as eight";
}

// UI widgets batch by texture where they do not overlap; where they do, the later one stays on top.
TEST_F(WindowScene, UiWidgetsBatchByTextureAndOverlapsKeepTheirOrder) {
  auto* cam = camera({0, 4, -12}, {0, 0, 0})->get<Camera>();
  cam->clear_flags = ClearFlags::SolidColor;
  cam->background = {0, 0, 0, 1};
  GameObject* canvas = world->create("Canvas");
  canvas->add<ui::Canvas>();
  auto image = [&](const char* sprite, Color c, Vec2 at, Vec2 size) {
    GameObject* o = world->create("Image", canvas);
    auto* rt = o->add<ui::RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0, 0};
    rt->anchored_position = at;
    rt->size = size;
    auto* im = o->add<ui::Image>();
    im->sprite = sprite;
    im->color = c;
    return o;
  };
  auto label = [&](Vec2 at) {
    GameObject* o = world->create("Label", canvas);
    auto* rt = o->add<ui::RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0, 0};
    rt->anchored_position = at;
    rt->size = {100, 40};
    auto* t = o->add<ui::Text>();
    t->text = "GO";
    t->font_size = 30;
    return o;
  };
  // A row of buttons: a plate, its label, its icon, each apart from the others.
  for (int i = 0; i < 6; ++i) {
    image("rounded", {0.2f, 0.2f, 0.2f, 1}, {20.0f + 200.0f * static_cast<float>(i), 500}, {150, 60});
    label({30.0f + 200.0f * static_cast<float>(i), 510});
    image("circle", {1, 1, 0, 1}, {20.0f + 200.0f * static_cast<float>(i), 600}, {40, 40});
  }
  // Overlapping: green under blue under red.
  GameObject* g = image("rounded", {0.1f, 0.9f, 0.1f, 1}, {100, 100}, {300, 300});
  GameObject* b = image("circle", {0.1f, 0.2f, 0.9f, 1}, {150, 150}, {200, 200});
  GameObject* r = image("rounded", {0.9f, 0.1f, 0.1f, 1}, {200, 200}, {100, 100});
  Pixels p = frame();
  const Vec2 screen(static_cast<float>(p.w), static_cast<float>(p.h));
  auto at = [&](GameObject* o, Vec2 f) {
    ui::Rect rc = ui::screen_rect(*o, screen);
    return p.at(rc.min + rc.size() * f);
  };
  EXPECT_TRUE(reddish(at(r, {0.5f, 0.5f})));
  EXPECT_TRUE(bluish(at(b, {0.15f, 0.5f})));
  EXPECT_TRUE(greenish(at(g, {0.08f, 0.5f})));
  // Plates, labels and icons: a batch each, and the overlapping three theirs.
  EXPECT_LE(backend->renderer().stats().draw_calls, 6);
}

TEST_F(WindowScene, UiImageAndTextDrawOverTheWorldInSortingOrder) {
  camera({0, 4, -12}, {0, 0, 0});
  box({0, 1, 0}, {0.9f, 0.1f, 0.1f, 1}, {30, 30, 1});  // fills the view with red
  GameObject* back = world->create("Back Canvas");
  back->add<ui::Canvas>()->sorting_order = 5;
  GameObject* front = world->create("Front Canvas");
  front->add<ui::Canvas>()->sorting_order = 1;  // drawn first despite being made later
  auto add_image = [&](GameObject* canvas, Color c, Vec2 anchor, Vec2 size) {
    GameObject* o = world->create("Image", canvas);
    auto* rt = o->add<ui::RectTransform>();
    rt->anchor_min = rt->anchor_max = anchor;
    rt->pivot = anchor;
    rt->size = size;
    o->add<ui::Image>()->color = c;
    return o;
  };
  // Bottom-left green panel 400 x 300 reference units; on top of it a
  // yellow one from the lower canvas, which must end up underneath.
  add_image(back, {0.1f, 0.9f, 0.1f, 1}, {0, 0}, {400, 300});
  add_image(front, {0.9f, 0.9f, 0.1f, 1}, {0, 0}, {300, 200});
  GameObject* label = world->create("Label", back);
  auto* rt = label->add<ui::RectTransform>();
  rt->anchor_min = {0, 1};
  rt->anchor_max = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->size = {0, 200};
  auto* t = label->add<ui::Text>();
  t->text = "HELLO 123";
  t->font_size = 120;
  t->color = {1, 1, 1, 1};
  Pixels p = frame();
  float s = ui::canvas_scale({320, 180});
  EXPECT_TRUE(greenish(p.at(static_cast<int>(50 * s), static_cast<int>(50 * s))));
  EXPECT_TRUE(greenish(p.at(static_cast<int>(350 * s), static_cast<int>(250 * s))));
  EXPECT_TRUE(reddish(p.at(p.w - 5, 5)));
  // The text band at the top: some white glyph pixels, the rest still red.
  int white = 0, red = 0;
  for (int y = p.h - static_cast<int>(200 * s); y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      Vec3 c = p.at(x, y);
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      red += reddish(c);
    }
  EXPECT_GT(white, 100);
  EXPECT_GT(red, white);
}

TEST_F(WindowScene, FilledImageCoversOnlyItsFillAmount) {
  camera({0, 4, -12}, {0, 0, 0})->get<Camera>()->clear_flags = ClearFlags::SolidColor;
  world->find("Main Camera")->get<Camera>()->background = {0, 0, 0, 1};
  GameObject* canvas = world->create("Canvas");
  canvas->add<ui::Canvas>();
  struct Case { int method; float fill; Vec2 inside; Vec2 outside; };
  // Rect is the whole screen; probes in fractions of it.
  const Case cases[] = {
      {0, 0.25f, {0.2f, 0.5f}, {0.3f, 0.5f}},   // horizontal from the left
      {1, 0.5f, {0.5f, 0.45f}, {0.5f, 0.55f}},  // vertical from the bottom
      {2, 0.25f, {0.7f, 0.8f}, {0.3f, 0.8f}},   // radial clockwise from the top
  };
  GameObject* o = world->create("Bar", canvas);
  auto* rt = o->add<ui::RectTransform>();
  rt->anchor_min = {0, 0};
  rt->anchor_max = {1, 1};
  rt->size = {0, 0};
  auto* img = o->add<ui::Image>();
  img->color = {1, 1, 1, 1};
  img->filled = true;
  for (const Case& c : cases) {
    img->fill_method = c.method;
    img->set_fill(c.fill);
    Pixels p = frame();
    Vec3 in = p.at(static_cast<int>(c.inside.x * p.w), static_cast<int>(c.inside.y * p.h));
    Vec3 out = p.at(static_cast<int>(c.outside.x * p.w), static_cast<int>(c.outside.y * p.h));
    EXPECT_GT(in.r, 0.9f) << "method " << c.method;
    EXPECT_LT(out.r, 0.1f) << "method " << c.method;
  }
}

TEST_F(WindowScene, CameraDrawsIntoItsTargetTextureShownByAnImage) {
  // A top-down camera sees a green box into a render texture; the main
  // camera sees only red; an image shows the texture in the corner.
  auto rt_tex = textures::render_target(64, 64, "minimap");
  register_sprite("test minimap", rt_tex);
  GameObject* main_cam = camera({0, 4, -12}, {0, 4, 0});
  main_cam->get<Camera>()->culling_mask = 1u << 0;
  box({0, 4, 10}, {0.9f, 0.1f, 0.1f, 1}, {80, 40, 1});
  GameObject* top = world->create("Map Camera");
  top->set_position({100, 50, 0});
  top->set_euler({90, 0, 0});
  auto* mc = top->add<Camera>();
  mc->projection = Projection::Orthographic;
  mc->orthographic_size = 10;
  mc->target_texture = rt_tex;
  mc->culling_mask = 1u << 12;
  mc->clear_flags = ClearFlags::SolidColor;
  GameObject* g = box({100, 0, 0}, {0.1f, 0.9f, 0.1f, 1}, {30, 1, 30});
  g->set_layer(12);
  GameObject* canvas = world->create("Canvas");
  canvas->add<ui::Canvas>();
  GameObject* im = world->create("Map", canvas);
  auto* rtr = im->add<ui::RectTransform>();
  rtr->anchor_min = rtr->anchor_max = rtr->pivot = {1, 1};
  rtr->size = {300, 300};
  im->add<ui::Image>()->sprite = "test minimap";
  Pixels p = frame();
  EXPECT_TRUE(greenish(p.at(p.w - 10, p.h - 10)));
  EXPECT_TRUE(reddish(p.at(10, 10)));
}

TEST_F(WindowScene, LineRendererDrawsAFlatTrail) {
  GameObject* cam = camera({0, 30, 0}, {0, 0, 0.01f});
  cam->get<Camera>()->clear_flags = ClearFlags::SolidColor;
  cam->get<Camera>()->background = {0, 0, 0, 1};
  GameObject* lo = world->create("Trail");
  lo->set_local_euler({90, 0, 0});
  auto* lr = lo->add<LineRenderer>();
  lr->alignment = LineAlignment::TransformZ;
  lr->set_positions({{-10, 2, 0}, {0, 2, 0}, {0, 2, 10}});
  lr->width_multiplier = 2;
  lr->start_color = lr->end_color = {0.1f, 0.9f, 0.1f, 1};
  Pixels p = frame();
  EXPECT_TRUE(greenish(p.at(on_screen(cam, {-5, 2, 0}))));
  EXPECT_TRUE(greenish(p.at(on_screen(cam, {0, 2, 5}))));
  EXPECT_FALSE(greenish(p.at(on_screen(cam, {5, 2, -5}))));
}

TEST_F(WindowScene, ScreenshotIsAPngFile) {
  camera({0, 4, -12}, {0, 0, 0});
  box({0, 1, 0}, {0.9f, 0.1f, 0.1f, 1});
  backend->run(3);
  std::string path = ::testing::TempDir() + "/window_test_shot.png";
  ASSERT_TRUE(backend->save_screenshot(path));
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_FALSE(backend->save_screenshot("/nonexistent-dir/x.png"));
  std::remove(path.c_str());
}

TEST_F(WindowScene, RunsSilentOrWithTheDummyAudioDevice) {
  // With the dummy driver a device opens and the mixer is fed; either way
  // frames run and nothing crashes.
  auto* s = world->create("S")->add<AudioSource>();
  s->clip = builtin_clip("engine");
  s->loop = true;
  s->play();
  EXPECT_EQ(backend->run(5), 5u);
  if (backend->audio_open()) {
    EXPECT_EQ(backend->mixer().voice_count(), 1u);
  }
}

}  // namespace
