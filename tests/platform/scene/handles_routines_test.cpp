// Handles after destroy and scene loads; timed routines; scene loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/world.h"

using namespace eng;

namespace {

// Checks what outlives a destroy or a scene load, and how routines advance with the world's
// frames. Handles are read before and after World::frame, because destroys and ordinary scene
// loads take effect at its end. Ticker supplies the routines, which write to a list so that a test
// can see how far each one got. The scene tests register build functions by index, load them at
// once or in the background, and look objects up by name to see which scene is live.
struct Marker : Component {
  ENG_COMPONENT(Marker)
  int value = 0;
};

struct Ticker : Component {
  ENG_COMPONENT(Ticker)
  std::vector<std::string> events;
  // The text is taken by value because the routine outlives the call that made it. A reference to
  // the caller's temporary string would dangle after the first wait.
  Routine Wait(float s, std::string what) {
    co_await wait_seconds(s);
    events.push_back(what);
  }
  // The entry is written before the wait, so the first one appears inside start_routine and the
  // third after two frames. The routine itself ends one frame later.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      events.push_back("frame" + std::to_string(i));
      co_await next_frame();
    }
  }
  // The list is the caller's, held by reference, since the component and its own members are gone
  // by the time the test reads the result.
  Routine DestroySelf(std::vector<std::string>& out) {
    co_await wait_seconds(0.1f);
    out.push_back("destroying");
    // The destroy is only queued here, so this component and the routine's own state stay valid up
    // to the next wait.
    world().destroy(&object());
    out.push_back("after destroy");
    co_await next_frame();
    out.push_back("never");
  }
};

// Steps of 1/60 s make waits countable in frames: 0.1 s is over within 10 frames.
void frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame(1.0f / 60.0f);
}

TEST(Handles, ReadNullOnceDestroyedAndNeverReachSlotReuse) {
  World w;
  GameObject* a = w.create("a");
  auto* m = a->add<Marker>();
  ObjectRef ra = a;
  Ref<Marker> rm = m;
  EXPECT_EQ(ra.get(), a);
  EXPECT_EQ(rm->value, 0);
  w.destroy(a);
  EXPECT_TRUE(ra);  // still there until the end of the frame
  w.frame();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rm);
  // A handle that remembered just the slot would now point to b. It has to tell the old occupant
  // from the new one.
  GameObject* b = w.create("b");  // may reuse the slot
  b->add<Marker>();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rm);
  EXPECT_TRUE(ObjectRef().get() == nullptr);
}

TEST(Handles, DestroyingAComponentLeavesItsObject) {
  World w;
  GameObject* a = w.create("a");
  Ref<Marker> rm = a->add<Marker>();
  // Destroying through the component's handle must take the component alone; its object stays and
  // can still be found.
  w.destroy(rm.get());
  w.frame();
  EXPECT_FALSE(rm);
  EXPECT_EQ(a->get<Marker>(), nullptr);
  EXPECT_EQ(w.find("a"), a);
}

TEST(Handles, FromAnEarlierWorldReadNull) {
  // Declared outside the block so that it outlives its world. Reading it afterwards must give null
  // without touching the dead world, even when a new world holds an object in the same place.
  ObjectRef old;
  {
    World w;
    old = w.create("a");
    EXPECT_TRUE(old);
  }
  World w2;
  w2.create("b");
  EXPECT_FALSE(old);
}

TEST(Routines, WaitGameSecondsAndFrames) {
  World w;
  auto* t = w.create("t")->add<Ticker>();
  t->start_routine(t->Wait(1.0f, "one second"));
  t->start_routine(t->Frames(3));
  EXPECT_EQ(t->events, (std::vector<std::string>{"frame0"}));  // runs at once up to the first wait
  frames(w, 2);
  EXPECT_EQ(t->events.back(), "frame2");
  frames(w, 57);  // 59 frames: 0.983 s
  EXPECT_EQ(t->events.size(), 3u);
  frames(w, 1);  // 60 frames: 1 s
  EXPECT_EQ(t->events.back(), "one second");
  // Finished routines leave the count although their component is still alive.
  EXPECT_EQ(w.routine_count(), 0u);
}

