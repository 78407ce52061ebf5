// The engine's lifecycle, checked with a probe that records every hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/world.h"

using namespace eng;

namespace {

// Records the hooks that Probe components receive as "id:hook" lines and compares them with exact
// lists, so a missing, extra or misplaced call fails the test. Probes write through this global,
// which the Lifecycle fixture points at its own log for the length of one test. Calling take()
// empties that log, so each comparison covers what happened since the one before. Tests drive the
// world frame by frame, and some change it from inside a frame hook.
std::vector<std::string>* g_log = nullptr;
bool g_physics = false;  // physics steps fall on 5 of 6 frames; most tests leave them out

class Probe : public Component {
  ENG_COMPONENT(Probe)
 public:
  std::string id;
  // Lets a test act in the middle of a frame, for example to destroy or create objects while the
  // frame hooks are running.
  std::function<void(Probe&)> on_frame_fn;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void rec(const char* hook) {
    // With no log set the hook is dropped, so a probe can outlive the test body.
    if (g_log) g_log->push_back(id + ":" + hook);
  }
  void on_created() override { rec("created"); }
  void on_shown() override { rec("shown"); }
  void on_first_run() override { rec("first"); }
  void on_frame() override {
    rec("frame");
    if (on_frame_fn) on_frame_fn(*this);
  }
  void on_physics_step() override {
    if (g_physics) rec("physics");
  }
  void on_late_frame() override { rec("late"); }
  void on_hidden() override { rec("hidden"); }
  void on_destroyed() override { rec("destroyed"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    g_physics = false;
  }
  // The fixture's world is destroyed after this, and any hooks that run then must find no log to
  // write to.
  void TearDown() override { g_log = nullptr; }
  // Hands over the lines so far and leaves the log empty for the next check.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
  World world;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInOrderAcrossFrames) {
  g_physics = true;
  GameObject* o = world.create("a");
  o->add<Probe>("a");
  EXPECT_EQ(take(), (Lines{"a:created", "a:shown"}));
  world.frame(1.0f / 60.0f);  // 16.7 ms: no physics step yet
  EXPECT_EQ(take(), (Lines{"a:first", "a:frame", "a:late"}));
  world.frame(1.0f / 60.0f);  // 33.3 ms: one step
  EXPECT_EQ(take(), (Lines{"a:physics", "a:frame", "a:late"}));
  // The object still goes through this whole frame before it is hidden and destroyed. At 50 ms in
  // total the second physics step, due at 40 ms, has also come.
  world.destroy(o);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(take(), (Lines{"a:physics", "a:frame", "a:late", "a:hidden", "a:destroyed"}));
}

TEST_F(Lifecycle, PhysicsRunsFiftyStepsPerGameSecond) {
  struct Counter : Component {
    int steps = 0;
    void on_physics_step() override { ++steps; }
  };
  auto* c = world.create("c")->add<Counter>();
  for (int i = 0; i < 60; ++i) world.frame(1.0f / 60.0f);
  // Sixty frames add up to one second, which holds 50 steps of 20 ms. The count is exact, so
  // rounding in the frame times must not lose or add a step.
  EXPECT_EQ(c->steps, 50);
}

TEST_F(Lifecycle, ObjectCreatedInactiveWaitsUntilActivated) {
  GameObject* o = world.create("a");
  // Being inactive before add holds back even the created hook. Activation then runs created and
  // shown at once, while the first run waits for the next frame.
  o->set_active(false);
  auto* p = o->add<Probe>("a");
  world.frame();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(p->is_created());
  o->set_active(true);
  EXPECT_EQ(take(), (Lines{"a:created", "a:shown"}));
  world.frame();
  EXPECT_EQ(take(), (Lines{"a:first", "a:frame", "a:late"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotShown) {
  GameObject* o = world.create("a");
  o->set_active(false);
  auto* p = o->add<Probe>("a");
  // Switched off while the object is inactive, so that activation meets a component that is
  // already disabled: it gets created but not shown.
  p->set_enabled(false);
  o->set_active(true);
  EXPECT_EQ(take(), (Lines{"a:created"}));
  world.frame();
  EXPECT_TRUE(take().empty());
  p->set_enabled(true);
  world.frame();
  EXPECT_EQ(take(), (Lines{"a:shown", "a:first", "a:frame", "a:late"}));
  p->set_enabled(false);
  // Toggling brings hidden and shown straight away, without waiting for a frame.
  p->set_enabled(true);
  EXPECT_EQ(take(), (Lines{"a:hidden", "a:shown"}));  // first run stays once
  world.frame();
  EXPECT_EQ(take(), (Lines{"a:frame", "a:late"}));
}

TEST_F(Lifecycle, DeactivatingParentHidesWholeSubtree) {
  GameObject* parent = world.create("parent");
  GameObject* child = world.create("child", parent);
  GameObject* grandchild = world.create("grandchild", child);
  parent->add<Probe>("p");
  child->add<Probe>("c");
  grandchild->add<Probe>("g");
  world.frame();
  take();
  parent->set_active(false);
  // Hooks go from the parent down. The child keeps its own active flag and is inactive only
  // through its parent, which is what the two checks below tell apart.
  EXPECT_EQ(take(), (Lines{"p:hidden", "c:hidden", "g:hidden"}));
  EXPECT_TRUE(child->active_self());
  EXPECT_FALSE(child->active_in_hierarchy());
  world.frame();
  EXPECT_TRUE(take().empty());
  // Changing the child under a hidden parent runs no hook, but it is remembered: activating the
  // parent then shows p alone. The grandchild stays hidden with the child until that one is active
  // too.
  child->set_active(false);
  parent->set_active(true);
  EXPECT_EQ(take(), (Lines{"p:shown"}));
  child->set_active(true);
  EXPECT_EQ(take(), (Lines{"c:shown", "g:shown"}));
}

TEST_F(Lifecycle, DestroyDuringFrameTakesEffectAtEndOfFrame) {
  GameObject* a = world.create("a");
  GameObject* b = world.create("b");
  auto* pa = a->add<Probe>("a");
  b->add<Probe>("b");
  world.frame();
  take();
  // A handle, not a pointer, so the test can ask about b after it has been deleted.
  ObjectRef bref = b;
  pa->on_frame_fn = [&](Probe&) { world.destroy(bref.get()); };
  world.frame();
  // b still runs this frame; it goes at the end.
  EXPECT_EQ(take(), (Lines{"a:frame", "b:frame", "a:late", "b:late", "b:hidden", "b:destroyed"}));
  EXPECT_FALSE(bref);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameSeconds) {
  GameObject* a = world.create("a");
  ObjectRef ref = a;
  world.destroy(a, 0.5f);
  // 29 frames are 0.483 s, just short of the delay.
  for (int i = 0; i < 29; ++i) world.frame();
  EXPECT_TRUE(ref);
  world.frame();  // 30 frames = 0.5 s
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentCreatedDuringFrameRunsFirstRunNextFrame) {
  GameObject* a = world.create("a");
  auto* pa = a->add<Probe>("a");
  world.frame();
  take();
  pa->on_frame_fn = [&](Probe& self) {
    self.on_frame_fn = nullptr;
    world.create("b")->add<Probe>("b");
  };
  world.frame();
  // b is created and shown inside a's frame hook, but it joins neither the rest of this frame nor
  // its late hooks.
  EXPECT_EQ(take(), (Lines{"a:frame", "b:created", "b:shown", "a:late"}));
  world.frame();
  // First runs come before the frame hooks of all objects, so b's first run precedes even a's
  // frame.
  EXPECT_EQ(take(), (Lines{"b:first", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(Lifecycle, TemplateRunsCreatedAfterWholeTreeIsBuilt) {
  ObjectTemplate t{"truck", [](GameObject& root) {
                     root.add<Probe>("root");
                     GameObject* wheel = root.world().create("wheel", &root);
                     wheel->add<Probe>("wheel");
                     // Written last in the build function, so its place at the head of the list
                     // shows that no hook ran during the build. Afterwards the hooks go object by
                     // object: root is created and shown before wheel is created.
                     if (g_log) g_log->push_back("built");
                   }};
  GameObject* a = world.instantiate(t, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  EXPECT_EQ(take(), (Lines{"built", "root:created", "root:shown", "wheel:created", "wheel:shown"}));
  EXPECT_EQ(a->name(), "truck");
  EXPECT_EQ(a->position(), Vec3(1, 2, 3));
  EXPECT_NE(a->find_child("wheel"), nullptr);
}

TEST_F(Lifecycle, FindByNameAndTagSeesOnlyActiveObjects) {
  GameObject* a = world.create("Truck");
  a->set_tag("Player");
  GameObject* b = world.create("Trailer");
  b->set_tag("Semi Trailer");
  // Deactivating hides the object from lookups by name and by tag, and activating it brings it
  // back.
  b->set_active(false);
  EXPECT_EQ(world.find("Truck"), a);
  EXPECT_EQ(world.find_with_tag("Player"), a);
  EXPECT_EQ(world.find("Trailer"), nullptr);
  EXPECT_EQ(world.find_with_tag("Semi Trailer"), nullptr);
  b->set_active(true);
  EXPECT_EQ(world.find_with_tag("Semi Trailer"), b);
  EXPECT_EQ(a->find("missing"), nullptr);
}

TEST_F(Lifecycle, TransformComposesThroughParents) {
  GameObject* p = world.create("p");
  p->set_position({10, 0, 0});
  p->set_euler({0, 90, 0});
  GameObject* c = world.create("c", p);
  c->set_local_position({0, 0, 5});
  Vec3 w = c->position();
  // The parent's turn of 90 degrees about y carries the child's local z onto x, so the 5 adds to
  // the parent's 10 and z comes out as 0.
  EXPECT_NEAR(w.x, 15.0f, 1e-4f);
  EXPECT_NEAR(w.z, 0.0f, 1e-4f);
  // The local values must be rewritten here: left as they were, the child would jump to (0, 0, 5).
  c->set_parent(nullptr);  // keeps its world place
  EXPECT_NEAR(c->position().x, 15.0f, 1e-4f);
  EXPECT_NEAR(c->euler().y, 90.0f, 1e-3f);
  // Three different angles are used so that a swap of axes in either direction would show.
  Vec3 e = to_euler_degrees(euler_degrees({10, 20, 30}));
  EXPECT_NEAR(e.x, 10.0f, 1e-3f);
  EXPECT_NEAR(e.y, 20.0f, 1e-3f);
  EXPECT_NEAR(e.z, 30.0f, 1e-3f);
}

}  // namespace
