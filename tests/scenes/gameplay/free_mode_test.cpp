// A mode run on the real gameplay scene: its start, the job spots' offers,
// the trailer a job makes, and the inputs a spot must survive.
#include <gtest/gtest.h>

#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/vehicle_setting.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/sky_weather.h"
#include "platform/vehicle/vehicle.h"
#include "settings/weather_controller.h"
#include "support/gameplay_fixture.h"

namespace {

// Loads run 18 for each test, takes a job spot from hub->free_mode and hands its trigger a
// hand-made collision instead of driving the truck there. The player's entry opens the
// JobSelection dialogue; a valid choice then makes the trailer and points the hub's trailer, route
// and parking at it, while a bad index or CrossJob closes the dialogue with no trailer made.
// FreeModeSky, further down, reloads the same run under different random seeds until the drawn
// weather is snowy, and compares the sky with the weather table.
class FreeMode : public GameplayFixture {
 protected:
  void SetUp() override { Load(18); }
  // The level is held in a static, which outlives the test; left alone, it would carry over to the
  // next one in the same process.
  void TearDown() override { LevelSelection::current_level = 0; }
  // Returns null for a missing handler, an index past the end or an emptied slot, so callers
  // assert on the result before using it.
  FreeModeTrailerSetting* Spot(std::size_t i) {
    FreeModeHandling* f = hub->free_mode.get();
    if (!f || i >= f->spots.size() || !f->spots[i].get()) return nullptr;
    return f->spots[i]->get<FreeModeTrailerSetting>();
  }
  // The truck drives into the spot's trigger.
  void Enter(FreeModeTrailerSetting& spot, const char* tag = "PlayerBody") {
    eng::CollisionInfo c;
    c.object = hub->truck;
    c.tag = tag;
    spot.on_trigger_enter(c);
  }
};

TEST_F(FreeMode, StartsAtAStartMarkerWithTheEngineStartDialogueAndNoJobPanel) {
  FreeModeHandling* f = hub->free_mode.get();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->enabled());
  // Ruled out first, because a negative index would turn into a huge one in the cast to size_t
  // below.
  ASSERT_GE(f->start_index, 0);
  eng::GameObject* start = f->truck_positions[static_cast<std::size_t>(f->start_index)].get();
  ASSERT_NE(start, nullptr);
  EXPECT_LT(glm::distance(hub->truck->position(), start->position()), 3.0f);
  EXPECT_TRUE(Shown(DialogueType::EngineStart));
  ASSERT_NE(ui->free_roaming_text.get(), nullptr);
  EXPECT_TRUE(ui->free_roaming_text->active_self());
  // Two is the least this suite can work with, since a later test uses Spot(0) and Spot(1)
  // together.
  EXPECT_GE(f->spots.size(), 2u);
  for (std::size_t i = 0; i < f->spots.size(); ++i) {
    ASSERT_NE(Spot(i), nullptr);
    EXPECT_TRUE(Spot(i)->offering()) << i;
  }
}

TEST_F(FreeMode, PlayerAtASpotIsStoppedAndOfferedItsCargoOtherBodiesOnlyMarkIt) {
  FreeModeTrailerSetting* spot = Spot(0);
  ASSERT_NE(spot, nullptr);
  // The other body has to come first: once the player has opened the dialogue, checking that
  // traffic leaves it closed would be impossible.
  Enter(*spot, "Traffic");
  EXPECT_EQ(hub->free_mode_trailer.get(), spot);
  EXPECT_FALSE(Shown(DialogueType::JobSelection));

  Enter(*spot);
  EXPECT_TRUE(Shown(DialogueType::JobSelection));
  EXPECT_FALSE(spot->animator->enabled());
  // With 3 categories, for example, cards 0 to 2 must show and any from 3 up must be hidden.
  for (std::size_t i = 0; i < ui->job_options_ui.size(); ++i)
    EXPECT_EQ(ui->job_options_ui[i].parent->active_self(), i < spot->item_category.size()) << i;
  EXPECT_FALSE(ui->job_options_ui[0].title->text.empty());
  // Each card shows the picture of its own cargo.
  for (std::size_t i = 0; i < spot->item_category.size(); ++i) {
    const eng::ui::Image* img = ui->job_options_ui[i].img_position.get();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->sprite, "cargo/" + std::string(eng::enum_name(spot->item_category[i]))) << i;
    EXPECT_TRUE(img->enabled()) << i;
  }
}

TEST_F(FreeMode, AJobMakesItsTrailerAtTheSpotAndASecondJobThereReplacesIt) {
  FreeModeTrailerSetting* spot = Spot(0);
  ASSERT_NE(spot, nullptr);
  Enter(*spot);
  ui->JobSelect(0);
  EXPECT_FALSE(Shown(DialogueType::JobSelection));
  eng::GameObject* first = spot->trailer_clone.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(hub->trailer.get(), first);
  // The route leads to the trailer first, as it has yet to be coupled; the drop point is just
  // noted in free_mode_parking.
  EXPECT_EQ(hub->shortest_path->target.get(), first);
  EXPECT_EQ(hub->free_mode_parking.get(), spot->parking.get());
  EXPECT_LT(glm::distance(first->position(), spot->trailer_position->position()), 0.5f);
  EXPECT_FALSE(spot->offering());
  EXPECT_FALSE(spot->pointer->active_self());

  // The reference reads as null once its object is destroyed, whereas the raw pointer would be
  // left dangling by the second job.
  eng::ObjectRef old = first;
  // Called on the spot itself, since the dialogue has closed and the spot no longer offers. The
  // frame after it lets the removal of the old trailer take effect.
  spot->JobActive(1);
  Frames(1);
  EXPECT_EQ(old.get(), nullptr);
  ASSERT_NE(spot->trailer_clone.get(), nullptr);
  EXPECT_EQ(hub->trailer.get(), spot->trailer_clone.get());
}

