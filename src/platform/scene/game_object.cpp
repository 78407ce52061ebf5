/*
 * Keeps an object's place in the tree and its transform, which is stored relative to the parent.
 * World values are worked out on request by walking up the parents, so moving a parent needs no
 * update of its children; the world setters convert back through the current parent. Changes of
 * the active flag or parent, and new components, are passed on to the world.
 */
#include "platform/scene/game_object.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace eng {

Quat euler_degrees(Vec3 deg) {
  Vec3 r = glm::radians(deg);
  // Roll about z first, then pitch about x, then yaw about y.
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

Vec3 to_euler_degrees(const Quat& q) {
  // Inverse of euler_degrees for the y * x * z order.
  Mat4 m = glm::mat4_cast(glm::normalize(q));
  // With this rotation order, the entry holds minus the sine of the pitch. Rounding can push it
  // just past 1, where asin gives NaN, hence the clamp.
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, yaw and roll turn about the same axis, so roll is set to zero and
    // yaw takes the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  Vec3 d = glm::degrees(Vec3(x, y, z));
  // Negative angles wrap, so -90 reads back as 270.
  for (int i = 0; i < 3; ++i)
    if (d[i] < 0.0f) d[i] += 360.0f;
  return d;
}

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  world_->refresh_subtree(this);
}

// Reads the parent's stored flag instead of walking up, so parents must be updated before their
// children.
void GameObject::update_active_in_hierarchy() {
  active_in_hierarchy_ = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
}

void GameObject::set_as_last_sibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  // Moves this object to the end and keeps the others' order: A, B, C becomes B, C, A.
  if (it != sib.end()) std::rotate(it, it + 1, sib.end());
}

void GameObject::set_parent(GameObject* parent, bool keep_world_transform) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->is_descendant_of(this)) return;  // would make a cycle
  // Read before relinking, since these go through the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world_transform) {
    set_position(wp);
    set_rotation(wr);
    // World scale 6 under a parent of scale 2 gives local scale 3. An axis where the parent's
    // scale is zero keeps the world value, avoiding a division by zero.
    Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3(1.0f);
    local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  world_->refresh_subtree(this);
}

GameObject* GameObject::child(int i) const {
  if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(i)];
}

GameObject* GameObject::find_child(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name && !c->destroying_) return c;
  return nullptr;
}

// Each step takes the first matching child not being destroyed. An empty path returns this object.
GameObject* GameObject::find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->find_child(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

int GameObject::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool GameObject::is_descendant_of(const GameObject* other) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == other) return true;
  return false;
}

Mat4 GameObject::local_to_world() const {
  Mat4 local = glm::translate(Mat4(1.0f), local_pos_) * glm::mat4_cast(local_rot_) * glm::scale(Mat4(1.0f), local_scale_);
  return parent_ ? parent_->local_to_world() * local : local;
}

Vec3 GameObject::position() const { return parent_ ? parent_->transform_point(local_pos_) : local_pos_; }

void GameObject::set_position(Vec3 p) { local_pos_ = parent_ ? parent_->inverse_transform_point(p) : p; }

Quat GameObject::rotation() const { return parent_ ? parent_->rotation() * local_rot_ : local_rot_; }

void GameObject::set_rotation(Quat q) {
  q = glm::normalize(q);
  local_rot_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
}

// Multiplied axis by axis without regard to rotation, so the skew from a rotated child under an
// unevenly scaled parent is not shown.
Vec3 GameObject::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

Vec3 GameObject::transform_point(Vec3 local) const {
  Vec3 p = local_rot_ * (local_scale_ * local) + local_pos_;
  return parent_ ? parent_->transform_point(p) : p;
}

// Undoes transform_point() in reverse order: parents first, then offset, rotation and scale. An
// axis with zero scale is left undivided.
Vec3 GameObject::inverse_transform_point(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverse_transform_point(world) : world;
  p = glm::inverse(local_rot_) * (p - local_pos_);
  return Vec3(local_scale_.x != 0 ? p.x / local_scale_.x : p.x, local_scale_.y != 0 ? p.y / local_scale_.y : p.y,
              local_scale_.z != 0 ? p.z / local_scale_.z : p.z);
}

void GameObject::look_at(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // A target at the object's own position gives no direction to normalize, so the rotation stays.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // quatLookAt looks down -z; our forward is +z.
  set_rotation(glm::quatLookAtLH(dir, up));
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Registering can run the created and shown hooks at once, so the owner is set and the component
  // stored first.
  raw->object_ = this;
  components_.push_back(std::move(c));
  world_->register_component(raw);
}

}  // namespace eng
