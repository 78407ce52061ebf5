/*
 * Runs the light cycle as two routines that start each other: yellowWait passes the green on, and
 * greenWait holds it before the next change. `green_index` carries the position between them. The
 * approach losing green has its gate closed as yellow begins, but its stop line keeps the "Green"
 * tag until the second is over.
 */
#include "traffic/signals_handling.h"

void SignalsHandling::on_first_run() { start_routine(yellowWait()); }

void SignalsHandling::RendererUpdate(int pole_index, int light_index, const eng::MaterialPtr& mat) {
  if (pole_index < 0 || pole_index >= static_cast<int>(poles.size())) return;
  eng::GameObject* pole = poles[static_cast<std::size_t>(pole_index)].get();
  if (!pole) return;
  for (int k = light_index; k <= light_index + 1; ++k)
    if (eng::GameObject* lamp = pole->child(k))
      if (auto* r = lamp->get<eng::MeshRenderer>()) r->set_material(mat);
}

void SignalsHandling::SetGate(int pole, bool open) {
  if (!lanes || pole < 0 || pole >= static_cast<int>(gates.size())) return;
  int g = gates[static_cast<std::size_t>(pole)];
  if (g < 0) return;
  // Entries added by growing start open: gate 5 with 3 entries resizes to 6, leaving 3 and 4 open.
  if (g >= static_cast<int>(lanes->gate_open.size())) lanes->gate_open.resize(static_cast<std::size_t>(g) + 1, 1);
  lanes->gate_open[static_cast<std::size_t>(g)] = open ? 1 : 0;
}

eng::Routine SignalsHandling::yellowWait() {
  auto mat = [this](int i) {
    return i < static_cast<int>(signals_materials.size()) ? signals_materials[static_cast<std::size_t>(i)] : nullptr;
  };
  const int count = static_cast<int>(poles.size());
  if (count == 0) co_return;
  int g = green_index;
  RendererUpdate(g, 0, mat(1));
  RendererUpdate(g, 4, mat(4));
  SetGate(g, false);  // cars stop for the yellow
  // From here the index names the pole gaining green; with 4 poles, 3 wraps to 0.
  green_index = green_index + 1 >= count ? 0 : green_index + 1;
  int n = green_index;
  RendererUpdate(n, 2, mat(3));
  RendererUpdate(n, 4, mat(4));
  co_await eng::wait_seconds(1.0f);
  // Setting all poles, not just the two that change, also brings the others to a definite state on
  // the first cycle.
  for (int p = 0; p < count; ++p) {
    eng::GameObject* pole = poles[static_cast<std::size_t>(p)].get();
    eng::GameObject* line = pole ? pole->child(6) : nullptr;
    if (p == green_index) {
      RendererUpdate(p, 0, mat(0));
      RendererUpdate(p, 2, mat(3));
      if (line) line->set_tag("Green");
    } else {
      RendererUpdate(p, 2, mat(2));
      if (line) line->set_tag("Red");
    }
    RendererUpdate(p, 4, mat(5));
    SetGate(p, p == green_index);
  }
  start_routine(greenWait(green_light_time));
}

eng::Routine SignalsHandling::greenWait(float wait) {
  co_await eng::wait_seconds(wait);
  start_routine(yellowWait());
}
