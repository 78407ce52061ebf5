// The reversing guide's prediction against the physics: a coupled rig on real
// Bullet vehicles backs up 10 m at a fixed steering input, and the trailer's
// axle runs where the kinematic model said it would when the reversing began.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assists/rig_reading.h"
#include "platform/vehicle/rig.h"

namespace {

// Off the predicted line by at most this, anywhere over the 10 m (measured:
// 0.32 m at full lock from a standing start, where the tandem axles scrub,
// under 0.25 m otherwise);
// the trailer's heading at the end within 3 degrees.
constexpr float kTolerance = 0.35f;
constexpr float kHeadingTolerance = 3.0f;
constexpr float kDistance = 10.0f;

struct CoupledRig : rig::Rig {
  CoupledRig() {
    add_trailer({0, 0.05f, 0});
    add_truck({0, 0.05f, 5.0f + 1.9f + 3.0f});
    vc->input().set_throttle(-0.25f);
    for (int i = 0; i < 60 * 30 && !truck->get<eng::TrailerHandler>()->attached(); ++i) world.frame();
    vc->input().set_throttle(0);
    run(2.0f);
  }
};

float AngleDiff(float a, float b) {
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return d;
}

TEST(RigPrediction, TrailerFollowsThePredictedPathWhileReversing) {
  for (float steering : {-1.0f, -0.5f, 0.0f, 0.4f, 1.0f}) {
    SCOPED_TRACE(steering);
    CoupledRig r;
    ASSERT_TRUE(r.truck->get<eng::TrailerHandler>()->attached());
    // Turn the wheels and back up at a steady speed (the wheels' angle eases with speed),
    // then predict from there, as the guide does every frame.
    r.vc->input().set_steering(steering);
    r.run(1.0f);
    r.vc->input().set_throttle(-0.2f);
    r.run(1.5f);
    assists::LiveRig live = assists::ReadRig(*r.vc);
    ASSERT_TRUE(live.ok);
    ASSERT_TRUE(live.model.coupled);
    std::vector<assists::RigPose> predicted = live.model.Predict(live.pose, -kDistance, 0.1f);
    std::vector<assists::P2> line;
    for (const auto& p : predicted) line.push_back(p.trailer_axle);

    float travelled = 0.0f, worst = 0.0f;
    assists::P2 last = assists::FixedAxle(*r.vc);
    for (int i = 0; i < 60 * 60 && travelled < kDistance; ++i) {
      r.world.frame();
      assists::P2 now = assists::FixedAxle(*r.vc);
      travelled += glm::length(now - last);
      last = now;
      worst = std::max(worst, assists::DistanceToPolyline(assists::FixedAxle(*live.trailer), line));
    }
    ASSERT_GE(travelled, kDistance) << "the rig did not back up";
    EXPECT_LT(worst, kTolerance);
    const float heading = assists::HeadingOf(assists::Plan(r.trailer->forward()));
    EXPECT_LT(std::fabs(AngleDiff(heading, predicted.back().trailer_heading)), kHeadingTolerance)
        << heading << " vs " << predicted.back().trailer_heading;
    const float end_gap = glm::length(assists::FixedAxle(*live.trailer) - predicted.back().trailer_axle);
    EXPECT_LT(end_gap, 2 * kTolerance + 0.3f) << "ended this far from the predicted end";
  }
}

}  // namespace
