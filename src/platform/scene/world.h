#pragma once
// The world: every scene object and component, the engine clock, the frame
// loop, scene loading and the shared services (log, random, device facts,
// preference store, analytics).
//
// Frame order (frame(dt)):
//   1. input                    (systems)
//   2. fixed physics steps      each: physics (systems), every-physics-step
//                               hooks, trigger and collision events (systems)
//   3. every-frame hooks
//   4. routines resumed
//   5. late hooks, then late systems (cameras, mini-map)
//   6. render                   (systems)
//   7. end of frame: due delayed destroys, requested destroys, scene loads
// Physics runs at a fixed 50 steps per second of game time; a frame runs as
// many steps as its time covers. Nothing scales time.
//
// At most one world exists at a time; handles resolve against it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/random.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/analytics.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/routine.h"
#include "platform/scene/signal.h"
#include "platform/scene/trace.h"

namespace eng {

class World;

// Engine modules (physics, rendering, input, audio) plug into the frame here.
class System {
 public:
  virtual ~System() = default;
  virtual void input(World&) {}
  virtual void physics_step(World&, float) {}
  virtual void physics_events(World&) {}
  virtual void late(World&) {}
  virtual void render(World&) {}
  virtual void end_frame(World&) {}
};

// An engine module's world-wide service (ads, notifications): at most one of
// each type per world, made on first use and destroyed before everything
// else the world owns. T is constructed from the world.
class Service {
 public:
  virtual ~Service() = default;
};

// Builds an object tree under `root` (already created, inactive while building).
struct ObjectTemplate {
  std::string name;
  std::function<void(GameObject& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

// A scene builder may split its work into stages; a background load runs one
// stage per frame and reports progress as stages done over stages. A stage
// given with stage_until runs again each frame until it returns true (work
// that would hold up a frame for long, done a slice of load_slice_seconds() a
// frame); its `progress` (0..1, optional) moves the loading bar meanwhile. A
// load at once, or a world without a slice, runs such a stage to its end.
class SceneLoader {
 public:
  void stage(std::function<void(World&)> fn) {
    stages_.push_back({[fn = std::move(fn)](World& w) {
                         fn(w);
                         return true;
                       },
                       {}});
  }
  void stage_until(std::function<bool(World&)> fn, std::function<float()> progress = {}) {
    stages_.push_back({std::move(fn), std::move(progress)});
  }

 private:
  friend class World;
  struct Stage {
    std::function<bool(World&)> run;
    std::function<float()> progress;
  };
  std::vector<Stage> stages_;
};

struct SceneDef {
  std::string name;
  std::function<void(World&, SceneLoader&)> build;
};

struct SceneLoadProgress {
  int scene = -1;
  float progress = 0.0f;  // 0..1; 1 once the scene was switched in
  bool done = false;
};

struct WorldOptions {
  std::string prefs_path;      // empty: in memory
  std::string analytics_path;  // empty: memory only
  std::uint64_t seed = 1;
  bool console_log = false;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current() { return current_; }

  // Services.
  Log& log() { return log_; }
  Random& random() { return random_; }
  Device& device() { return device_; }
  PrefStore& prefs() { return *prefs_; }
  Analytics& analytics() { return analytics_; }
  Trace& trace() { return trace_; }
  template <class T>
  T& service() {
    for (auto& s : services_)
      if (auto* p = dynamic_cast<T*>(s.get())) return *p;
    services_.push_back(std::make_unique<T>(*this));
    return static_cast<T&>(*services_.back());
  }
  // The service if it was made, else null (never makes one).
  template <class T>
  T* find_service() const {
    for (auto& s : services_)
      if (auto* p = dynamic_cast<T*>(s.get())) return p;
    return nullptr;
  }
  // Graphics quality level applied to the renderer (0..3). Setting it
  // clamps to that range and logs "Quality level N applied".
  int quality_level() const { return quality_level_; }
  void set_quality_level(int level);
  // How long a background load's stage may hold up a frame, in seconds; 0
  // (the default) is no limit: a stage runs to its end in the frame it
  // starts. The browser backend sets one: there a long frame freezes the page.
  double load_slice_seconds() const { return load_slice_; }
  void set_load_slice_seconds(double s) { load_slice_ = s > 0 ? s : 0; }

  // Objects. `create` makes an active object (under the loading scene while a
  // scene is being built).
  GameObject* create(std::string name, GameObject* parent = nullptr);
  // Builds the template under `parent` and then activates it: created hooks
  // run after the whole tree is built.
  GameObject* instantiate(const ObjectTemplate& tmpl, GameObject* parent = nullptr);
  GameObject* instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, GameObject* parent = nullptr);

  // Destroy at the end of this frame, or `delay` seconds of game time later.
  void destroy(GameObject* obj, float delay = 0.0f);
  void destroy(Component* c);
  void dont_destroy_on_load(GameObject* obj);

  // Lookups over objects active in the hierarchy.
  GameObject* find(std::string_view name) const;
  std::vector<GameObject*> find_all(std::string_view name) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_component() const {
    for (auto& s : comp_slots_)
      if (s.ptr && s.ptr->object_->active_in_hierarchy())
        if (auto* p = dynamic_cast<T*>(s.ptr); p && !s.ptr->destroying_) return p;
    return nullptr;
  }
  Component* find_component_by_type(std::string_view type_name, bool include_inactive = false) const;
  std::vector<GameObject*> roots() const;
  std::size_t object_count() const { return live_objects_; }

  // Frames.
  void frame(float dt = 1.0f / 60.0f);
  void add_system(System* s);
  void remove_system(System* s);
  double time() const { return time_; }
  float delta_time() const { return delta_time_; }
  float fixed_delta_time() const { return kFixedDelta; }
  std::uint64_t frame_count() const { return frame_count_; }
  // Fixed physics steps run so far: what a per-step cache is keyed on (a frame may run several).
  std::uint64_t physics_steps() const { return physics_steps_; }
  bool in_physics_step() const { return in_physics_; }
  static constexpr float kFixedDelta = 0.02f;

  // Scenes, by build index.
  void set_scenes(std::vector<SceneDef> scenes) { scenes_ = std::move(scenes); }
  int scene_count() const { return static_cast<int>(scenes_.size()); }
  int active_scene() const { return active_scene_; }
  const std::string& active_scene_name() const;
  // Loads at the end of this frame. Out-of-range indices log an error.
  void load_scene(int index);
  // Loads in the background, one stage per frame, switching when done.
  std::shared_ptr<const SceneLoadProgress> load_scene_async(int index);
  // Loads now: for start-up and tests (not from inside a frame).
  void load_scene_now(int index);
  // Called after every scene switch with the new index.
  void on_scene_loaded(std::function<void(int)> fn) { scene_listeners_.push_back(std::move(fn)); }

  // Routines (owned by components).
  RoutineId start_routine(Component* owner, Routine r);
  void stop_routine(RoutineId id);
  void stop_routines_of(const Component* owner);
  std::size_t routine_count() const;

  // Slot resolution for handles.
  GameObject* resolve_object(SlotId id) const;
  Component* resolve_component(SlotId id) const;

 private:
  friend class GameObject;
  friend class Component;

  // Object slots own their object; component slots point into their object.
  template <class T>
  struct Slot {
    T* ptr = nullptr;
    std::uint32_t gen = 0;
  };
  struct RoutineEntry {
    RoutineId id;
    Component* owner;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
  };
  struct PendingDestroy {
    ObjectRef object;
    double at;
  };
  struct PendingLoad {
    int index = -1;
    bool async = false;
    bool started = false;
    SceneLoader loader;
    std::size_t next_stage = 0;
    GameObject* staging = nullptr;
    std::shared_ptr<SceneLoadProgress> progress;
  };

  SlotId alloc_object_slot(GameObject* o);
  SlotId alloc_component_slot(Component* c);
  void register_component(Component* c);
  void refresh_subtree(GameObject* o);
  void refresh_component(Component* c);
  void add_running(Component* c);
  void remove_running(Component* c);
  void drop_idle(Component* c, int list);
  void run_start_queue();
  void resume_routines();
  void destroy_now(GameObject* o);
  void destroy_component_now(Component* c);
  void end_of_frame();
  const std::vector<System*>& systems_snapshot();
  void run_pending_load(bool all_stages);
  void switch_scene(PendingLoad& load);
  GameObject* new_object(std::string name, GameObject* parent);

  static World* current_;
  WorldOptions options_;
  Log log_;
  Random random_;
  Device device_;
  std::unique_ptr<PrefStore> prefs_;
  Analytics analytics_;
  Trace trace_;
  int trace_log_sink_ = 0;
  int quality_level_ = 0;
  double load_slice_ = 0;

  std::vector<Slot<GameObject>> obj_slots_;
  std::vector<std::uint32_t> free_obj_;
  std::vector<Slot<Component>> comp_slots_;
  std::vector<std::uint32_t> free_comp_;
  std::size_t live_objects_ = 0;

  // Shown and started components in start order, one list per per-frame hook (physics step,
  // frame, late frame); a component leaves a list once its hook is found empty.
  std::vector<Component*> running_[3];
  bool running_dirty_ = false;
  std::vector<ObjectRef> start_queue_objects_;
  std::vector<Ref<Component>> start_queue_;
  std::vector<System*> systems_;
  std::vector<System*> systems_scratch_;

  std::vector<RoutineEntry> routines_;
  RoutineId next_routine_ = 1;

  std::vector<ObjectRef> destroy_queue_;
  std::vector<Ref<Component>> destroy_components_;
  std::vector<PendingDestroy> delayed_destroy_;

  std::vector<SceneDef> scenes_;
  int active_scene_ = -1;
  std::unique_ptr<PendingLoad> pending_load_;
  std::vector<std::function<void(int)>> scene_listeners_;
  GameObject* default_parent_ = nullptr;  // the staging root while building
  GameObject* holding_ = nullptr;         // inactive holder for templates being built
  int building_scene_ = -1;

  std::uint64_t pose_counter_ = 0;  // GameObject::pose_stamp's clock
  double time_ = 0.0;
  float delta_time_ = 0.0f;
  double physics_accum_ = 0.0;
  std::uint64_t frame_count_ = 0;
  std::uint64_t physics_steps_ = 0;
  bool in_physics_ = false;
  bool in_frame_ = false;
  std::vector<std::unique_ptr<Service>> services_;  // last: destroyed first
};

// Shorthand used by components.
inline World& Component::world() const { return object_->world(); }

}  // namespace eng
