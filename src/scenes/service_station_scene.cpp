// The service station of the world: the workshop bay at its anchor, the
// mechanics beside it, and, for the career levels whose delivery calls there
// first, the bay as the level's first stop with the drop point after it.
#include "scenes/service_station_scene.h"

#include "content/service_station.h"
#include "core/run.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "cameras/camera_control.h"
#include "gameplay/service_station_handling.h"
#include "platform/packages/sky_weather.h"
#include "navigation/show_path.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/ui/widgets.h"
#include "scenes/levels_scene.h"
#include "world/world_service.h"

namespace scenes {

void BuildServiceStation(eng::World& w, GamePlayInfo& hub, eng::GameObject* root, const content::CameraFlight& flight) {
  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  const world::Anchor* anchor = net ? net->anchor("service_station") : nullptr;
  if (!anchor || anchor->spots.empty()) {
    w.log().warning("Service station: no service station in the world");
    return;
  }
  const world::Spot& spot = anchor->spots[0];
  const content::ServiceStationData data = content::LoadServiceStation(w.log()).data;

  eng::GameObject* station = w.create("ServiceStation", root);
  station->set_position(spot.position);
  station->set_euler({0.0f, spot.heading, 0.0f});
  auto* service = station->add<ServiceStationHandling>();
  auto overalls = eng::make_material({0.95f, 0.45f, 0.1f, 1.0f});
  int i = 0;
  for (const content::MechanicPlan& mechanic : data.mechanics) {
    MechanicInfo m;
    m.mechanic_type = eng::enum_from_name<MechanicType>(mechanic.type).value_or(MechanicType::EngineOilDrop);
    m.task_name = mechanic.task;
    m.task_anim_time = mechanic.seconds;
    eng::GameObject* home = w.create("MechanicPlace" + std::to_string(i), station);
    home->set_local_position(mechanic.home);
    m.return_back_target = home;
    eng::GameObject* figure = w.create("Mechanic" + std::to_string(i), station);
    figure->set_local_position(mechanic.home);
    eng::GameObject* body = w.create("Body", figure);
    body->set_local_position({0.0f, 0.9f, 0.0f});
    auto* r = body->add<eng::MeshRenderer>();
    r->mesh = eng::meshes::box({0.6f, 1.8f, 0.4f});
    r->set_material(overalls);
    m.animator = figure->add<eng::ui::Animator>();
    m.mechanic = figure;
    service->mechanic.push_back(m);
    ++i;
  }

  // The camera's way round the truck while the mechanics work, and a lamp over
  // the bay for a service after dark.
  if (auto* cam = hub.camera_control.get()) cam->workshop_view = FlightPoints(w, station, flight);
  eng::GameObject* lamp = w.create("BayLamp", station);
  lamp->set_local_position({0.0f, 7.0f, 2.0f});
  lamp->set_local_euler({90.0f, 0.0f, 0.0f});
  auto* light = lamp->add<eng::Light>();
  light->type = eng::LightType::Spot;
  light->range = 22.0f;
  light->spot_angle = 100.0f;
  light->intensity = 2.5f;
  light->color = {1.0f, 0.92f, 0.78f, 1.0f};
  if (eng::GameObject* sky = w.find("Sky"))
    if (auto* weather = sky->get<eng::SkyWeather>()) weather->night_lights.push_back(light);

  // The bay shows once a level calls at the station.
  eng::GameObject* bay = BuildParking(w, station, "WorkshopBay", spot.position, spot.heading, spot.size, 1 /* WorkShopParking */);
  bay->set_active(false);
  LevelDesigning* levels = hub.levels_designing.get();
  const int level = run::current_level;
  bool stops = false;
  for (int l : data.levels) stops |= l == level;
  if (!levels || run::IsModeRun() || !stops || level < 0 || level >= static_cast<int>(levels->levels.size())) return;
  ItemInfo& item = levels->levels[static_cast<std::size_t>(level)].item_info;
  eng::GameObject* drop = item.parking.get();
  if (!drop) return;
  // Coupling shows the bay; after the service the task shows the drop point.
  item.parking = bay;
  if (eng::GameObject* holder = root->find_child("TaskHandling"))
    if (auto* task = holder->get<TaskHandling>()) task->parking = {drop->ref()};
  if (eng::GameObject* line = root->find_child("RoutePath"))
    if (auto* show = line->get<ShowPath>()) show->endTransform = bay;
  w.log().info("Level " + std::to_string(level) + ": the delivery calls at the service station first");
}

}  // namespace scenes
