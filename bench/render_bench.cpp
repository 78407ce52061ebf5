// Frame time of the renderer in a 1280 x 720 offscreen window (Mesa's
// software renderer here) at each quality level, for a town scene of a few
// hundred meshes: roads with markings, buildings, trees, lamps with lights,
// a truck with a trailer, a route trail and a HUD.
//   bench_render                          the figures
//   RENDER_BENCH_SHOT=dir bench_render    also saves dir/quality_N.png
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/components.h"

using namespace eng;

namespace {

GameObject* model(World& w, const std::string& name, MeshPtr mesh, std::vector<MaterialPtr> mats, Vec3 pos,
                  float yaw = 0, GameObject* parent = nullptr) {
  GameObject* o = w.create(name, parent);
  o->set_position(pos);
  o->set_euler({0, yaw, 0});
  auto* mr = o->add<MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->materials = std::move(mats);
  return o;
}

// Fills an empty world from constants and a fixed random seed, so each quality level is measured
// on the same town.
void build_town(World& w) {
  auto& rs = RenderSettings::get(w);
  rs.fog_start = 80;
  rs.fog_end = 700;
  GameObject* sun = w.create("Sun");
  sun->set_euler({45, -35, 0});
  sun->add<Light>()->intensity = 1.1f;

  auto grass = make_material({0.36f, 0.55f, 0.25f, 1});
  auto asphalt = make_material({0.28f, 0.28f, 0.30f, 1}, textures::asphalt());
  asphalt->main_texture_scale = {1, 1};
  auto kerb = make_material({0.7f, 0.7f, 0.68f, 1});
  auto paint = make_material({0.95f, 0.95f, 0.95f, 1});
  auto glass = make_material({0.25f, 0.35f, 0.45f, 1});
  glass->smoothness = 0.9f;
  auto dark = make_material({1, 1, 1, 1});
  auto chrome = make_material({1, 1, 1, 1});
  chrome->smoothness = 0.8f;
  auto win_lit = make_material({0.3f, 0.4f, 0.5f, 1});
  win_lit->smoothness = 0.8f;
  // The ground lies 1 cm below the roads at height 0, so the two surfaces do not share a plane and
  // flicker.
  model(w, "Ground", meshes::plane({3000, 3000}, 0), {grass}, {0, -0.01f, 0});

  // A grid of roads every 120 m.
  auto road = meshes::road_strip(120, 12, 2);
  // Seven lines of six strips run each way: 42 strips here and 42 turned ones, 84 in all.
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j < 3; ++j) {
      model(w, "Road", road, {asphalt, kerb, paint}, {i * 120.0f, 0, j * 120.0f});
      // The crossing roads swap x and z, turn by 90 degrees and sit 5 mm higher, so that
      // overlapping surfaces at the crossings are not coplanar.
      model(w, "Road", road, {asphalt, kerb, paint}, {j * 120.0f, 0.005f, i * 120.0f}, 90);
    }
  // Buildings, trees and lamps along the blocks.
  const Color walls[] = {{0.85f, 0.78f, 0.65f, 1}, {0.7f, 0.45f, 0.35f, 1}, {0.6f, 0.62f, 0.66f, 1},
                         {0.9f, 0.9f, 0.85f, 1}};
  auto roof = make_material({0.3f, 0.3f, 0.32f, 1});
  auto trunk = make_material({0.4f, 0.28f, 0.18f, 1});
  auto leaves = make_material({0.2f, 0.45f, 0.18f, 1});
  auto pole = make_material({0.35f, 0.35f, 0.38f, 1});
  auto lamp = make_material({1, 0.95f, 0.8f, 1});
  lamp->emission = {0.9f, 0.85f, 0.6f, 1};
  std::uint32_t seed = 7;
  auto rnd = [&]() {
    // The unsigned product wraps modulo 2^32 by design. The top 24 bits divided by 2^24 give a
    // value from 0 up to but not including 1, which a float holds exactly.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  int n = 0;
  for (int bx = -2; bx <= 2; ++bx)
    for (int bz = -2; bz <= 2; ++bz) {
      // Block centres lie halfway between road lines: bx = -2 gives x = -180, between the roads at
      // -240 and -120.
      Vec3 c{bx * 120.0f + 60.0f, 0, bz * 120.0f + 60.0f};
      for (int k = 0; k < 4; ++k) {
        // The low bit of k picks the x side and k / 2 the z side: 0 is (-28, -28), 1 is (28, -28),
        // 2 is (-28, 28) and 3 is (28, 28).
        Vec3 off{(k % 2 ? 1 : -1) * 28.0f, 0, (k / 2 ? 1 : -1) * 28.0f};
        // Sides run from 18 to 32 and heights from 10 to 50. The widest building reaches 28 + 16 =
        // 44 from the block centre, short of the road line at 60. Braces evaluate left to right,
        // so the order of the random draws is fixed.
        Vec3 size{18 + rnd() * 14, 10 + rnd() * 40, 18 + rnd() * 14};
        // Each building gets a material object of its own, even where the colour repeats.
        auto walls_m = make_material(walls[(n++) % 4]);
        model(w, "Building", meshes::building(size), {walls_m, win_lit, roof}, c + off, 0);
      }
      for (int t = 0; t < 4; ++t)
        model(w, "Tree", meshes::tree(6 + rnd() * 3), {trunk, leaves},
              c + Vec3(-50 + t * 30.0f, 0, -52.0f));
      GameObject* lp = model(w, "Lamp", meshes::lamp_post(), {pole, lamp}, c + Vec3(-52, 0, -52), 90);
      GameObject* l = w.create("Lamp Light", lp);
      // A local offset, so the light turns with the post's 90 degree yaw and stays at the same
      // place relative to it.
      l->set_local_position({0, 7.7f, 1.2f});
      auto* li = l->add<Light>();
      li->type = LightType::Point;
      li->range = 18;
      li->intensity = 1.2f;
      li->color = {1, 0.85f, 0.6f, 1};
    }

  // The truck and trailer on the road, the camera behind them.
  auto red = make_material({0.75f, 0.1f, 0.08f, 1});
  red->smoothness = 0.6f;
  auto white = make_material({0.92f, 0.92f, 0.9f, 1});
  GameObject* truck = model(w, "Truck", meshes::truck_cab(), {red, glass, dark, chrome}, {3, 0, 30});
  model(w, "Trailer", meshes::trailer(), {white, glass, dark, red}, {3, 0, 19.5f});
  auto crate = make_material({0.65f, 0.48f, 0.28f, 1});
  for (int i = 0; i < 6; ++i) model(w, "Crate", meshes::cargo_crate(), {crate}, {-4.0f + (i % 2) * 1.5f, 0, 40.0f + i * 2});
  GameObject* cam = w.create("Main Camera");
  cam->set_tag("MainCamera");
  cam->set_position({8, 7, 2});
  // Aiming depends on where both objects stand, so this comes after the truck and the camera have
  // been placed.
  cam->look_at(truck->position() + Vec3(0, 1.5f, 0));
  cam->add<Camera>()->far_clip = 1000;

  // The route trail, flat on the road.
  GameObject* trail = w.create("Trail");
  // Pitched by 90 degrees, the trail's own z axis is vertical; with the TransformZ alignment
  // below, the ribbon then lies flat instead of facing the camera.
  trail->set_local_euler({90, 0, 0});
  trail->set_layer(12);
  auto* lr = trail->add<LineRenderer>();
  lr->alignment = LineAlignment::TransformZ;
  lr->texture_mode = LineTextureMode::Tile;
  lr->set_positions({{3, 0.3f, 36}, {3, 0.3f, 100}, {3, 0.3f, 117}, {20, 0.3f, 117}, {110, 0.3f, 117}});
  lr->width_multiplier = 2.5f;
  Material& tm = lr->own_material();
  tm.texture = textures::arrows();
  tm.set_texture_scale("_MainTex", {0.4f, 1});

  // A HUD: pedals bottom right, steering bottom left, buttons along the top.
  GameObject* canvas = w.create("HUD");
  canvas->add<ui::Canvas>();
  // One anchor serves as both anchors and the pivot, so pos is the offset from a canvas corner or
  // edge to the same corner or edge of the widget. Brake ends 230 from the right edge and Gas, 150
  // wide, starts at 190, which leaves a gap of 40.
  auto widget = [&](const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& sprite, Color c) {
    GameObject* o = w.create(name, canvas);
    auto* rt = o->add<ui::RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = anchor;
    rt->anchored_position = pos;
    rt->size = size;
    auto* im = o->add<ui::Image>();
    im->sprite = sprite;
    im->color = c;
    o->add<ui::Button>();
    return o;
  };
  widget("Brake", {1, 0}, {-230, 30}, {150, 190}, "rounded", {0.85f, 0.2f, 0.2f, 0.8f});
  widget("Gas", {1, 0}, {-40, 30}, {150, 230}, "rounded", {0.2f, 0.75f, 0.25f, 0.8f});
  widget("Wheel", {0, 0}, {40, 30}, {260, 260}, "ring", {1, 1, 1, 0.8f});
  for (int i = 0; i < 5; ++i) widget("Button", {1, 1}, {-30 - i * 110.0f, -20}, {90, 90}, "circle", {0.1f, 0.1f, 0.12f, 0.6f});
  GameObject* speed = widget("Speed", {0.5f, 0}, {0, 20}, {220, 220}, "ring", {0.2f, 0.6f, 1.0f, 0.9f});
  auto* sim = speed->get<ui::Image>();
  sim->filled = true;
  sim->fill_method = 2;
  sim->fill_amount = 0.6f;
  GameObject* label = w.create("Speed Text", speed);
  label->add<ui::RectTransform>()->size = {220, 80};
  auto* t = label->add<ui::Text>();
  t->text = "72 km/h";
  t->font_size = 40;
  GameObject* job = w.create("Job", canvas);
  auto* jrt = job->add<ui::RectTransform>();
  jrt->anchor_min = jrt->anchor_max = jrt->pivot = {0, 1};
  jrt->anchored_position = {20, -20};
  jrt->size = {420, 120};
  job->add<ui::Image>()->color = {0, 0, 0, 0.5f};
  GameObject* jt = w.create("Job Text", job);
  auto* jtr = jt->add<ui::RectTransform>();
  jtr->anchor_min = {0, 0};
  jtr->anchor_max = {1, 1};
  // The anchors span the whole parent, so size is added to the parent's: 420 - 30 = 390 wide and
  // the full 120 high.
  jtr->size = {-30, 0};
  auto* jtt = jt->add<ui::Text>();
  jtt->text = "Deliver: Steel Pipes\nTime 04:12   $ 2500";
  jtt->alignment = 1;
  jtt->font_size = 30;
}

void BM_FrameAtQuality(benchmark::State& state) {
  // The last argument 0 keeps a driver already chosen in the environment. It has to be set before
  // the backend is built.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  World world;
  world.set_quality_level(static_cast<int>(state.range(0)));
  SdlBackend backend(world, {1280, 720, "bench", true, true, 0.1f, false, false});
  if (!backend.ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  build_town(world);
  // Warm-up before the timed loop, so that first-use work does not count towards the frame time.
  backend.run(3);
  for (auto _ : state) backend.step();
  const RenderStats& st = backend.renderer().stats();
  // Drawn and culled meshes add up to those considered. The stats are read once, after the loop,
  // and are not averaged over the iterations.
  state.counters["meshes"] = static_cast<double>(st.meshes_drawn + st.meshes_culled);
  state.counters["drawn"] = st.meshes_drawn;
  state.counters["draw_calls"] = st.draw_calls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
  // Taken after the timed loop, so saving the picture costs nothing in the figures.
  if (const char* dir = std::getenv("RENDER_BENCH_SHOT"))
    backend.save_screenshot(std::string(dir) + "/quality_" + std::to_string(state.range(0)) + ".png");
}
BENCHMARK(BM_FrameAtQuality)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
