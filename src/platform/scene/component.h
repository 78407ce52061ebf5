#pragma once
// Components: behaviour attached to a scene object.
//
// Hook order for one component:
//   created     once, when its object is first active in the hierarchy
//               (also when the component itself is disabled)
//   shown       each time it becomes enabled and active in the hierarchy
//   first run   once, before its first every-frame or physics-step hook
//   every physics step / every frame / late frame, while shown
//   hidden      each time it stops being enabled and active
//   destroyed   once, when destroyed, if it was created
// Trigger and collision hooks arrive after the physics step that found them.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/handle.h"
#include "platform/scene/operations.h"
#include "platform/scene/math.h"
#include "platform/scene/routine.h"

namespace eng {

class World;
class GameObject;
class OperationTable;

// What a trigger or collision hook learns about the other collider.
struct CollisionInfo {
  ObjectRef object;           // the other collider's object
  Ref<Component> collider;    // the other collider
  Ref<Component> rigidbody;   // its rigid body, or null
  std::string name;
  std::string tag;
  int layer = 0;
  Vec3 point{0};
  Vec3 normal{0};
  float impulse = 0.0f;
  Vec3 relative_velocity{0};
};

#define ENG_COMPONENT(Type)                                       \
 public:                                                          \
  static constexpr std::string_view kTypeName = #Type;            \
  std::string_view type_name() const override { return kTypeName; }

class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view type_name() const { return "Component"; }

  GameObject& object() const { return *object_; }
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool is_shown() const { return live_; }
  bool is_created() const { return created_; }

  SlotId slot_id() const { return id_; }

  // Timed routines owned by this component (see routine.h).
  RoutineId start_routine(Routine r);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // Operations callable by name (see operations.h); a type lists its own with ENG_OPERATIONS.
  virtual const OperationTable* operations() const { return nullptr; }
  // Calls an operation by name. False, with one warning naming the component, the operation
  // and the argument, when there is no such operation or the argument does not parse.
  bool invoke(std::string_view operation, std::string_view argument = {});
  bool has_operation(std::string_view operation) const;

  // Hooks (see the order above).
  virtual void on_created() {}
  virtual void on_shown() {}
  virtual void on_first_run() {}
  // The defaults note that the type leaves the hook empty, so the frame loop stops calling it.
  virtual void on_frame() { idle_hooks_ |= kIdleFrame; }
  virtual void on_physics_step() { idle_hooks_ |= kIdlePhysicsStep; }
  virtual void on_late_frame() { idle_hooks_ |= kIdleLateFrame; }
  virtual void on_hidden() {}
  virtual void on_destroyed() {}
  virtual void on_trigger_enter(const CollisionInfo&) {}
  virtual void on_trigger_stay(const CollisionInfo&) {}
  virtual void on_trigger_exit(const CollisionInfo&) {}
  virtual void on_collision_enter(const CollisionInfo&) {}

 protected:
  Component() = default;

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  SlotId id_{};
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool destroying_ = false;
  // Per-frame hooks found empty (bits below): set once the default hook has run.
  enum : std::uint8_t { kIdlePhysicsStep = 1, kIdleFrame = 2, kIdleLateFrame = 4 };
  std::uint8_t idle_hooks_ = 0;
  // Index in each of the world's running lists (physics step, frame, late frame), -1 when absent.
  std::int32_t run_index_[3] = {-1, -1, -1};
};

}  // namespace eng