TEST_F(FreeMode, AJobIndexOutsideTheOffersWarnsMakesNothingAndKeepsOffering) {
  FreeModeTrailerSetting* spot = Spot(0);
  ASSERT_NE(spot, nullptr);
  // One below the range, the first past its end and one far beyond: with 3 offers that is -1, 3
  // and 99.
  for (int index : {-1, static_cast<int>(spot->item_category.size()), 99}) {
    // Entered afresh in each round, because the refusal closes the dialogue and starts the
    // animator again; without this the later rounds would check leftovers of the first.
    Enter(*spot);
    ui->JobSelect(index);
    EXPECT_TRUE(world.log().contains("JobActive: no job option " + std::to_string(index))) << index;
    EXPECT_EQ(spot->trailer_clone.get(), nullptr) << index;
    EXPECT_TRUE(spot->offering()) << index;
    EXPECT_TRUE(spot->animator->enabled()) << index;
    EXPECT_FALSE(Shown(DialogueType::JobSelection)) << index;
  }
}

TEST_F(FreeMode, ASpotShownWhileCoupledOrWithoutADropPointHidesItself) {
  FreeModeTrailerSetting* coupled = Spot(0);
  FreeModeTrailerSetting* no_drop = Spot(1);
  ASSERT_NE(coupled, nullptr);
  ASSERT_NE(no_drop, nullptr);
  hub->is_trailer_attach = true;
  // Hiding and showing the object makes the spot judge its state again. It turns itself off while
  // being shown, so active_self() is false straight after set_active(true).
  coupled->object().set_active(false);
  coupled->object().set_active(true);
  EXPECT_FALSE(coupled->object().active_self());
  // Cleared so that the missing drop point is the only one of the two reasons left for the second
  // spot to hide.
  hub->is_trailer_attach = false;

  no_drop->parking.reset();
  no_drop->object().set_active(false);
  no_drop->object().set_active(true);
  EXPECT_FALSE(no_drop->object().active_self());
  EXPECT_TRUE(world.log().contains("no drop point, the spot offers no jobs"));
}

TEST_F(FreeMode, CrossJobReleasesTheTruckAndRestartsThePointerWithoutATrailer) {
  FreeModeTrailerSetting* spot = Spot(0);
  ASSERT_NE(spot, nullptr);
  Enter(*spot);
  ui->ControlsHandling(GameplayCommand::CrossJob);
  EXPECT_FALSE(Shown(DialogueType::JobSelection));
  EXPECT_TRUE(spot->animator->enabled());
  EXPECT_EQ(spot->trailer_clone.get(), nullptr);
}

}  // namespace

// The weather drawn for a mode run is the one its sky shows: the hour, fog and clouds at once,
// the preset after the table's delay (a snowy run snows 91 s in), not a clear noon whatever the log says.
class FreeModeSky : public GameplayFixture {
 protected:
  void TearDown() override { LevelSelection::current_level = 0; }
};

TEST_F(FreeModeSky, TheDrawnWeatherIsTheSkyOfTheRun) {
  bool snowed = false;
  // The seeds are fixed numbers, so a failure can be repeated from the traced seed. The hour, fog
  // and clouds are checked for every seed tried, the preset just for the snowy one that ends the
  // loop.
  for (std::uint64_t seed = 1; seed < 40 && !snowed; ++seed) {
    SCOPED_TRACE(seed);
    // Seeded before the load, because the weather is drawn during it.
    world.random().seed(seed);
    Load(18);
    FreeModeHandling* f = hub->free_mode.get();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(hub->weather_maker.get(), nullptr);
    eng::SkyWeather* sky = hub->weather_maker->sky.get();
    ASSERT_NE(sky, nullptr);
    // The expected values come from the controller's own table, so the test shows that the drawn
    // row reaches the sky, not that its figures are right.
    const WeatherController::Entry* row = WeatherController::Row(f->weather);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(hub->weather_maker->current_weather_type, f->weather);
    EXPECT_NEAR(sky->hour, row->hour, 0.05f);
    EXPECT_EQ(sky->dense_fog, row->fog);
    EXPECT_EQ(sky->clouds_rendered, row->clouds);
    if (f->weather != WeatherType::Snow && f->weather != WeatherType::SnowWithFog) continue;
    // The half second is a margin after the moment the preset is due; with a delay of 90, for
    // example, this waits 91.5 s.
    Seconds(1.0f + row->delay + 0.5f);
    EXPECT_EQ(sky->active_preset(), row->preset);
    // A matching index shows only that the row was applied; this shows that the preset it names
    // really snows.
    EXPECT_EQ(sky->presets[static_cast<std::size_t>(sky->active_preset())].precipitation, eng::PrecipitationKind::Snow);
    snowed = true;
  }
  // Without this the test would pass even if no seed drew snow and the preset had never been
  // checked.
  EXPECT_TRUE(snowed) << "no seed drew a snowy run";
}
