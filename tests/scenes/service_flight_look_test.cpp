// The service station after dark, drawn by the real renderer: while the
// mechanics work the camera flies round the truck under the bay's lamp.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cameras/camera_control.h"
#include "gameplay/parking.h"
#include "gameplay/service_station_handling.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "support/gameplay_fixture.h"
#include "support/look_shot.h"

namespace {

class ServiceFlight : public GameplayFixture {
 protected:
  testing_support::CapturedFrame Shot(const std::string& name) {
    eng::SdlBackend backend(world, eng::SdlBackendOptions{1280, 720, "service", true});
    if (!backend.ok()) return {};
    return testing_support::TakeShot(backend, name, 1);
  }
  static float Brightness(const testing_support::CapturedFrame& f) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < f.h; y += 8)
      for (int x = 0; x < f.w; x += 8, ++n) {
        eng::Color c = f.at(x, y);
        sum += (c.r + c.g + c.b) / 3.0f;
      }
    return n ? static_cast<float>(sum / n) : 0.0f;
  }
};

TEST_F(ServiceFlight, TheCameraCirclesTheTruckUnderTheBaysLampWhileItIsServiced) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    eng::SdlBackend probe(world, eng::SdlBackendOptions{1280, 720, "probe", true});
    if (!probe.ok()) GTEST_SKIP() << "no GL window here: " << probe.error();
  }
  Load(11);  // its delivery calls at the station, at nightfall
  for (auto& d : ui->dialogues)
    if (auto* o = d.dialogue.get()) o->set_active(false);
  ServiceStationHandling* station = hub->workshop_handling.get();
  ASSERT_NE(station, nullptr);
  ASSERT_GE(hub->camera_control->workshop_view.size(), 2u) << "the flight has no waypoints";
  // The truck stands in the bay; the bay takes it.
  eng::GameObject* bay = station->object().find_child("WorkshopBay");
  ASSERT_NE(bay, nullptr);
  bay->set_active(true);
  hub->truck->set_position(bay->position() + bay->rotation() * eng::Vec3(0, 0.5f, 4.5f));
  hub->truck->set_rotation(bay->rotation());
  Frames(2);
  bay->get_in_children<ParkingHandling>(true)->Park();
  ASSERT_TRUE(station->serving());
  Seconds(2.0f);
  const eng::Vec3 early_at = hub->camera_control->object().position();
  const auto early = Shot("service_flight_early");
  Seconds(4.0f);
  const eng::Vec3 later_at = hub->camera_control->object().position();
  const auto later = Shot("service_flight_later");
  EXPECT_GT(glm::distance(early_at, later_at), 3.0f) << "the view stood still";
  EXPECT_GT(Brightness(early), 0.12f) << "a near-black picture";
  EXPECT_GT(Brightness(later), 0.12f);
  // The truck is in the picture: the camera looks its way.
  const eng::Vec3 to_truck = glm::normalize(hub->truck->position() - later_at);
  EXPECT_GT(glm::dot(hub->camera_control->object().forward(), to_truck), 0.7f);
}

}  // namespace
