#pragma once
// Scene objects: name, tag, layer (0..31), active flag, parent and children,
// a transform and components. An object is active in the hierarchy when it
// and all its parents are active. Objects are owned by their world; hold them
// through ObjectRef.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/math.h"

namespace eng {

class World;

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  SlotId slot_id() const { return id_; }
  ObjectRef ref() { return ObjectRef(this); }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  // Destroy requested (takes effect at the end of the frame).
  bool destroying() const { return destroying_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  void set_parent(GameObject* parent, bool keep_world_transform = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  GameObject* child(int i) const;
  const std::vector<GameObject*>& children() const { return children_; }
  // Direct child by name, or null.
  GameObject* find_child(std::string_view name) const;
  // Child path "A/B/C", or null.
  GameObject* find(std::string_view path) const;
  int sibling_index() const;
  // Moves this object after its siblings: drawn last, hit first.
  void set_as_last_sibling();
  bool is_descendant_of(const GameObject* other) const;

  // Transform.
  Vec3 local_position() const { return local_pos_; }
  void set_local_position(Vec3 p) { local_pos_ = p; }
  Quat local_rotation() const { return local_rot_; }
  void set_local_rotation(Quat q) { local_rot_ = glm::normalize(q); }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) { local_scale_ = s; }
  Vec3 local_euler() const { return to_euler_degrees(local_rot_); }
  void set_local_euler(Vec3 deg) { local_rot_ = euler_degrees(deg); }

  Vec3 position() const;
  void set_position(Vec3 p);
  Quat rotation() const;
  void set_rotation(Quat q);
  Vec3 euler() const { return to_euler_degrees(rotation()); }
  void set_euler(Vec3 deg) { set_rotation(euler_degrees(deg)); }
  Vec3 lossy_scale() const;
  Mat4 local_to_world() const;
  Mat4 world_to_local() const { return glm::inverse(local_to_world()); }
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
  Vec3 inverse_transform_direction(Vec3 world) const { return glm::inverse(rotation()) * world; }
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  void look_at(Vec3 target, Vec3 up = kUp);

  // Components. `add` runs created/shown at once when the object is active
  // (outside a scene build or template instantiation).
  template <class T, class... Args>
  T* add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // First component of type T (or derived), or null.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) out.push_back(p);
    return out;
  }
  // Depth-first, this object first.
  template <class T>
  T* get_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* p = get<T>()) return p;
    for (auto* ch : children_)
      if (auto* p = ch->get_in_children<T>(include_inactive)) return p;
    return nullptr;
  }
  template <class T>
  void get_all_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto* p : get_all<T>()) out.push_back(p);
    for (auto* ch : children_) ch->get_all_in_children<T>(out, include_inactive);
  }
  template <class T>
  T* get_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* p = o->get<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool survives_scene_loads() const { return survive_; }
  int scene_index() const { return scene_index_; }

 private:
  friend class World;
  friend class Component;
  GameObject(World* world, std::string name);
  void attach(std::unique_ptr<Component> c);
  void update_active_in_hierarchy();

  World* world_;
  SlotId id_{};
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool ever_active_ = false;
  bool destroying_ = false;
  bool survive_ = false;
  int scene_index_ = -1;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 local_pos_{0.0f};
  Quat local_rot_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 local_scale_{1.0f};
};

}  // namespace eng
