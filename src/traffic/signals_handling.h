#pragma once
// One signalised junction's light cycle: one approach (pole) at a time green, the others red,
// one second of yellow on the approach losing green and on the one gaining it before each
// change. Lamps are switched by material; each approach's state is published as the tag
// "Green" or "Red" of its stop-line volume (child 6 of the pole), which the truck's rule check
// reads, and as the open or closed gate of the AI traffic's lanes into the junction.
//
// Pole children by index: 0-1 green lamp, 2-3 red lamp, 4-5 yellow lamp, 6 stop-line volume.
// Materials by index: 0 green lit, 1 green dark, 2 red lit, 3 red dark, 4 yellow lit, 5 yellow dark.
#include <memory>
#include <vector>

#include "platform/packages/traffic_spawner.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

class SignalsHandling : public eng::Component {
  ENG_COMPONENT(SignalsHandling)
 public:
  std::vector<eng::ObjectRef> poles;
  std::vector<eng::MaterialPtr> signals_materials;
  float green_light_time = 10.0f;
  int green_index = 0;
  // The AI lanes' light group of each pole (-1 none), and the lanes holding them.
  std::vector<int> gates;
  std::shared_ptr<eng::TrafficLanes> lanes;

  void on_first_run() override;

  void RendererUpdate(int pole_index, int light_index, const eng::MaterialPtr& mat);
  eng::Routine yellowWait();
  eng::Routine greenWait(float wait);

 private:
  void SetGate(int pole, bool open);
};
