// The app-wide store dialogue: its pages and its free-cash video.
#include <vector>

#include "assists/text_fit.h"
#include "garage/store_manager.h"
#include "platform/render/ui_layout.h"
#include "garage/vehicle_selection.h"
#include "support/garage_fixture.h"

namespace {

// Drives the store dialogue through the one StoreManager instance, which outlives scene loads and
// so is fetched afresh by S() rather than kept. The tests page through the dialogue, measure its
// words against its buttons, change scenes under it and ask for the free-cash video with and
// without a network. Payment is checked through the stored cash, and the garage's label must
// follow it.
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
  S()->DialogueBatches(1);
  EXPECT_TRUE(Shown(S()->previous_btn));
  EXPECT_TRUE(Shown(S()->next_btn));
  S()->DialogueBatches(1);
  // The dialogue has three pages, 0 to 2, so two steps from the first reach the last and the
  // forward arrow has to go.
  EXPECT_FALSE(Shown(S()->next_btn));
  EXPECT_TRUE(Shown(S()->dialogue_batches[2]));
  EXPECT_FALSE(Shown(S()->dialogue_batches[1]));
  S()->StoreDialogue(false);
  // Closed on page 2 and opened again, the dialogue must start over at page 0 rather than where it
  // was left.
  S()->StoreDialogue(true);
  EXPECT_EQ(S()->current_index, 0);
  EXPECT_TRUE(Shown(S()->dialogue_batches[0]));
  EXPECT_FALSE(Shown(S()->dialogue_batches[2]));
}

// On every page the title and the text keep clear of the page arrows and of the video button, and
// their words stay inside their own boxes: nothing is cut off or drawn over.
TEST_F(Store, EveryPagesWordsKeepClearOfItsArrowsAndButtons) {
  ASSERT_NE(S(), nullptr);
  const eng::Font* font = assists::InterfaceFont();
  if (!font) GTEST_SKIP() << "no interface font here";
  const eng::Vec2 screen = eng::ui::kReferenceResolution;
  // The comparisons are strict, so two boxes that just share an edge do not count as overlapping.
  auto overlaps = [](const eng::ui::Rect& a, const eng::ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  S()->StoreDialogue(true);
  for (int page = 0; page < 3; ++page) {
    // The dialogue already stands on page 0 when opened, so one step is taken before page 1 and
    // one before page 2.
    if (page > 0) S()->DialogueBatches(1);
    eng::GameObject* shown = S()->dialogue_batches[static_cast<std::size_t>(page)].get();
    std::vector<eng::ui::Rect> keep_off;
    // Only what is showing counts: an arrow hidden on the first or last page takes up no room, and
    // a page may have no video button.
    for (eng::GameObject* o : {S()->previous_btn.get(), S()->next_btn.get(), shown->find_child("StoreVideoButton")})
      if (o && o->active_in_hierarchy()) keep_off.push_back(eng::ui::screen_rect(*o, screen));
    for (const char* name : {"Title", "Body"}) {
      eng::GameObject* o = shown->find_child(name);
      ASSERT_NE(o, nullptr);
      const auto* text = o->get<eng::ui::Text>();
      const eng::ui::Rect box = eng::ui::screen_rect(*o, screen);
      const eng::ui::Rect ink = assists::InkBox(*font, text->text, text->font_size, box, text->alignment);
      for (const eng::ui::Rect& r : keep_off) EXPECT_FALSE(overlaps(box, r)) << "page " << page << ": " << name;
      // The box is held clear of the buttons and the drawn words are held inside the box, with one
      // pixel of slack for rounding.
      EXPECT_GE(ink.min.x, box.min.x - 1.0f) << "page " << page << ": " << name;
      EXPECT_LE(ink.max.x, box.max.x + 1.0f) << "page " << page << ": " << name;
      EXPECT_GE(ink.min.y, box.min.y - 1.0f) << "page " << page << ": " << name << " runs out of its box";
    }
  }
}

TEST_F(Store, StaysOneForTheAppsLifeAcrossScenes) {
  StoreManager* first = S();
  for (int scene : {scenes::kModeSelection, scenes::kMainMenu, scenes::kGarage, scenes::kMainMenu}) {
    w.load_scene_now(scene);
    w.frame();
    EXPECT_EQ(S(), first);
  }
  // The same pointer alone would not rule out a second copy brought in by a scene, so the root
  // objects are counted too.
  int stores = 0;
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
  // Cash is counted from the first reading: 1000 for the video before the garage opened and 1000
  // for this one.
  EXPECT_EQ(store->Cash(), cash + 2000);
  EXPECT_EQ(garage->selectionUI.total_earning->text, "$ " + std::to_string(cash + 2000));
  garage->FreeCash();  // one video, two listeners: paid once
  Seconds(0.2f);
  EXPECT_EQ(store->Cash(), cash + 3000);
}

TEST_F(Store, WithoutNetworkTheConnectionPanelOpensAndNoVideoIsAskedFor) {
  Seconds(0.1f);
  w.device().set_network(eng::NetworkReachability::NotReachable);
  // Counted before the call, so that an equal count afterwards means no new request went out.
  const auto requests = w.service<eng::AdsService>().requests().size();
  S()->showRewardedVideo();
  Seconds(0.2f);
  EXPECT_TRUE(Shown(S()->connection_error));
  EXPECT_EQ(w.service<eng::AdsService>().requests().size(), requests);
  S()->CloseConnectionError();
  EXPECT_FALSE(Shown(S()->connection_error));
}

}  // namespace
