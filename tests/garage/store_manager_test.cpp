// The app-wide store dialogue: its pages and its free-cash video.
#include "garage/store_manager.h"
#include "garage/vehicle_selection.h"
#include "garage_fixture.h"

namespace {

// Drives the store dialogue through its single shared instance, which S looks up afresh on each
// call. The tests page through the dialogue, change scenes beneath it and request the free-cash
// video, then compare the stored cash and the garage's label. Frames have to run after a video
// request before its pay-out can be read.
class Store : public GarageScenes {
 protected:
  StoreManager* S() { return StoreManager::instance.get(); }
};

TEST_F(Store, OpensOnTheFirstPageAndPagesForwardToTheLast) {
  ASSERT_NE(S(), nullptr);
  S()->StoreDialogue(true);
  EXPECT_TRUE(Shown(S()->store_dialogue));
  EXPECT_TRUE(Shown(S()->dialogue_batches[0]));
  EXPECT_FALSE(Shown(S()->previous_btn));
  // The argument is a step and not a page number: two steps of 1 lead from page 0 to page 2, the
  // last, where the next button disappears.
  S()->DialogueBatches(1);
  EXPECT_TRUE(Shown(S()->previous_btn));
  EXPECT_TRUE(Shown(S()->next_btn));
  S()->DialogueBatches(1);
  EXPECT_FALSE(Shown(S()->next_btn));
  EXPECT_TRUE(Shown(S()->dialogue_batches[2]));
  EXPECT_FALSE(Shown(S()->dialogue_batches[1]));
  // Closed on page 2 and opened again, the dialogue must be back on page 0 with the last page
  // hidden.
  S()->StoreDialogue(false);
  S()->StoreDialogue(true);
  EXPECT_EQ(S()->current_index, 0);
  EXPECT_TRUE(Shown(S()->dialogue_batches[0]));
  EXPECT_FALSE(Shown(S()->dialogue_batches[2]));
}

TEST_F(Store, StaysOneForTheAppsLifeAcrossScenes) {
  StoreManager* first = S();
  // The main menu, where the store is created, is loaded twice more to show that coming back
  // creates no second one.
  for (int scene : {scenes::kModeSelection, scenes::kMainMenu, scenes::kGarage, scenes::kMainMenu}) {
    w.load_scene_now(scene);
    w.frame();
    EXPECT_EQ(S(), first);
  }
  int stores = 0;
  // The shared instance could stay the same while a copy sat beside it, so the stores among the
  // root objects are counted too.
  for (eng::GameObject* root : w.roots())
    if (root->get<StoreManager>()) ++stores;
  EXPECT_EQ(stores, 1);
}

TEST_F(Store, TheFreeCashVideoPaysOnceAndTheGaragesCashFollows) {
  Seconds(0.1f);
  const int cash = store->Cash();
  S()->showRewardedVideo();
  Seconds(0.2f);
  EXPECT_EQ(store->Cash(), cash + 1000);

  auto* garage = Open<VehicleSelection>(scenes::kGarage);
  ASSERT_NE(garage, nullptr);
  S()->showRewardedVideo();
  Seconds(0.2f);
  EXPECT_EQ(store->Cash(), cash + 2000);
  // The garage was already open when the video paid, so its label has to be updated without
  // loading the scene again.
  EXPECT_EQ(garage->selectionUI.total_earning->text, "$ " + std::to_string(cash + 2000));
  garage->FreeCash();  // one video, two listeners: paid once
  Seconds(0.2f);
  EXPECT_EQ(store->Cash(), cash + 3000);
}

TEST_F(Store, WithoutNetworkTheConnectionPanelOpensAndNoVideoIsAskedFor) {
  Seconds(0.1f);
  w.device().set_network(eng::NetworkReachability::NotReachable);
  // Compared again after the attempt: an unchanged number means that no ad was asked for while
  // offline.
  const auto requests = w.service<eng::AdsService>().requests().size();
  S()->showRewardedVideo();
  Seconds(0.2f);
  EXPECT_TRUE(Shown(S()->connection_error));
  EXPECT_EQ(w.service<eng::AdsService>().requests().size(), requests);
  S()->CloseConnectionError();
  EXPECT_FALSE(Shown(S()->connection_error));
}

}  // namespace
