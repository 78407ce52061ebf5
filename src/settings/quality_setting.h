#pragma once
// Applies the player's graphics quality to the gameplay scene when it is
// created: the per-quality objects, the roadside scenery of that level, the
// sky, fog and light, the mirrors' reach and anti-aliasing. The renderer's
// own share of a level (shadows, draw distance, render scale) follows the
// engine's quality level (QualityProfile).
#include <vector>

#include "platform/render/components.h"
#include "platform/scene/world.h"

// The fixed sky of the lower qualities.
struct FixedSky {
  eng::Color top{0.36f, 0.56f, 0.86f, 1};
  eng::Color horizon{0.78f, 0.86f, 0.94f, 1};
  eng::Color ground{0.45f, 0.45f, 0.42f, 1};
};

class QualitySetting : public eng::Component {
  ENG_COMPONENT(QualitySetting)
 public:
  static constexpr int kTopQuality = 3;
  static constexpr int kTopQualityMemoryMb = 1000;  // the top quality needs more than this

  // Every scenery template, and per quality level which of them are placed.
  std::vector<eng::ObjectTemplate> scenery_templates;
  std::vector<std::vector<int>> scenery_levels;
  std::vector<eng::ObjectRef> per_layer;  // object i active only at quality i
  eng::ObjectRef random_skybox;           // the changing sky of the top quality
  FixedSky fix_skybox;
  eng::ObjectRef directional_light;
  float ambient_intensity = 0.75f;        // of the flat ambient light of the lower qualities
  float mirror_far_clip = 5000.0f;

  void on_created() override { Apply(); }
  // Applies the stored level again (the settings panel, while driving): the
  // scenery placed before goes and that of the new level comes.
  void Apply();

  // The scenery placed this run (for the bench and tests).
  std::vector<eng::ObjectRef> placed;
  bool top_quality() const { return top_; }

 private:
  bool top_ = false;
  // The scene's own look, which the top level keeps.
  struct Look {
    bool fog;
    eng::AmbientMode ambient_mode;
    eng::Color ambient_sky, sky_top, sky_horizon, sky_ground;
    float ambient_intensity;
  };
  bool saved_ = false;
  bool msaa_off_ = false;
  Look scene_look_{};
};
