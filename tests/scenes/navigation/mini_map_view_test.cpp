// The HUD mini-map's camera on the real gameplay scene: it draws every frame,
// every third at quality 0, never while the picture is hidden, and at once when
// the picture comes back; a drawn frame is over the truck.
#include <gtest/gtest.h>

#include "navigation/map_view.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "support/gameplay_fixture.h"

namespace {

class MiniMapCamera : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(1);
    ui->EngnieStart();
    Seconds(1.5f);  // the HUD with its mini-map is up
    eng::GameObject* o = world.find("MiniMapCamera");
    ASSERT_NE(o, nullptr);
    cam = o->get<eng::Camera>();
    view = o->get<MiniMapView>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(hub->map.get(), nullptr);
  }
  // The frames of the next `n` in which the camera draws.
  int Drawn(int n) {
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
      world.frame();
      if (cam->enabled() && cam->is_shown()) ++drawn;
    }
    return drawn;
  }
  eng::Camera* cam = nullptr;
  MiniMapView* view = nullptr;
};

TEST_F(MiniMapCamera, DrawsAsOftenAsTheQualityAsksAndNeverOffScreen) {
  struct Case {
    int quality;
    int drawn_of_12;
  };
  for (Case c : {Case{0, 4}, Case{1, 12}, Case{3, 12}}) {
    SCOPED_TRACE(c.quality);
    world.set_quality_level(c.quality);
    Drawn(3);
    EXPECT_EQ(Drawn(12), c.drawn_of_12);

    hub->map->object().set_active(false);  // the map switch, or the HUD put away
    EXPECT_EQ(Drawn(6), 0);
    hub->map->object().set_active(true);
    EXPECT_EQ(Drawn(1), 1) << "a picture shown again waits for its next turn";
  }
}

TEST_F(MiniMapCamera, ADrawnFrameIsOverTheTruckAsItMoves) {
  world.set_quality_level(0);
  eng::GameObject* truck = hub->truck.get();
  ASSERT_NE(truck, nullptr);
  for (int i = 0; i < 9; ++i) {
    if (auto* rb = truck->get<eng::Rigidbody>())
      rb->teleport(truck->position() + eng::Vec3(3.0f, 0.0f, 0.0f), truck->rotation(), false);
    world.frame();
    if (!view->drawing()) continue;
    const eng::Vec3 c = cam->object().position(), t = truck->position();
    EXPECT_NEAR(c.x, t.x, 0.05f);
    EXPECT_NEAR(c.z, t.z, 0.05f);
  }
}

}  // namespace
