#pragma once
// A self-contained route line: when it first runs it makes its own line object from a template
// and then, every 1.25 seconds (and one frame), redraws the path over the world's navigation
// mesh from `startTransform` (none: the selected truck) to `target` (none: `endTransform`) as a
// flat textured ribbon at height 2, on layer 12. Disabling it or hiding its object destroys the
// line for good; neither the line nor the redraw routine is made again.
#include "navigation/nav_access.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

class ShowPath : public eng::Component {
  ENG_COMPONENT(ShowPath)
 public:
  eng::ObjectTemplate lineRendererTemplate;  // must carry a line renderer
  eng::ObjectRef startTransform;             // none: the selected truck
  eng::ObjectRef endTransform;               // the fallback target
  eng::ObjectRef target;                     // none: endTransform
  NavigationPath path;
  eng::Ref<eng::LineRenderer> _lineRenderer;
  float tileAmount = 0.08f;
  float widthMultiplier = 10.0f;
  eng::ObjectRef player;

  static constexpr float kRedrawSeconds = 1.25f;
  static constexpr float kLineHeight = 2.0f;
  static constexpr int kLineLayer = 12;

  void on_first_run() override;
  void on_hidden() override;

  // One redraw.
  void CreateLineRenderer();
  // Sets `target` back to `endTransform` (for scene events).
  void ResetTarget() { target = endTransform; }
  ENG_OPERATIONS(ShowPath)

 private:
  eng::Routine CreateLine();
  eng::ObjectRef line_object_;
  NavAccess nav_;
};
