// A truck just bought is presented: the turntable stands and the camera
// glides to the truck's own presentation point; a tab takes it on from there.
#include <cstdlib>
#include <memory>

#include "cameras/cam_animator.h"
#include "garage/vehicle_selection.h"
#include "support/garage_fixture.h"
#include "platform/ui/widgets.h"
#include "support/look_shot.h"

namespace {

// Buys the next truck through the garage's own buttons and follows the distance from the camera to
// that truck's SelectionView child. The distance is read before the purchase and again three
// seconds after it, so the two readings show the glide. A tab press then has to put the camera
// back on the garage's camera position and leave it there.
class Presentation : public GarageScenes {
 protected:
  void Click(const char* name) {
    eng::GameObject* o = w.find(name);
    // A failed ASSERT returns from Click alone; the calling test is marked as failed but its body
    // runs on.
    ASSERT_NE(o, nullptr) << name;
    o->get<eng::ui::Button>()->click();
  }
};

TEST_F(Presentation, ATruckJustBoughtIsPresentedAndATabTakesTheCameraOn) {
  store->ChangeCash(100000);
  auto* garage = Open<VehicleSelection>(scenes::kGarage);
  ASSERT_NE(garage, nullptr);
  eng::GameObject* cam = garage->main_camera.get();
  eng::GameObject* pose = garage->camera_position.get();
  ASSERT_NE(cam->get<CameraAnim>(), nullptr) << "the garage camera presents nothing";
  Click("NextTruckButton");
  Seconds(0.2f);
  ASSERT_NE(Cat()->VehicleState(garage->current_vehicle), 1) << "a truck still to buy";
  eng::GameObject* view = Cat()->Info(garage->current_vehicle)->vehicle->find_child("SelectionView");
  ASSERT_NE(view, nullptr) << "the truck has no presentation point";
  const float start = glm::distance(cam->position(), view->position());
  // The start has to be well away from the point, or the quarter-distance check below would prove
  // little: from 4.0 the camera must end nearer than 1.0.
  EXPECT_GT(start, 2.0f);

  Click("BuyTruckButton");
  ASSERT_EQ(Cat()->VehicleState(garage->current_vehicle), 1) << "not bought";
  Seconds(3.0f);
  const float near = glm::distance(cam->position(), view->position());
  EXPECT_LT(near, start * 0.25f) << "the camera did not glide to the truck";
  // Still looking at the truck from there.
  const eng::Vec3 to_truck = glm::normalize(Cat()->Info(garage->current_vehicle)->vehicle->position() - cam->position());
  // Both vectors have length one, so 0.8 allows about 37 degrees off the truck's middle.
  EXPECT_GT(glm::dot(cam->forward(), to_truck), 0.8f);
  if (std::getenv("LONGHAUL_SHOTS")) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::SdlBackend backend(w, eng::SdlBackendOptions{1280, 720, "garage", true});
    if (backend.ok()) testing_support::TakeShot(backend, "garage_presentation", 2);
  }

  Click("TabTruck");
  Seconds(0.5f);
  EXPECT_LT(glm::distance(cam->position(), pose->position()), 0.01f) << "back to the turntable view";
  // The second look, a second later, catches a glide still running that would pull the camera off
  // again.
  Seconds(1.0f);
  EXPECT_LT(glm::distance(cam->position(), pose->position()), 0.01f) << "and it stays there";
}

}  // namespace
