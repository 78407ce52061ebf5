#pragma once
// The reversing guide: while the truck backs up towards a trailer, or with
// its trailer towards the drop bay, the path the trailer's wheels (or, not
// yet coupled, the tractor's rear wheels) will take at the steering held now
// is drawn on the road a few metres back, updated every frame. Green while it
// ends in the bay or at the kingpin, red while it does not. Shown in the
// first levels, and beyond them when the "ReversingGuide" setting is on.
#include <vector>

#include "assists/rig_reading.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

class ReversingGuide : public eng::Component {
  ENG_COMPONENT(ReversingGuide)
 public:
  float horizon = 14.0f;            // metres of reversing predicted
  float step = 0.25f;               // between drawn points
  float kingpin_range = 35.0f;      // a trailer this close is backed towards
  float bay_range = 45.0f;          // a drop bay this close is backed into
  float kingpin_tolerance = 0.6f;   // the hitch passing this close couples
  float bay_heading_tolerance = 10.0f;  // degrees, the bay's own
  float line_width = 0.22f;
  float line_height = 0.06f;        // above the road
  int first_levels = 3;             // career levels 0.. below this show it whatever the setting
  eng::Color good{0.15f, 0.85f, 0.3f, 0.85f};
  eng::Color bad{0.95f, 0.2f, 0.15f, 0.85f};
  // A dark edge under each track keeps it apart from the route's trail on the
  // same strip of road, whatever the palette.
  eng::Color edge{0.04f, 0.05f, 0.08f, 0.75f};
  float edge_width = 0.42f;
  eng::Ref<eng::LineRenderer> left, right;  // made on first run when not set
  eng::Ref<eng::LineRenderer> left_edge, right_edge;

  void on_first_run() override;
  void on_frame() override;

  // Read-outs (this frame).
  bool showing() const { return showing_; }
  bool on_target() const { return on_target_; }
  bool coupled() const { return coupled_; }
  const std::vector<assists::RigPose>& prediction() const { return prediction_; }
  // Whether the guide is shown in this run (first levels, or the setting).
  bool Wanted() const;

 private:
  void Hide();
  bool EndsInBay(const assists::LiveRig& rig, eng::GameObject& bay);
  std::vector<assists::RigPose> prediction_;
  bool showing_ = false, on_target_ = false, coupled_ = false;
};