TEST(Routines, StopOneOrAll) {
  World w;
  auto* t = w.create("t")->add<Ticker>();
  RoutineId a = t->start_routine(t->Wait(0.1f, "a"));
  t->start_routine(t->Wait(0.1f, "b"));
  t->stop_routine(a);
  // Ten frames are about 0.17 s, past the 0.1 s wait, so "a" would have shown up had it not been
  // stopped.
  frames(w, 10);
  EXPECT_EQ(t->events, (std::vector<std::string>{"b"}));
  t->start_routine(t->Wait(0.1f, "c"));
  t->start_routine(t->Wait(0.2f, "d"));
  t->stop_all_routines();
  frames(w, 20);
  EXPECT_EQ(t->events, (std::vector<std::string>{"b"}));
}

TEST(Routines, StopWhenObjectDeactivatedButNotWhenComponentDisabled) {
  World w;
  GameObject* o = w.create("t");
  auto* t = o->add<Ticker>();
  t->start_routine(t->Wait(0.1f, "disabled still runs"));
  t->set_enabled(false);
  frames(w, 10);
  EXPECT_EQ(t->events, (std::vector<std::string>{"disabled still runs"}));
  t->set_enabled(true);
  t->start_routine(t->Wait(0.1f, "stopped"));
  // Deactivating ends the routine for good. Activating again does not resume it, which the zero
  // routine count below confirms.
  o->set_active(false);
  o->set_active(true);
  frames(w, 10);
  EXPECT_EQ(t->events.size(), 1u);
  EXPECT_EQ(w.routine_count(), 0u);
  // An inactive object cannot start one.
  o->set_active(false);
  // The id 0 means that no routine was started.
  EXPECT_EQ(t->start_routine(t->Wait(0.1f, "x")), 0u);
}

TEST(Routines, RoutineThatDestroysItsOwnObjectFinishesItsStep) {
  World w;
  GameObject* o = w.create("t");
  auto* t = o->add<Ticker>();
  std::vector<std::string> out;
  ObjectRef ref = o;
  t->start_routine(t->DestroySelf(out));
  // The wait ends well within these 20 frames. The object goes at the end of that frame, so the
  // routine is dropped at its second wait and "never" is not written.
  frames(w, 20);
  EXPECT_FALSE(ref);
  EXPECT_EQ(out, (std::vector<std::string>{"destroying", "after destroy"}));
  EXPECT_EQ(w.routine_count(), 0u);
}

TEST(Scenes, LoadReplacesObjectsAndKeepsSurvivors) {
  World w;
  std::vector<int> loaded;
  // A scene's place in this list is the number that the load calls and active_scene use.
  w.set_scenes({{"menu",
                 [](World& wd, SceneLoader&) {
                   wd.create("menu object")->add<Marker>();
                 }},
                {"game", [](World& wd, SceneLoader&) { wd.create("game object"); }}});
  w.on_scene_loaded([&](int i) { loaded.push_back(i); });
  w.load_scene_now(0);
  GameObject* keep = w.create("keeper");
  // Without this mark the keeper would go with the menu's objects at the next load.
  w.dont_destroy_on_load(keep);
  ObjectRef menu = w.find("menu object");
  Ref<Marker> marker = menu->get<Marker>();
  ASSERT_TRUE(menu);
  w.load_scene(1);
  EXPECT_TRUE(menu);  // loads happen at the end of the frame
  w.frame();
  EXPECT_FALSE(menu);
  EXPECT_FALSE(marker);
  EXPECT_NE(w.find("keeper"), nullptr);
  EXPECT_NE(w.find("game object"), nullptr);
  EXPECT_EQ(w.active_scene(), 1);
  EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
  // Only indexes 0 and 1 exist, so this request ends as a line in the log.
  w.load_scene(9);
  EXPECT_TRUE(w.log().contains("not in the build"));
}

