#pragma once
// An AI car's lamps: the glass of its model's "HeadLamp", "TailLamp", "BrakeLamp",
// "IndicatorLeft" and "IndicatorRight" materials (the car's own copies) glows when lit.
// Head and tail lamps are lit from dusk to dawn, in fog and while rain or snow falls (as the
// sky shows it); the brake lamps while the car slows or stands held; an indicator blinks
// (half a second on, half off) before and through a turn and when pulling out to pass.
#include "platform/packages/traffic_spawner.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace eng {
class SkyWeather;
}

class TrafficCarLamps : public eng::Component {
  ENG_COMPONENT(TrafficCarLamps)
 public:
  eng::MaterialPtr head, tail, brake, left, right;  // found by name on the car's renderers when it first runs
  // The lamps' glows (additive: black draws nothing), scene-set: what a lit lamp shows from afar.
  eng::MaterialPtr head_flare, tail_flare, brake_flare, left_flare, right_flare;
  eng::Color head_glow{2.0f, 1.85f, 1.5f, 1.0f};
  eng::Color tail_glow{1.2f, 0.06f, 0.04f, 1.0f};
  eng::Color brake_glow{2.2f, 0.1f, 0.06f, 1.0f};
  eng::Color indicator_glow{2.0f, 0.9f, 0.1f, 1.0f};

  void on_first_run() override;
  void on_frame() override;

  // Whether the head and tail lamps are lit under this sky.
  static bool LampsWanted(const eng::SkyWeather* sky);

 private:
  int shown_ = -1;  // the lamps' last state, so unchanged lamps are left alone
};
