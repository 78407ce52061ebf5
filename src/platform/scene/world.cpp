/*
 * Owns the objects, components, routines and scene loads of the one running world and drives them
 * frame by frame. Handles name a slot by index and generation, so a destroyed target resolves to
 * null instead of to whatever reuses its slot. frame() runs input, start hooks, physics steps,
 * frame hooks, routines, late hooks and rendering, then settles destruction and scene loads in
 * end_of_frame(). Destroy requests and load_scene() only queue work, which lets hooks call them
 * while lists are being walked. Templates and scenes are built under an inactive parent, which
 * holds back their hooks until they are moved out.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace eng {

World* World::current_ = nullptr;

namespace {
// Generations are unique across every world of the process, so a handle kept
// from an earlier world never matches a slot of a later one.
std::uint32_t g_next_gen = 1;
// Zero is skipped when the counter wraps: after 4294967295 the next value is 1.
std::uint32_t next_gen() {
  std::uint32_t g = g_next_gen++;
  if (g_next_gen == 0) g_next_gen = 1;
  return g;
}
}  // namespace

namespace detail {
// Handles hold only numbers and go through the current world, so one that outlives its world reads
// as null.
GameObject* resolve_object(std::uint32_t index, std::uint32_t gen) {
  World* w = World::current();
  return w ? w->resolve_object({index, gen}) : nullptr;
}
Component* resolve_component(std::uint32_t index, std::uint32_t gen) {
  World* w = World::current();
  return w ? w->resolve_component({index, gen}) : nullptr;
}
void null_handle_access() {
  std::fprintf(stderr, "fatal: access through a null or destroyed handle\n");
  std::abort();
}
}  // namespace detail

World::World(WorldOptions options) : options_(std::move(options)), random_(options_.seed) {
  if (current_) {
    std::fprintf(stderr, "fatal: a second world was created while one exists\n");
    std::abort();
  }
  current_ = this;
  log_.set_console(options_.console_log);
  prefs_ = std::make_unique<PrefStore>(options_.prefs_path, &log_);
  analytics_.set_error_sink([this](const std::string& e) { log_.error(e); });
  trace_.set_error_sink([this](const std::string& e) { log_.error(e); });
  if (!analytics_.set_file(options_.analytics_path)) log_.error("Analytics: " + analytics_.error());
  analytics_.set_time_source([this] { return time_; });
  trace_.set_clock(&time_, &frame_count_);
  analytics_.add_sink([this](const std::string& e) { trace_.write("analytics", "\"event\":" + json_quote(e)); });
  trace_log_sink_ = log_.add_sink([this](const LogLine& l) {
    if (trace_.active())
      trace_.write("log", "\"level\":\"" + std::string(to_string(l.level)) + "\",\"text\":" + json_quote(l.text));
  });
  obj_slots_.emplace_back();   // index 0 is null
  comp_slots_.emplace_back();
  holding_ = new_object("[holding]", nullptr);
  holding_->active_self_ = false;
  holding_->active_in_hierarchy_ = false;
  holding_->survive_ = true;
}

World::~World() {
  // Routine frames go first, while the components they may refer to still exist. The second sweep
  // below catches routines started by destroy hooks.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  pending_load_.reset();
  // Destroy hooks may create objects; repeat until nothing is left.
  for (int pass = 0; pass < 8 && live_objects_ > 0; ++pass) {
    std::vector<GameObject*> all;
    for (auto& s : obj_slots_)
      if (s.ptr && !s.ptr->parent_) all.push_back(s.ptr);
    for (auto* r : all) destroy_now(r);
  }
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  log_.remove_sink(trace_log_sink_);
  current_ = nullptr;
}

// ---- slots ----

SlotId World::alloc_object_slot(GameObject* o) {
  std::uint32_t idx;
  if (!free_obj_.empty()) {
    idx = free_obj_.back();
    free_obj_.pop_back();
  } else {
    idx = static_cast<std::uint32_t>(obj_slots_.size());
    obj_slots_.emplace_back();
  }
  obj_slots_[idx].ptr = o;
  obj_slots_[idx].gen = next_gen();
  return {idx, obj_slots_[idx].gen};
}

SlotId World::alloc_component_slot(Component* c) {
  std::uint32_t idx;
  if (!free_comp_.empty()) {
    idx = free_comp_.back();
    free_comp_.pop_back();
  } else {
    idx = static_cast<std::uint32_t>(comp_slots_.size());
    comp_slots_.emplace_back();
  }
  comp_slots_[idx].ptr = c;
  comp_slots_[idx].gen = next_gen();
  return {idx, comp_slots_[idx].gen};
}

GameObject* World::resolve_object(SlotId id) const {
  if (id.index == 0 || id.index >= obj_slots_.size()) return nullptr;
  const auto& s = obj_slots_[id.index];
  return s.gen == id.gen ? s.ptr : nullptr;
}

Component* World::resolve_component(SlotId id) const {
  if (id.index == 0 || id.index >= comp_slots_.size()) return nullptr;
  const auto& s = comp_slots_[id.index];
  return s.gen == id.gen ? s.ptr : nullptr;
}

// ---- objects ----

GameObject* World::new_object(std::string name, GameObject* parent) {
  auto* o = new GameObject(this, std::move(name));
  o->id_ = alloc_object_slot(o);
  ++live_objects_;
  o->scene_index_ = building_scene_ >= 0 ? building_scene_ : active_scene_;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  o->touch_pose();
  o->update_active_in_hierarchy();
  if (o->active_in_hierarchy_) o->ever_active_ = true;
  return o;
}

GameObject* World::create(std::string name, GameObject* parent) {
  return new_object(std::move(name), parent ? parent : default_parent_);
}

GameObject* World::instantiate(const ObjectTemplate& tmpl, GameObject* parent) {
  // Built under holding_ so that the callback can add components and children without their hooks
  // running on a half-built object; set_parent() then moves the finished tree into place.
  GameObject* root = new_object(tmpl.name, holding_);
  if (tmpl.build) tmpl.build(*root);
  root->set_parent(parent ? parent : default_parent_, false);
  return root;
}

GameObject* World::instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
  GameObject* root = new_object(tmpl.name, holding_);
  if (tmpl.build) tmpl.build(*root);
  root->local_pos_ = position;
  root->local_rot_ = glm::normalize(rotation);
  root->touch_pose();
  root->set_parent(parent ? parent : default_parent_, true);
  return root;
}

void World::set_quality_level(int level) {
  quality_level_ = std::clamp(level, 0, 3);
  log_.info("Quality level " + std::to_string(quality_level_) + " applied");
}

void World::destroy(GameObject* obj, float delay) {
  // Nothing is freed here; the object is queued for end_of_frame(). With a delay it is not marked
  // yet and can still be found: a delay of 0.5 given at time 2.0 falls due at the end of the first
  // frame whose time reaches 2.5. The destroying_ flag prevents a second queue entry.
  if (!obj || obj == holding_) return;
  if (delay > 0.0f) {
    delayed_destroy_.push_back({obj->ref(), time_ + static_cast<double>(delay)});
    return;
  }
  if (obj->destroying_) return;
  obj->destroying_ = true;
  destroy_queue_.push_back(obj->ref());
}

void World::destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  destroy_components_.push_back(Ref<Component>(c));
}

void World::dont_destroy_on_load(GameObject* obj) {
  if (!obj) return;
  // switch_scene() looks only at roots, so the mark must go on the topmost object. The climb stops
  // below the staging and holding parents, so a call made during a build marks the new tree and
  // not its temporary parent.
  GameObject* root = obj;
  while (root->parent_ && root->parent_ != default_parent_ && root->parent_ != holding_) root = root->parent_;
  root->survive_ = true;
}

GameObject* World::find(std::string_view name) const {
  for (auto& s : obj_slots_)
    if (s.ptr && s.ptr->active_in_hierarchy_ && !s.ptr->destroying_ && s.ptr->name_ == name) return s.ptr;
  return nullptr;
}

std::vector<GameObject*> World::find_all(std::string_view name) const {
  std::vector<GameObject*> out;
  for (auto& s : obj_slots_)
    if (s.ptr && s.ptr->active_in_hierarchy_ && !s.ptr->destroying_ && s.ptr->name_ == name) out.push_back(s.ptr);
  return out;
}

GameObject* World::find_with_tag(std::string_view tag) const {
  for (auto& s : obj_slots_)
    if (s.ptr && s.ptr->active_in_hierarchy_ && !s.ptr->destroying_ && s.ptr->tag_ == tag) return s.ptr;
  return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& s : obj_slots_)
    if (s.ptr && s.ptr->active_in_hierarchy_ && !s.ptr->destroying_ && s.ptr->tag_ == tag) out.push_back(s.ptr);
  return out;
}

Component* World::find_component_by_type(std::string_view type_name, bool include_inactive) const {
  for (auto& s : comp_slots_) {
    if (!s.ptr || s.ptr->destroying_) continue;
    if (!include_inactive && !s.ptr->object_->active_in_hierarchy_) continue;
    if (s.ptr->type_name() == type_name) return s.ptr;
  }
  return nullptr;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& s : obj_slots_)
    if (s.ptr && !s.ptr->parent_ && s.ptr != holding_) out.push_back(s.ptr);
  return out;
}

// ---- lifecycle ----

void World::register_component(Component* c) {
  c->id_ = alloc_component_slot(c);
  refresh_component(c);
}

// Brings a component's state into line with its object's and calls the hooks for what changed.
// on_created() runs once, at the first activation, even if the component is disabled. The first
// showing goes through the start queue, so that on_first_run() precedes the per-frame hooks; later
// showings rejoin the running lists directly.
void World::refresh_component(Component* c) {
  GameObject* o = c->object_;
  if (o->active_in_hierarchy_ && !c->created_) {
    c->created_ = true;
    c->on_created();
  }
  bool should = o->active_in_hierarchy_ && c->enabled_ && c->created_;
  if (should && !c->live_) {
    c->live_ = true;
    c->on_shown();
    // on_shown() may have disabled the component or deactivated its object, so live_ is read
    // again.
    if (c->live_) {
      if (!c->started_) {
        if (!c->start_queued_) {
          c->start_queued_ = true;
          start_queue_.push_back(Ref<Component>(c));
        }
      } else {
        add_running(c);
      }
    }
  } else if (!should && c->live_) {
    c->live_ = false;
    remove_running(c);
    c->on_hidden();
  }
}

void World::refresh_subtree(GameObject* o) {
  bool was = o->active_in_hierarchy_;
  o->update_active_in_hierarchy();
  if (o->active_in_hierarchy_) o->ever_active_ = true;
  if (was && !o->active_in_hierarchy_)
    for (auto& c : o->components_) stop_routines_of(c.get());
  // Indexed, with the size read again each time, because hooks may add components. The child list
  // is copied for the same reason, and a child that a hook has moved elsewhere is skipped.
  for (std::size_t i = 0; i < o->components_.size(); ++i) refresh_component(o->components_[i].get());
  auto kids = o->children_;
  for (auto* k : kids)
    if (k->parent_ == o) refresh_subtree(k);
}

void World::add_running(Component* c) {
  // List 0 is for physics steps, 1 for frames, 2 for late frames. A run_index_ below 0 means not
  // listed, which prevents double entries; bit l of idle_hooks_ keeps the component out of list l.
  for (int l = 0; l < 3; ++l) {
    if (c->run_index_[l] >= 0 || (c->idle_hooks_ & (1 << l))) continue;
    c->run_index_[l] = static_cast<std::int32_t>(running_[l].size());
    running_[l].push_back(c);
  }
}

void World::remove_running(Component* c) {
  for (int l = 0; l < 3; ++l) drop_idle(c, l);
}

void World::drop_idle(Component* c, int list) {
  // The entry is nulled rather than erased, so loops under way in frame() keep their positions and
  // other components keep their run_index_. end_of_frame() closes the gaps.
  if (c->run_index_[list] < 0) return;
  running_[list][static_cast<std::size_t>(c->run_index_[list])] = nullptr;
  c->run_index_[list] = -1;
  running_dirty_ = true;
}

void World::run_start_queue() {
  // The size is read on every turn, so components queued by on_first_run() start in this same
  // pass. One hidden before its turn is dropped with start_queued_ cleared, so showing it again
  // queues it again.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i].get();
    if (!c) continue;
    c->start_queued_ = false;
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    c->on_first_run();
    if (c->live_) add_running(c);
  }
  start_queue_.clear();
}

// ---- frame ----

void World::add_system(System* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}

void World::remove_system(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// A system may add or remove systems from its hook; each phase walks the list
// as it stood when the phase began. The copy reuses its storage.
const std::vector<System*>& World::systems_snapshot() {
  systems_scratch_.assign(systems_.begin(), systems_.end());
  return systems_scratch_;
}

void World::frame(float dt) {
  in_frame_ = true;
  ++frame_count_;
  delta_time_ = dt;
  time_ += static_cast<double>(dt);
  for (auto* s : systems_snapshot()) s->input(*this);
  run_start_queue();

  physics_accum_ += static_cast<double>(dt);
  // Whole steps are taken out of the saved time and the rest carries over: with a step of 0.02 and
  // a dt of 0.05, two steps run and 0.01 stays. The small margin keeps rounding from putting off a
  // step that is due.
  while (physics_accum_ >= static_cast<double>(kFixedDelta) - 1e-9) {
    physics_accum_ -= static_cast<double>(kFixedDelta);
    ++physics_steps_;
    in_physics_ = true;
    for (auto* s : systems_snapshot()) s->physics_step(*this, kFixedDelta);
    // The count is fixed first, so components added during the walk wait for the next one.
    for (std::size_t i = 0, n = running_[0].size(); i < n; ++i)
      if (Component* c = running_[0][i]) {
        c->on_physics_step();
        if (c->idle_hooks_ & Component::kIdlePhysicsStep) drop_idle(c, 0);
      }
    in_physics_ = false;
    for (auto* s : systems_snapshot()) s->physics_events(*this);
    run_start_queue();
  }

  for (std::size_t i = 0, n = running_[1].size(); i < n; ++i)
    if (Component* c = running_[1][i]) {
      c->on_frame();
      if (c->idle_hooks_ & Component::kIdleFrame) drop_idle(c, 1);
    }
  resume_routines();
  for (std::size_t i = 0, n = running_[2].size(); i < n; ++i)
    if (Component* c = running_[2][i]) {
      c->on_late_frame();
      if (c->idle_hooks_ & Component::kIdleLateFrame) drop_idle(c, 2);
    }
  for (auto* s : systems_snapshot()) s->late(*this);
  for (auto* s : systems_snapshot()) s->render(*this);
  end_of_frame();
  for (auto* s : systems_snapshot()) s->end_frame(*this);
  in_frame_ = false;
}

void World::end_of_frame() {
  if (!delayed_destroy_.empty()) {
    auto pending = std::move(delayed_destroy_);
    delayed_destroy_.clear();
    for (auto& p : pending) {
      GameObject* o = p.object.get();
      if (!o) continue;
      if (time_ + 1e-6 >= p.at) {
        destroy(o);
      } else {
        delayed_destroy_.push_back(p);
      }
    }
  }
  // Destroy hooks may ask for more destruction; run until settled.
  for (int pass = 0; pass < 64 && (!destroy_queue_.empty() || !destroy_components_.empty()); ++pass) {
    // Components go before objects, and each batch is moved out so that hooks append to an empty
    // queue. References that have died meanwhile resolve to null and are skipped. Whatever is left
    // after 64 passes waits for the next frame.
    auto comps = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) destroy_component_now(c);
    auto objs = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroy_now(o);
  }
  // Loads run before the compaction below, which then also clears the entries of components
  // destroyed by a scene switch. A plain load runs to its end here, while an async one advances by
  // at most one stage.
  if (pending_load_) run_pending_load(!pending_load_->async);
  if (running_dirty_) {
    // Closes the gaps, keeps the order and rewrites the indices: [A, null, B] becomes [A, B], and
    // B's index goes from 2 to 1.
    for (int l = 0; l < 3; ++l) {
      auto& list = running_[l];
      std::size_t j = 0;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->run_index_[l] = static_cast<std::int32_t>(j);
        list[j++] = list[i];
      }
      list.resize(j);
    }
    running_dirty_ = false;
  }
}

// Runs on_hidden() and then on_destroyed() while the slot is still valid, so handles to the
// component resolve inside its own hooks. Routines are stopped a second time because those hooks
// may start new ones.
void World::destroy_component_now(Component* c) {
  stop_routines_of(c);
  if (c->live_) {
    c->live_ = false;
    remove_running(c);
    c->on_hidden();
  }
  if (c->created_) c->on_destroyed();
  stop_routines_of(c);
  comp_slots_[c->id_.index] = {};
  comp_slots_[c->id_.index].gen = next_gen();
  free_comp_.push_back(c->id_.index);
  GameObject* o = c->object_;
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != o->components_.end()) o->components_.erase(it);
}

namespace {
void collect_subtree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (auto* k : o->children()) collect_subtree(k, out);
}
}  // namespace

// Takes down a whole subtree in stages: mark it inactive, hide its live components, run
// on_destroyed(), and only then free memory, so hooks can still reach the other objects of the
// subtree. The final walk is backwards because the list has parents before children.
void World::destroy_now(GameObject* o) {
  std::vector<GameObject*> all;
  std::size_t processed = 0;
  // Hooks may add children to a dying object; take them along.
  for (int pass = 0; pass < 8; ++pass) {
    // If a hook adds a child to a tree of 3, the next pass counts 4 and handles the newcomer; the
    // pass after that counts 4 again and stops. The live_ and destroying_ flags keep components
    // from getting these hooks twice.
    all.clear();
    collect_subtree(o, all);
    if (processed == all.size()) break;
    for (auto* x : all) {
      x->destroying_ = true;
      x->active_in_hierarchy_ = false;
      for (auto& c : x->components_) stop_routines_of(c.get());
    }
    for (auto* x : all)
      for (std::size_t i = 0; i < x->components_.size(); ++i) {
        Component* c = x->components_[i].get();
        if (c->live_) {
          c->live_ = false;
          remove_running(c);
          c->on_hidden();
        }
      }
    for (auto* x : all)
      for (std::size_t i = 0; i < x->components_.size(); ++i) {
        Component* c = x->components_[i].get();
        if (c->created_ && !c->destroying_) {
          c->destroying_ = true;
          c->on_destroyed();
        }
        c->destroying_ = true;
      }
    processed = all.size();
  }
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->parent_ = nullptr;
    o->touch_pose();
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* x = *it;
    for (auto& c : x->components_) {
      stop_routines_of(c.get());
      comp_slots_[c->id_.index] = {};
      comp_slots_[c->id_.index].gen = next_gen();
      free_comp_.push_back(c->id_.index);
    }
    obj_slots_[x->id_.index] = {};
    obj_slots_[x->id_.index].gen = next_gen();
    free_obj_.push_back(x->id_.index);
    --live_objects_;
    delete x;
  }
}

// ---- scenes ----

const std::string& World::active_scene_name() const {
  static const std::string none;
  if (active_scene_ < 0 || active_scene_ >= scene_count()) return none;
  return scenes_[static_cast<std::size_t>(active_scene_)].name;
}

void World::load_scene(int index) {
  if (index < 0 || index >= scene_count()) {
    log_.error("Scene " + std::to_string(index) + " is not in the build (" + std::to_string(scene_count()) +
               " scenes)");
    return;
  }
  if (pending_load_ && pending_load_->started) return;  // a load is already under way
  pending_load_ = std::make_unique<PendingLoad>();
  pending_load_->index = index;
  pending_load_->progress = std::make_shared<SceneLoadProgress>();
  pending_load_->progress->scene = index;
}

std::shared_ptr<const SceneLoadProgress> World::load_scene_async(int index) {
  if (index < 0 || index >= scene_count()) {
    log_.error("Scene " + std::to_string(index) + " is not in the build (" + std::to_string(scene_count()) +
               " scenes)");
    auto p = std::make_shared<SceneLoadProgress>();
    p->scene = index;
    return p;
  }
  if (pending_load_ && pending_load_->started) return pending_load_->progress;
  load_scene(index);
  pending_load_->async = true;
  return pending_load_->progress;
}

void World::load_scene_now(int index) {
  load_scene(index);
  // Inside a frame the request stays pending until end_of_frame(), because the frame's loops are
  // still walking their lists.
  if (!in_frame_ && pending_load_) run_pending_load(true);
}

void World::run_pending_load(bool all_stages) {
  PendingLoad& L = *pending_load_;
  // Points create() at the staging object and the new scene's index for one call, then restores
  // both, so objects made between build steps do not end up in the new scene.
  auto build_step = [&](auto&& fn) {
    GameObject* saved_parent = default_parent_;
    int saved_scene = building_scene_;
    default_parent_ = L.staging;
    building_scene_ = L.index;
    fn();
    default_parent_ = saved_parent;
    building_scene_ = saved_scene;
  };
  auto report = [&] {
    // The build counts as one part beside the stages, and the last tenth is left for
    // switch_scene(). With 3 stages, the first done and the second half way, this gives 0.9 * (1 +
    // 1 + 0.5) / 4 = 0.5625.
    float total = 1.0f + static_cast<float>(L.loader.stages_.size());
    float part = 0.0f;  // of the stage under way
    if (L.next_stage < L.loader.stages_.size())
      if (const auto& p = L.loader.stages_[L.next_stage].progress) part = std::clamp(p(), 0.0f, 1.0f);
    L.progress->progress = 0.9f * (1.0f + static_cast<float>(L.next_stage) + part) / total;
  };
  if (!L.started) {
    L.started = true;
    L.staging = new_object("[loading]", nullptr);
    L.staging->active_self_ = false;
    L.staging->active_in_hierarchy_ = false;
    L.staging->survive_ = true;
    const SceneDef& def = scenes_[static_cast<std::size_t>(L.index)];
    build_step([&] {
      if (def.build) def.build(*this, L.loader);
    });
    report();
    if (!all_stages) return;
  }
  while (L.next_stage < L.loader.stages_.size()) {
    // An async load returns after each stage, even the last: with two stages that each finish in
    // one call, the build, the stages and the switch take four frames. A load_slice_ above 0 lets
    // an unfinished stage go on in the next frame; otherwise it is called until done.
    bool done = false;
    do build_step([&] { done = L.loader.stages_[L.next_stage].run(*this); });
    while (!done && (all_stages || load_slice_ <= 0));
    if (done) ++L.next_stage;
    report();
    if (!all_stages) return;
  }
  // switch_scene() takes over the pending load and frees it on return, so L must not be used after
  // this call.
  switch_scene(L);
  release_free_memory();  // the old scene and the build's scratch arrays are gone
}

void World::switch_scene(PendingLoad& load) {
  // Emptying pending_load_ first lets destroy hooks and scene listeners request another load
  // without touching this one, which the local pointer keeps alive to the end.
  std::unique_ptr<PendingLoad> owned = std::move(pending_load_);
  for (auto* r : roots())
    if (!r->survive_ && r != load.staging) destroy_now(r);
  active_scene_ = load.index;
  auto kids = load.staging->children_;
  for (auto* k : kids) {
    k->scene_index_ = load.index;
    k->set_parent(nullptr, false);
  }
  destroy_now(load.staging);
  load.progress->progress = 1.0f;
  load.progress->done = true;
  log_.info("Scene loaded: " + std::to_string(load.index) + " " + active_scene_name());
  trace_.write("scene", "\"index\":" + std::to_string(load.index) + ",\"name\":" + json_quote(active_scene_name()));
  for (auto& fn : std::vector<std::function<void(int)>>(scene_listeners_)) fn(load.index);
}

// ---- routines ----

RoutineId World::start_routine(Component* owner, Routine r) {
  // From here on this function owns the coroutine frame: it is either destroyed or kept in
  // routines_. A return of 0 means that nothing was started.
  Routine::Handle h = r.release();
  if (!h) return 0;
  if (!owner || !owner->object_->active_in_hierarchy_ || owner->object_->destroying_) {
    h.destroy();
    log_.warning("Routine not started: its object is inactive");
    return 0;
  }
  h.promise().world = this;
  RoutineId id = next_routine_++;
  routines_.push_back({id, owner, h, true, false});
  h.resume();
  // The first step may have started other routines and made routines_ reallocate, so the entry is
  // looked up again by id, from the back where the newest are.
  for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) {
    if (it->id != id) continue;
    it->running = false;
    if (h.done() || it->stopped) {
      h.destroy();
      it->handle = {};
      it->stopped = true;
    }
    break;
  }
  return id;
}

void World::stop_routine(RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id || e.stopped) continue;
    // A routine in the middle of a step cannot have its frame destroyed under it, so it is only
    // flagged; the code that resumed it destroys the frame when the step returns.
    e.stopped = true;
    if (!e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

void World::stop_routines_of(const Component* owner) {
  for (auto& e : routines_) {
    if (e.owner != owner || e.stopped) continue;
    e.stopped = true;
    if (!e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

std::size_t World::routine_count() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e.stopped; }));
}

void World::resume_routines() {
  // The count is fixed, so routines started during this pass are not resumed in it. Entries are
  // reached by index because the vector may grow and move them.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (routines_[i].stopped || !routines_[i].handle) continue;
    Routine::Handle h = routines_[i].handle;
    auto& p = h.promise();
    // A wake_frame of 0 marks a timed wait. next_frame() called in frame 10 stores 11 and is due
    // in frame 11; a wait of 0.5 begun at time 2.0 stores 2.5, and the margin absorbs rounding in
    // the clock.
    bool due = p.wake_frame ? frame_count_ >= p.wake_frame : time_ + 1e-6 >= p.wake_time;
    if (!due) continue;
    routines_[i].running = true;
    h.resume();
    routines_[i].running = false;
    if (h.done() || routines_[i].stopped) {
      h.destroy();
      routines_[i].handle = {};
      routines_[i].stopped = true;
    }
  }
  // Stopped entries are erased only here, after the loop, so that the indices used above stay put.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e.stopped && !e.running; }),
                  routines_.end());
}

}  // namespace eng
