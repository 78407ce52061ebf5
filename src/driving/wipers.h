#pragma once
// The cab's wipers and the rain on its windscreen. WiperBlades sweeps the
// blades while the wiper switch (the "WiperOn" flag of the wipers' animator)
// is on, and parks them when it goes off; WindscreenRain wets the windscreen
// while it rains (the sky's weather) and clears it where the blades pass.
#include <vector>

#include "platform/packages/sky_weather.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class WiperBlades : public eng::Component {
  ENG_COMPONENT(WiperBlades)
 public:
  std::vector<eng::ObjectRef> blades;  // pivots, turned about their own z
  eng::Ref<eng::ui::Animator> animator;
  float rest_degrees = -80.0f;   // lying along the windscreen's foot
  float sweep_degrees = 95.0f;   // up to nearly upright
  float cycle_seconds = 1.3f;    // up and back

  void on_first_run() override;
  void on_frame() override;

  bool running() const { return phase_ > 0.0f; }
  // How far up the sweep the blades are, 0 parked .. 1 at the top.
  float lift() const;
  // Full sweeps made so far (each one wipes the glass once).
  int sweeps() const { return sweeps_; }

 private:
  void Place();
  float phase_ = 0.0f;  // 0 parked, through one cycle to 1
  int sweeps_ = 0;
};

class WindscreenRain : public eng::Component {
  ENG_COMPONENT(WindscreenRain)
 public:
  eng::Ref<WiperBlades> wipers;
  eng::Ref<eng::MeshRenderer> drops;  // a see-through layer on the glass; its alpha is the wetness
  eng::Ref<eng::SkyWeather> sky;      // found when it first runs
  float wet_seconds = 8.0f;           // from dry to streaming in steady rain
  float dry_seconds = 25.0f;          // from streaming to dry once the rain stops
  float wetness = 0.0f;               // 0 dry .. 1

  void on_first_run() override;
  void on_frame() override;
  // The rain's strength now, 0 when it does not rain.
  float Rain() const;

 private:
  float last_lift_ = 0.0f;
};
