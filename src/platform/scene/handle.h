#pragma once
// Handles to scene objects and components.
//
// A handle is an index into its world's slot table plus a generation; index 0
// is null. A slot's generation changes when its object or component is
// destroyed, so an old handle reads as null from then on and can never reach
// freed memory or a newer occupant of the slot. Generations are unique across
// worlds, so a handle from an earlier world also reads as null.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace eng {

class Component;
class GameObject;

namespace detail {
// Resolve against the live world; defined in world.cpp.
GameObject* resolve_object(std::uint32_t index, std::uint32_t gen);
Component* resolve_component(std::uint32_t index, std::uint32_t gen);
[[noreturn]] void null_handle_access();
}  // namespace detail

struct SlotId {
  std::uint32_t index = 0;
  std::uint32_t gen = 0;
  bool operator==(const SlotId&) const = default;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a live object or component (null pointer gives a null handle).
  Ref(T* p) {
    if (p) id_ = p->slot_id();
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.id()) {}

  // The target, or null once it was destroyed.
  T* get() const {
    if (id_.index == 0) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return detail::resolve_object(id_.index, id_.gen);
    } else {
      return static_cast<T*>(detail::resolve_component(id_.index, id_.gen));
    }
  }
  T* operator->() const {
    T* p = get();
    if (!p) detail::null_handle_access();
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { id_ = {}; }
  SlotId id() const { return id_; }
  // Build from a raw id: for the engine's own tables.
  static Ref from_id(SlotId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

 private:
  SlotId id_{};
};

using ObjectRef = Ref<GameObject>;

}  // namespace eng
