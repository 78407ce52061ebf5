/*
 * Both components here move the camera object in steps spaced by a repeating routine, with the
 * first step taken directly by the call that starts the move. In CamAnimator the two current
 * indices choose the segment, and every step, script switch and skip reads them, so changing an
 * index also changes whose lists apply. A step first tests for arrival, then moves, then turns.
 * CameraAnim closes a share of the remaining gap per step until it is within reach, then gives the
 * rig its target.
 */
#include "cameras/cam_animator.h"

#include <algorithm>

#include "vehicle/vehicles.h"

// ---- flights ----

void CamAnimator::on_first_run() { start_routine(Start()); }

eng::Routine CamAnimator::Start() {
  co_await eng::wait_seconds(1.0f);
  prepAnimation();
}

const CamAnimation* CamAnimator::currentAnimation() const {
  if (currentAnimationIndex < 0 || currentAnimationIndex >= static_cast<int>(animations.size())) return nullptr;
  return &animations[static_cast<std::size_t>(currentAnimationIndex)];
}

// An empty flight gives null as well, since frame 0 is then out of range.
const CamAnimationFrame* CamAnimator::currentAnimationFrame() const {
  const CamAnimation* a = currentAnimation();
  if (!a || currentAnimationFrameIndex < 0 || currentAnimationFrameIndex >= static_cast<int>(a->animationFrames.size()))
    return nullptr;
  return &a->animationFrames[static_cast<std::size_t>(currentAnimationFrameIndex)];
}

void CamAnimator::prepAnimation() { startAnimationAtIndex(0); }

void CamAnimator::startAnimationAtIndex(int index) {
  // The clamp below needs at least one flight: with none, its upper bound would be -1, under its
  // lower bound.
  if (animations.empty()) {
    world().log().warning("CamAnimator: no flights on " + object().name());
    return;
  }
  // With three flights, index 7 plays the last (2) and -1 the first (0).
  currentAnimationIndex = std::clamp(index, 0, static_cast<int>(animations.size()) - 1);
  currentAnimationFrameIndex = 0;
  const CamAnimationFrame* f = currentAnimationFrame();
  if (!f) return;
  disableRequiredScripts();
  // Looking the way the first point looks, so the flight opens on its subject.
  if (auto* start = f->startTransform.get()) {
    object().set_position(start->position());
    object().set_rotation(start->rotation());
  }
  // A flight may already be running; without this stop two routines would step the same camera.
  stop_routine(steps_);
  steps_ = 0;
  // The first step runs before any routine exists, so a flight whose only segment starts within
  // kReach of its end completes inside this call.
  updateAnimation();
  if (currentAnimationFrame() && !finished_now_) steps_ = start_routine(Steps());
  finished_now_ = false;
}

eng::Routine CamAnimator::Steps() {
  for (;;) {
    // The wait comes first because startAnimationAtIndex has already taken a step.
    co_await eng::wait_seconds(framesPerSecond);
    updateAnimation();
  }
}

void CamAnimator::updateAnimation() {
  const CamAnimation* a = currentAnimation();
  const CamAnimationFrame* f = currentAnimationFrame();
  if (!a || !f) return;
  eng::GameObject* end = f->endTransform.get();
  // A segment without an end object never counts as reached: the camera only turns, and the flight
  // stays on that segment.
  if (end && glm::length(object().position() - end->position()) < kReach) {
    if (currentAnimationFrameIndex + 1 < static_cast<int>(a->animationFrames.size())) {
      // The order matters: the first call reads the old segment's list, the second the new one's.
      // A component named in both ends up off for the new segment.
      enableRequiredScripts();
      ++currentAnimationFrameIndex;
      disableRequiredScripts();
      f = currentAnimationFrame();
      end = f->endTransform.get();
      if (auto* start = f->startTransform.get()) object().set_position(start->position());
    } else {
      stop_routine(steps_);
      // Cleared before level_complete is called, so playing() is already false inside the
      // callback.
      steps_ = 0;
      finished_now_ = true;
      if (level_complete) level_complete();
      enableRequiredScripts();
      return;
    }
  }
  const float dt = world().delta_time();
  if (end) {
    eng::Vec3 to = end->position() - object().position();
    float d = glm::length(to);
    float step = f->animationSpeed * dt;
    // The step is capped at the end point: at speed 100 and a dt of 0.02 it is 2 units, so from
    // 1.5 away the camera lands on the end, and from 10 away 8 remain.
    object().set_position(d <= step || d <= 0.0f ? end->position() : object().position() + to / d * step);
  }
  // Turns by half of dt as a share of the remaining angle, so 1% at a dt of 0.02; the clamp keeps
  // a very long frame from turning past the goal.
  if (auto* start = f->startTransform.get())
    object().set_rotation(glm::slerp(object().rotation(), start->rotation(), std::clamp(dt * 0.5f, 0.0f, 1.0f)));
}

