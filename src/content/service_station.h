#pragma once
// The service station of content/world/service_station.json: its mechanics
// (job, task animation, how long the task runs, where each one waits, relative
// to the workshop bay) and the career levels whose delivery calls there first.
#include <string>
#include <vector>

#include "content/status.h"
#include "platform/log/log.h"
#include "platform/scene/math.h"

namespace content {

struct MechanicPlan {
  std::string type;  // EngineOilDrop, TyreOpening or EngineCheck
  std::string task;  // the task's animation flag
  float seconds = 3.0f;
  eng::Vec3 home{0.0f};  // in the bay's space: +z along the bay
};

struct ServiceStationData {
  std::vector<MechanicPlan> mechanics;
  std::vector<int> levels;  // career levels with a service stop before the drop point
};

Loaded<ServiceStationData> ParseServiceStation(std::string_view text, const std::string& file);
// `path` defaults to Dir()/world/service_station.json; a missing file means no
// service stops and no mechanics; a refused one is logged and gives the same.
Loaded<ServiceStationData> LoadServiceStation(eng::Log& log, const std::string& path = {});

}  // namespace content
