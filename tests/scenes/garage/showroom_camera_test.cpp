// The showroom's camera on the real garage scene: the close-ups of the paint, the rims and the
// parts frame their part from outside the truck, "Look around" keeps round the truck above the
// floor, and with a card up the truck stays in view beside it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "garage/rotate_3d_object.h"
#include "garage/store_manager.h"
#include "garage/vehicle_selection.h"
#include "support/garage_fixture.h"
#include "platform/packages/camera_rig.h"
#include "platform/render/components.h"
#include "platform/render/ui_layout.h"

namespace {

// A box in the frame of `frame` (the truck's own), and its corners in the world.
struct Box {
  const eng::GameObject* frame = nullptr;
  eng::Vec3 min{std::numeric_limits<float>::max()}, max{-std::numeric_limits<float>::max()};
  void add(eng::Vec3 local) {
    min = glm::min(min, local);
    max = glm::max(max, local);
  }
  eng::Vec3 corner(int k) const {
    const eng::Vec3 c{k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z};
    return eng::Vec3(frame->local_to_world() * eng::Vec4(c, 1.0f));
  }
  eng::Vec3 centre() const { return eng::Vec3(frame->local_to_world() * eng::Vec4((min + max) * 0.5f, 1.0f)); }
  bool contains(eng::Vec3 world_point, float margin) const {
    const eng::Vec3 p = frame->inverse_transform_point(world_point);
    return glm::all(glm::greaterThan(p, min - margin)) && glm::all(glm::lessThan(p, max + margin));
  }
};

// A screen rectangle in pixels of the 1280 x 720 reference screen, y up.
struct Area {
  float x0, y0, x1, y1;
  bool contains(eng::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

class Showroom : public GarageScenes {
 protected:
  void SetUp() override {
    GarageScenes::SetUp();
    g = Open<VehicleSelection>(scenes::kGarage);
    ASSERT_NE(g, nullptr);
    cam = g->main_camera->get<eng::Camera>();
    ASSERT_NE(cam, nullptr);
  }
  eng::GameObject* Truck() { return Cat()->Info(g->current_vehicle)->vehicle.get(); }
  // The box, in the truck's own frame, of everything shown under `o`.
  Box BoxOf(eng::GameObject& o) {
    Box b;
    b.frame = Truck();
    auto walk = [&](auto&& self, eng::GameObject& at) -> void {
      if (!at.active_in_hierarchy()) return;
      if (auto* r = at.get<eng::MeshRenderer>(); r && r->mesh)
        for (int k = 0; k < 8; ++k) {
          const eng::Vec3 c{k & 1 ? r->mesh->bounds_max.x : r->mesh->bounds_min.x,
                            k & 2 ? r->mesh->bounds_max.y : r->mesh->bounds_min.y,
                            k & 4 ? r->mesh->bounds_max.z : r->mesh->bounds_min.z};
          b.add(b.frame->inverse_transform_point(eng::Vec3(at.local_to_world() * eng::Vec4(c, 1.0f))));
        }
      for (eng::GameObject* ch : at.children()) self(self, *ch);
    };
    walk(walk, o);
    return b;
  }
  eng::Vec2 Screen(eng::Vec3 p) const {
    const eng::Vec3 v = cam->world_to_viewport_point(p, 1280.0f / 720.0f);
    return {v.x * 1280.0f, v.y * 720.0f};
  }
  // The box's corners on the screen, and whether all are in front of the camera.
  Area Projected(const Box& b, bool& in_front) const {
    Area a{1e9f, 1e9f, -1e9f, -1e9f};
    in_front = true;
    for (int k = 0; k < 8; ++k) {
      const eng::Vec3 c = b.corner(k);
      in_front &= cam->world_to_viewport_point(c, 1280.0f / 720.0f).z > 0.0f;
      const eng::Vec2 s = Screen(c);
      a = {std::min(a.x0, s.x), std::min(a.y0, s.y), std::max(a.x1, s.x), std::max(a.y1, s.y)};
    }
    return a;
  }
  VehicleSelection* g = nullptr;
  eng::Camera* cam = nullptr;
};

// Each close-up, on every truck, from outside the truck and above the floor: its part in the
// middle of the screen's free part (clear of the panels down the left, the buttons on the right
// and the options along the bottom) and wholly on the screen.
TEST_F(Showroom, CloseUpsFrameThePaintTheRimsAndThePartsFromOutsideTheTruck) {
  const Area stage{470, 200, 960, 620};
  for (int v = 0; v < static_cast<int>(Cat()->vehicleInfos.size()); ++v) {
    SCOPED_TRACE("truck " + std::to_string(v));
    while (g->current_vehicle != v) g->IndexChange(1);
    struct Shot {
      const char* part;
      int tab;
      int accessory;  // tapped in the tab, or -1
    };
    for (Shot s : {Shot{"paint", 1, -1}, Shot{"rims", 3, -1}, Shot{"parts", 3, 1}}) {
      SCOPED_TRACE(s.part);
      g->OptionsSelect(s.tab);
      if (s.accessory >= 0) g->AccessoriesApply(s.accessory);
      Seconds(2.5f);  // the camera glides there
      eng::GameObject* truck = Truck();
      const Box body = BoxOf(*truck);
      Box part;
      if (s.tab == 1) {
        part = BoxOf(*truck->find_child("Model"));
      } else if (s.accessory < 0) {
        part = BoxOf(*truck->find_child("WheelColliders")->child(1));  // the front right wheel
      } else {
        part = BoxOf(*Cat()->Info(v)->accessories[static_cast<std::size_t>(s.accessory)].accessory.get());
      }
      const eng::Vec3 eye = cam->object().position();
      EXPECT_FALSE(body.contains(eye, 0.3f)) << "the camera is inside the truck";
      EXPECT_GT(eye.y, 0.5f) << "the camera is under the floor";
      EXPECT_LT(glm::dot(cam->object().forward(), eng::Vec3(0, 1, 0)), 0.0f) << "it looks up into the sky";
      bool in_front = false;
      const Area on = Projected(part, in_front);
      EXPECT_TRUE(in_front);
      EXPECT_TRUE(stage.contains(Screen(part.centre())))
          << "the part's middle at " << Screen(part.centre()).x << ", " << Screen(part.centre()).y;
      EXPECT_GE(on.x0, 0.0f);
      EXPECT_LE(on.x1, 1280.0f);
      EXPECT_GE(on.y0, 0.0f);
      EXPECT_LE(on.y1, 720.0f) << "the part runs off the screen";
      EXPECT_GT((on.x1 - on.x0) * (on.y1 - on.y0), 0.03f * 1280.0f * 720.0f) << "a close-up, not a far view";
    }
    g->OptionsSelect(0);
  }
}

// "Look around", dragged to every extreme: round the truck's middle, never inside it, never under
// the floor, the truck always on the screen.
TEST_F(Showroom, LookAroundKeepsRoundTheTruckAboveTheFloor) {
  auto* look = cam->object().get<Rotate3DObject>();
  ASSERT_NE(look, nullptr);
  look->UpdateFunctionality();
  auto* rig = cam->object().get<eng::CameraRig>();
  ASSERT_TRUE(rig && rig->enabled());
  const Box body = BoxOf(*Truck());
  for (eng::Vec2 drag : {eng::Vec2{0, -40}, eng::Vec2{0, 40}, eng::Vec2{40, 0}, eng::Vec2{-30, -30}, eng::Vec2{25, 35}}) {
    for (int i = 0; i < 60; ++i) {
      rig->orbit_drag(drag.x, drag.y);
      w.frame();
    }
    const eng::Vec3 eye = cam->object().position();
    EXPECT_FALSE(body.contains(eye, 0.5f)) << "inside the truck after a drag " << drag.x << ", " << drag.y;
    EXPECT_GT(body.frame->inverse_transform_point(eye).y, body.min.y + 0.5f)
        << "under the floor after a drag " << drag.x << ", " << drag.y;
    bool in_front = false;
    const Area on = Projected(body, in_front);
    EXPECT_TRUE(in_front);
    EXPECT_TRUE(Area({0, 0, 1280, 720}).contains(Screen(body.centre()))) << "the truck out of view";
    EXPECT_LT(on.x1 - on.x0, 1280.0f * 1.2f) << "closer than the whole truck";
  }
}

// A card over the garage (not enough cash, the store) leaves the truck in view beside it; closed,
// the camera is back where it was.
TEST_F(Showroom, ACardOverTheGarageLeavesTheTruckInViewBesideIt) {
  w.prefs().set_int("TotalEarning", 0);
  const eng::Vec3 before = cam->object().position();
  g->IndexChange(1);  // a truck to buy, and no cash for it
  struct Card {
    const char* what;
    std::function<void()> open, close;
    std::function<eng::GameObject*()> card;
  };
  const Card cards[] = {
      {"not enough cash", [this] { g->BuyVehicle(); }, [this] { g->ControlsHandling(GarageCommand::NotEnoughCash); },
       [this] { return g->cash_dialogue->find_child("Card"); }},
      {"store", [this] { g->ControlsHandling(GarageCommand::Store); }, [] { StoreManager::instance->StoreDialogue(false); },
       [] { return StoreManager::instance->card.get(); }},
  };
  for (const Card& c : cards) {
    SCOPED_TRACE(c.what);
    c.open();
    w.frame();
    eng::GameObject* card = c.card();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->active_in_hierarchy());
    const eng::ui::Rect on_screen = eng::ui::screen_rect(*card, eng::ui::kReferenceResolution);
    bool in_front = false;
    const Area truck = Projected(BoxOf(*Truck()), in_front);
    EXPECT_TRUE(in_front);
    EXPECT_LE(truck.x1, on_screen.min.x + 30.0f) << "the truck behind the card: " << truck.x0 << ".." << truck.x1;
    EXPECT_GE(truck.x0, 0.0f) << "the truck off the screen: " << truck.x0 << ".." << truck.x1;
    c.close();
    w.frame();
    EXPECT_LT(glm::distance(cam->object().position(), before), 0.01f) << "back where it was";
  }
}

}  // namespace