void CamAnimator::Skip() {
  const CamAnimation* a = currentAnimation();
  if (!a || a->animationFrames.empty()) return;
  // Set before the scripts are switched, so the last segment's enableAtEnd list is the one
  // applied.
  currentAnimationFrameIndex = static_cast<int>(a->animationFrames.size()) - 1;
  stop_routine(steps_);
  steps_ = 0;
  enableRequiredScripts();
}

// Matches by type name and switches every component that bears it; a name with no match does
// nothing. The animator leaves itself out, so a list cannot turn it off.
void CamAnimator::Switch(const std::vector<std::string>& names, bool on) {
  for (const std::string& name : names)
    for (const auto& c : object().components())
      if (c && c.get() != this && c->type_name() == name) c->set_enabled(on);
}

void CamAnimator::disableRequiredScripts() {
  if (const CamAnimationFrame* f = currentAnimationFrame()) Switch(f->disableAtStart, false);
}

void CamAnimator::enableRequiredScripts() {
  if (const CamAnimationFrame* f = currentAnimationFrame()) Switch(f->enableAtEnd, true);
}

eng::OperationTable CamAnimator::describe_operations() {
  return eng::OperationTable()
      .add("Skip", &CamAnimator::Skip)
      .add("prepAnimation", &CamAnimator::prepAnimation)
      .add("startAnimationAtIndex", &CamAnimator::startAnimationAtIndex);
}

// ---- truck presentation ----

void CameraAnim::on_first_run() { camera_view = object().get<eng::CameraRig>(); }

void CameraAnim::StartViewAnim(int value) {
  index = value;
  if (auto* rig = camera_view.get()) rig->set_enabled(false);
  target = nullptr;
  if (Vehicles* v = Vehicles::instance.get())
    if (const VehicleInfo* info = v->Info(index))
      if (eng::GameObject* truck = info->vehicle.get()) target = truck->find_child("SelectionView");
  if (!target) {
    world().log().warning("CameraAnim: truck " + std::to_string(value) + " has no SelectionView");
    return;
  }
  stop_routine(glide_);
  UpdateView();
  if (target) glide_ = start_routine(Glide());
}

eng::Routine CameraAnim::Glide() {
  for (;;) {
    co_await eng::wait_seconds(kStep);
    UpdateView();
  }
}

void CameraAnim::UpdateView() {
  eng::GameObject* t = target.get();
  if (!t) return;
  eng::GameObject& cam = object();
  // Moves 1% of what is left, so 10 units become 9.9, then 9.801. The camera slows as it nears and
  // would hardly arrive by itself; kReach ends the glide after some 750 steps from that distance.
  cam.set_position(glm::mix(cam.position(), t->position(), kStep));
  cam.set_rotation(glm::slerp(cam.rotation(), t->rotation(), kStep));
  if (glm::length(cam.position() - t->position()) < kReach) {
    // StopView gives the rig its anchor before the mode changes to Fixed.
    StopView();
    if (auto* rig = camera_view.get()) rig->set_mode(eng::CameraRigMode::Fixed);
  }
}

void CameraAnim::StopView() {
  stop_routine(glide_);
  glide_ = 0;
  if (auto* rig = camera_view.get()) rig->fixed_anchor = target;
}

eng::OperationTable CameraAnim::describe_operations() {
  return eng::OperationTable()
      .add("StartViewAnim", &CameraAnim::StartViewAnim)
      .add("StopView", &CameraAnim::StopView);
}