TEST(Scenes, BackgroundLoadReportsProgressThenSwitches) {
  World w;
  w.set_scenes({{"loading", [](World& wd, SceneLoader&) { wd.create("loading screen"); }},
                {"big", [](World& wd, SceneLoader& l) {
                   // Stages are queued and run later, one per frame, after the build function has
                   // returned. That is why i is captured by value: the loop variable no longer
                   // exists by then.
                   for (int i = 0; i < 3; ++i) l.stage([i](World& x) { x.create("part" + std::to_string(i)); });
                   wd.create("big root");
                 }}});
  w.load_scene_now(0);
  auto progress = w.load_scene_async(1);
  std::vector<float> seen;
  while (!progress->done) {
    w.frame();
    seen.push_back(progress->progress);
    // The loading screen keeps running and the new scene is not visible yet.
    if (!progress->done) {
      EXPECT_NE(w.find("loading screen"), nullptr);
      EXPECT_EQ(w.find("big root"), nullptr);
    }
    // Stops the loop if the load never reports that it is done.
    ASSERT_LT(seen.size(), 20u);
  }
  EXPECT_EQ(seen.size(), 5u);  // the build, three stages, the switch
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(w.find("loading screen"), nullptr);
  EXPECT_NE(w.find("part2"), nullptr);
}

// Work too long for one frame runs a slice a frame where the world has a
// slice, the bar moving with it; a load at once still runs it to its end.
TEST(Scenes, AStageUntilDoneRunsEachFrameAndMovesTheBar) {
  auto scenes = [](int* slices) {
    return std::vector<SceneDef>{
        {"loading", [](World& wd, SceneLoader&) { wd.create("loading screen"); }},
        {"big", [slices](World& wd, SceneLoader& l) {
           l.stage_until([slices](World&) { return ++*slices == 4; }, [slices] { return *slices / 4.0f; });
           l.stage([](World& x) { x.create("after the slices"); });
           wd.create("big root");
         }}};
  };
  // Frames a background load takes, and the bar after each.
  auto load = [&](double slice, int& slices, std::vector<float>& seen) {
    World w;
    w.set_load_slice_seconds(slice);
    w.set_scenes(scenes(&slices));
    w.load_scene_now(0);
    auto progress = w.load_scene_async(1);
    while (!progress->done && seen.size() < 20) {
      w.frame();
      seen.push_back(progress->progress);
      if (!progress->done) {
        EXPECT_EQ(w.find("after the slices"), nullptr) << "the next stage waits for the slices";
      }
    }
    EXPECT_NE(w.find("after the slices"), nullptr);
  };
  int slices = 0;
  std::vector<float> seen;
  load(0.01, slices, seen);
  EXPECT_EQ(slices, 4);
  EXPECT_EQ(seen.size(), 7u);  // the build, four slices, the stage after them, the switch
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);

  // Without a slice (the desktop) such a stage ends in the frame it starts.
  int unsliced = 0;
  std::vector<float> desk;
  load(0.0, unsliced, desk);
  EXPECT_EQ(unsliced, 4);
  EXPECT_EQ(desk.size(), 4u);  // the build, the stage with all its slices, the stage after it, the switch

  // A load at once runs the slices to the end whatever the slice.
  int at_once = 0;
  World now;
  now.set_load_slice_seconds(0.01);
  now.set_scenes(scenes(&at_once));
  now.load_scene_now(1);
  EXPECT_EQ(at_once, 4);
  EXPECT_EQ(now.active_scene(), 1);
  EXPECT_NE(now.find("after the slices"), nullptr);
}

// The created hook waits until the build function returns. Were it run inside add, other would
// still be null and saw_other would stay false.
TEST(Scenes, ObjectsBuiltWithTheSceneAreCreatedAfterTheBuild) {
  struct Wired : Component {
    ObjectRef other;
    bool saw_other = false;
    void on_created() override { saw_other = static_cast<bool>(other); }
  };
  World w;
  w.set_scenes({{"s", [](World& wd, SceneLoader&) {
                   auto* c = wd.create("a")->add<Wired>();
                   c->other = wd.create("b");  // wired after add: still seen at creation
                 }}});
  w.load_scene_now(0);
  auto* c = w.find("a")->get<Wired>();
  EXPECT_TRUE(c->saw_other);
}

}  // namespace
