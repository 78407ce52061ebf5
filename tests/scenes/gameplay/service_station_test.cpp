// The service station's mechanics on the gameplay scene: the service holds
// the truck until the last mechanic is back, then play and the task go on;
// an interrupted service hands the truck back too.
#include "driving/mobile_input_manager.h"
#include "gameplay/parking.h"
#include "gameplay/service_station_handling.h"
#include "gameplay/vehicle_setting.h"
#include "platform/vehicle/vehicle.h"
#include "support/gameplay_fixture.h"
#include "vehicle/vehicles.h"

namespace {

class Workshop : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(1);
    station = hub->workshop_handling.get();
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->mechanic.size(), 3u);
    // The truck stands in the bay, as the parking check finds it.
    hub->truck->set_position(station->object().position() + station->object().forward() * 4.5f);
    hub->truck->set_rotation(station->object().rotation());
    next_spot = world.create("NextSpot");
    next_spot->set_active(false);
    hub->task_handling->parking = {next_spot->ref()};
    cash = store->Cash();
    Accept();
  }
  // What the parking check does when the truck stands in the workshop bay.
  void Accept() {
    hub->vehicle_setting->StopVehicle();
    ui->Dialogue(DialogueType::GamePlayUI, false);
    hub->camera_control->workshopView();
    station->StartService();
  }
  bool Held() { return hub->truck_vehicle_controller->input().handbrake() == 1.0f; }

  ServiceStationHandling* station = nullptr;
  eng::GameObject* next_spot = nullptr;
  int cash = 0;
};

TEST_F(Workshop, PlayResumesOnlyOnceTheLastMechanicIsBackAndTheTaskGoesOn) {
  ASSERT_TRUE(Held());
  Seconds(ServiceStationHandling::kStartDelay - 0.1f);
  for (auto& m : station->mechanic) EXPECT_FALSE(m.animator->get_bool("Walk")) << "they wait first";
  float t = ServiceStationHandling::kStartDelay - 0.1f;
  while (station->serving() && t < 60.0f) {
    EXPECT_TRUE(Held());
    EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
    EXPECT_FALSE(next_spot->active_self());
    Seconds(0.1f);
    t += 0.1f;
  }
  ASSERT_FALSE(station->serving()) << "the service never ended";
  // The longest task (6 s) ran after its mechanic arrived, and everybody walked back.
  EXPECT_GT(t, ServiceStationHandling::kStartDelay + 6.0f);
  EXPECT_EQ(station->count, 3);
  for (auto& m : station->mechanic) {
    EXPECT_LT(glm::distance(m.mechanic->position(), m.return_back_target->position()), ServiceStationHandling::kBackDistance);
    EXPECT_FALSE(m.animator->get_bool("Walk"));
    EXPECT_FALSE(m.animator->get_bool(m.task_name));
  }
  EXPECT_FALSE(Held());
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_TRUE(next_spot->active_self()) << "the delivery moves on to its next spot";
  EXPECT_EQ(store->Cash(), cash) << "the service is free";
}

TEST_F(Workshop, AServiceSwitchedOffHalfwayHandsTheTruckBack) {
  Seconds(ServiceStationHandling::kStartDelay + 1.0f);
  ASSERT_TRUE(station->serving());
  station->object().set_active(false);
  world.frame();
  EXPECT_FALSE(Held());
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_TRUE(next_spot->active_self());
}

}  // namespace
