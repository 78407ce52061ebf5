// Taps on the full-screen map's destination markers in a mode run: the
// pop-ups, setting and removing the manual target, and what a tap refuses.
#include <gtest/gtest.h>

#include "navigation/full_screen_map_handling.h"
#include "navigation/map_events_handling.h"
#include "navigation/shortest_path_handling.h"
#include "support/gameplay_fixture.h"

namespace {

// Taps destination markers by index and follows each tap into the dialogues, the marker's own
// children and the route's target. A tap picks the marker the hub holds as destination_update, and
// the UI's set and remove commands then act on that marker, so the order of tap and command
// matters. SetUp opens the map and zooms right out before any tap.
class MapEvents : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(18);
    eng::GameObject* holder = world.find("Destinations");
    ASSERT_NE(holder, nullptr);
    events = holder->get<MapEventsHandling>();
    ASSERT_NE(events, nullptr);
    ASSERT_GE(events->markers.size(), 2u);
    hub->full_screen_map->MapOpenClose(true);
    hub->full_screen_map->camer_size_slider->set_value(44.0f);  // the whole world, every marker on it
  }
  // The level is static and outlives the fixture, so it is put back to 0 for whatever test runs
  // next.
  void TearDown() override { LevelSelection::current_level = 0; }
  eng::GameObject* Marker(int i) { return events->markers[static_cast<std::size_t>(i)].get(); }
  // Child 0 is the point the route leads to, child 1 shows while the marker is the target, and
  // children 2 and 3 are the pop-ups for setting and removing it.
  bool ChildShown(int marker, int child) { return Marker(marker)->child(child)->active_self(); }
  MapEventsHandling* events = nullptr;
};

TEST_F(MapEvents, ATapOpensSetThenTheTargetLeadsTheRouteAndASecondTapOffersRemove) {
  events->MarkerTapped(0);
  EXPECT_TRUE(Shown(DialogueType::SetTarget));
  EXPECT_TRUE(ChildShown(0, 2));
  ui->SetTarget();
  EXPECT_EQ(hub->shortest_path->target.get(), Marker(0)->child(0));
  EXPECT_TRUE(ChildShown(0, 1));
  EXPECT_FALSE(ChildShown(0, 2));
  EXPECT_TRUE(hub->shortest_path->distance_shown());

  events->MarkerTapped(0);
  EXPECT_TRUE(Shown(DialogueType::RemoveTarget));
  EXPECT_TRUE(ChildShown(0, 3));
  ui->RemoveTarget();
  EXPECT_EQ(hub->shortest_path->target.get(), nullptr);
  EXPECT_FALSE(ChildShown(0, 1));
  EXPECT_FALSE(ChildShown(0, 3));
  EXPECT_EQ(hub->destination_update.get(), nullptr);
}

TEST_F(MapEvents, TappingAnotherMarkerOnlyMovesTheSelectionAndAFurtherTapOpensItsPopUp) {
  events->MarkerTapped(0);
  ui->ControlsHandling(GameplayCommand::CancelSetTarget);
  EXPECT_FALSE(ChildShown(0, 2));
  // Marker 0 is still the selected one after the cancel, so this tap only moves the selection, and
  // the next tap on marker 1 opens its pop-up.
  events->MarkerTapped(1);
  EXPECT_EQ(hub->destination_update.get(), Marker(1));
  EXPECT_FALSE(Shown(DialogueType::SetTarget));
  EXPECT_FALSE(ChildShown(1, 2));
  events->MarkerTapped(1);
  EXPECT_TRUE(Shown(DialogueType::SetTarget));
  EXPECT_TRUE(ChildShown(1, 2));
}

TEST_F(MapEvents, AJobUnderWayKeepsItsRouteAndBadIndexesAreRefused) {
  eng::GameObject* trailer = world.create("JobTrailer");
  hub->trailer = trailer;
  // The route already leads to the trailer, so SetTarget must raise the quit-job dialogue and
  // leave that target alone.
  hub->shortest_path->target = trailer;
  events->MarkerTapped(0);
  ui->SetTarget();
  EXPECT_TRUE(Shown(DialogueType::QuitPreviousJob));
  EXPECT_EQ(hub->shortest_path->target.get(), trailer);
  // The two indexes just outside the valid range, one at each end. Each must be logged with its
  // number.
  for (int bad : {-1, static_cast<int>(events->markers.size())}) {
    events->MarkerTapped(bad);
    EXPECT_TRUE(world.log().contains("MapEventsHandling: no destination marker " + std::to_string(bad))) << bad;
  }
}

TEST_F(MapEvents, MarkerButtonsSitOverTheMarkersOnTheOpenMap) {
  Frames(1);
  std::size_t placed = 0;
  for (std::size_t i = 0; i < events->buttons.size(); ++i) {
    eng::GameObject* b = events->buttons[i].get();
    // Inactive buttons are passed over, so the count at the end is of buttons in use, which must
    // match the markers one for one.
    if (!b->active_self()) continue;
    ++placed;
    auto* r = b->get<eng::ui::RectTransform>();
    EXPECT_GT(r->anchor_min.x, 0.0f);
    EXPECT_LT(r->anchor_min.x, 1.0f);
  }
  EXPECT_EQ(placed, events->markers.size()) << "zoomed out, every marker is on the map";
}

}  // namespace
