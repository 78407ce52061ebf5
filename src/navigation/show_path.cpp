/*
 * Draws a route as a line of its own, made once from a template. The first run settles the start,
 * sets up the line and starts a routine that waits for a target and then redraws at intervals
 * through CreateLineRenderer. Each redraw makes a fresh path search, so moving ends are followed
 * with a delay of up to one interval. Hiding the component destroys the line.
 */
#include "navigation/show_path.h"

#include "vehicle/vehicles.h"

void ShowPath::on_first_run() {
  path.clear();
  if (const Vehicles* vehicles = Vehicles::instance.get()) {
    // The index is checked at both ends, so with no valid selection player stays as it was.
    const int current = vehicles->CurrentVehicle();
    if (current >= 0 && current < static_cast<int>(vehicles->vehicleInfos.size()))
      player = vehicles->vehicleInfos[static_cast<std::size_t>(current)].vehicle;
  }
  if (!startTransform.get()) startTransform = player;

  if (!lineRendererTemplate) {
    world().log().error("ShowPath: no line template");
  } else if (eng::GameObject* line = world().instantiate(lineRendererTemplate)) {
    line_object_ = line;
    _lineRenderer = line->get_in_children<eng::LineRenderer>();
    // Lying flat, facing up.
    line->set_local_euler({90.0f, 0.0f, 0.0f});
    line->set_layer(kLineLayer);
    if (auto* lr = _lineRenderer.get()) {
      lr->width_multiplier = widthMultiplier;
      lr->own_material().set_texture_scale("_MainTex", {tileAmount, 1.0f});
    } else {
      world().log().error("ShowPath: the line template has no line renderer");
    }
  }
  // Started even when the line could not be made; the redraws then return early.
  start_routine(CreateLine());
}

eng::Routine ShowPath::CreateLine() {
  // Takes endTransform as the target and looks again a frame later, so the routine idles here
  // while neither is set.
  while (!target.get()) {
    target = endTransform;
    co_await eng::next_frame();
  }
  for (;;) {
    // Checked once per round; ending here is final, as only the first run starts the routine.
    if (!enabled()) co_return;
    CreateLineRenderer();
    co_await eng::wait_seconds(kRedrawSeconds);
    co_await eng::next_frame();
  }
}

void ShowPath::CreateLineRenderer() {
  eng::LineRenderer* line = _lineRenderer.get();
  eng::GameObject* start = startTransform.get();
  eng::GameObject* end = target.get();
  if (!end) end = endTransform.get();
  if (!line || !start || !end) return;

  eng::nav::NavQuery* query = nav_.query(world());
  path.status = query ? query->find_path(start->position(), end->position(), path.corners)
                      : eng::nav::NavStatus::NoMesh;
  // A partial path is still drawn, as far as it goes; any other failure empties the corners, which
  // clears the line.
  if (path.status != eng::nav::NavStatus::Ok && path.status != eng::nav::NavStatus::Partial) path.corners.clear();

  // Flat at one height, whatever the height of the road.
  line->set_position_count(static_cast<int>(path.corners.size()));
  for (std::size_t i = 0; i < path.corners.size(); ++i)
    line->set_position(static_cast<int>(i), {path.corners[i].x, kLineHeight, path.corners[i].z});
}

void ShowPath::on_hidden() {
  // The references are cleared with the object, so a later CreateLineRenderer finds no line and
  // returns.
  if (eng::GameObject* line = line_object_.get()) world().destroy(line);
  line_object_ = nullptr;
  _lineRenderer = nullptr;
}

eng::OperationTable ShowPath::describe_operations() {
  return eng::OperationTable().add("ResetTarget", &ShowPath::ResetTarget);
}
