/*
 * Switches groups of cars on while the player is in their trigger zone, and makes single cars stop
 * for what stands in front of them. TrafficPathsHandling owns the zone and asks
 * TrafficCountHandling to draw which cars of the group appear. TrafficStop works from a child
 * object of a car, keeping a list of what holds it and stopping or resuming the car as that list
 * fills and empties. TrafficCollision takes a car out of play when the player's vehicle hits it,
 * sharing the fade component with TrafficStop.
 */
#include "traffic/traffic_groups.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "settings/sound_manager.h"
#include "traffic/activation_zones.h"

// Starts from every car off, so each call is a fresh random draw and may swap cars that were
// showing.
void TrafficCountHandling::TrafficUpdate(eng::GameObject* traffic) {
  if (!traffic) return;
  const int count = traffic->child_count();
  for (int i = 0; i < count; ++i) traffic->child(i)->set_active(false);
  // `traffic_percent` is a fraction and the result rounds down: 0.35 of 10 cars shows 3. The cap
  // at `count` also guarantees the loop below an inactive car to find; without it, it would spin
  // forever.
  const int n = std::min(count, static_cast<int>(traffic_percent * static_cast<float>(count)));
  for (int k = 0; k < n; ++k) {
    // Draws again on hitting a car already on, so no car is counted twice.
    int i = 0;
    do i = world().random().range(0, count);
    while (traffic->child(i)->active_self());
    traffic->child(i)->set_active(true);
  }
}

eng::OperationTable TrafficPathsHandling::describe_operations() {
  return eng::OperationTable()
      .add("TrafficDensityUpdate", &TrafficPathsHandling::TrafficDensityUpdate)
      .add("StopTraffic", &TrafficPathsHandling::StopTraffic)
      .add("ResumeTraffic", &TrafficPathsHandling::ResumeTraffic)
      .add("TrafficSound", &TrafficPathsHandling::TrafficSound);
}

// Looked up on first need and kept. It can still be null, so callers test it.
TrafficCountHandling* TrafficPathsHandling::Counter() {
  if (!counter) counter = world().find_component<TrafficCountHandling>();
  return counter.get();
}

void TrafficPathsHandling::on_first_run() {
  eng::GameObject* group = traffic.get();
  if (!group) return;
  group->set_active(false);
  for (eng::GameObject* car : group->children())
    if (auto* a = car->get<eng::AudioSource>()) {
      // A starting value only: TrafficSound at the end of this method sets the volume again.
      a->volume = 0.3f;
      a->rolloff = eng::AudioRolloff::Linear;
      a->spatial_blend = 1.0f;
      a->min_distance = 5.0f;
      a->max_distance = 20.0f;
    }
  TrafficSound();
}

void TrafficPathsHandling::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "Player") return;
  if (eng::GameObject* group = traffic.get()) {
    group->set_active(true);
    if (TrafficCountHandling* c = Counter()) c->TrafficUpdate(group);
    TrafficSound();  // at the volume the player set since
  }
}

void TrafficPathsHandling::on_trigger_exit(const eng::CollisionInfo& other) {
  if (other.tag != "Player") return;
  // Only the group is switched; each car keeps its own active flag.
  if (eng::GameObject* group = traffic.get()) group->set_active(false);
}

void TrafficPathsHandling::TrafficDensityUpdate() {
  eng::GameObject* group = traffic.get();
  // A group that is off needs nothing here, as it gets a new draw when the player next enters.
  if (group && group->active_self())
    if (TrafficCountHandling* c = Counter()) c->TrafficUpdate(group);
}

void TrafficPathsHandling::SetSpeed(float v) {
  eng::GameObject* group = traffic.get();
  if (!group || !group->active_self()) return;
  for (eng::GameObject* car : group->children())
    if (auto* a = car->get<eng::TrafficCar>()) a->set_speed(v);
}

void TrafficPathsHandling::StopTraffic() { SetSpeed(0.0f); }
// Every car gets the same 5, whatever speed it had before the stop.
void TrafficPathsHandling::ResumeTraffic() { SetSpeed(5.0f); }

float TrafficPathsHandling::HumVolume() {
  SoundManager* sm = SoundManager::instance.get();
  // The player's setting lowers the hum but never lifts it over 0.3: 0.8 gives 0.3, 0.1 gives 0.1.
  return std::min(sm ? sm->Sound() : 1.0f, 0.3f);
}

void TrafficPathsHandling::TrafficSound() {
  const float v = HumVolume();
  if (eng::GameObject* group = traffic.get())
    for (eng::GameObject* car : group->children())
      if (auto* a = car->get<eng::AudioSource>()) a->volume = v;
}

void TrafficStop::on_first_run() {
  eng::GameObject* car = object().parent();
  if (!car) return;
  tyres.clear();
  // Relies on the car's child order: the second child holds the wheels, of which up to four are
  // turned.
  if (eng::GameObject* wheels = car->child(1))
    for (int i = 0; i < 4 && i < wheels->child_count(); ++i) tyres.push_back(wheels->child(i)->ref());
  agent = car->get<eng::TrafficCar>();
}

void TrafficStop::on_frame() {
  // A car knocked off its lane fades out as a ghost and is put away.
  if (eng::TrafficCar* a = agent.get(); a && a->lost())
    if (eng::GameObject* car = object().parent())
      if (auto* fade = car->get<TV_Deactive>(); fade && !fade->enabled()) fade->set_enabled(true);
  if (check && !holders.empty()) {
    // Gone, a ghost, or put back far away by the spawner: none of these leaves with an exit.
    const eng::Vec3 here = object().position();
    std::erase_if(holders, [&](const eng::ObjectRef& r) {
      const eng::GameObject* o = r.get();
      const auto* car = o ? o->get<eng::TrafficCar>() : nullptr;
      return !o || !o->active_in_hierarchy() || (car && (car->lost() || glm::distance(o->position(), here) > 15.0f));
    });
    // Cars waiting on each other could stand for good, so a hold by cars alone ends after
    // `maxWaitTime`. With the player's body among the holders this limit does not apply.
    const bool by_cars = std::none_of(holders.begin(), holders.end(),
                                      [](const eng::ObjectRef& r) { return r.get() && r.get()->compare_tag("PlayerBody"); });
    if (holders.empty() || (by_cars && held_since >= 0.0 && world().time() - held_since > maxWaitTime)) ResumeTraffic();
  }
  // The wheels stand still while the car is held.
  if (check) return;
  for (auto& t : tyres)
    if (eng::GameObject* w = t.get()) w->set_local_rotation(w->local_rotation() * eng::euler_degrees({10.0f, 0.0f, 0.0f}));
}

void TrafficStop::StopTraffic() {
  check = true;
  if (eng::TrafficCar* a = agent.get()) a->Stop();
}

void TrafficStop::ResumeTraffic() {
  check = false;
  // Whatever is still in the zone is forgotten too, and counts again only on a new enter event.
  holders.clear();
  held_since = -1.0;
  if (eng::TrafficCar* a = agent.get()) a->Resume();
}

void TrafficStop::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "Traffic" && other.tag != "PlayerBody") return;
  if (other.object.get() == object().parent()) return;  // its own body
  // Must be read before StopTraffic sets `check`, or the timer would never start.
  const bool timed = other.tag == "PlayerBody" && !check;
  if (std::find(holders.begin(), holders.end(), other.object) == holders.end()) holders.push_back(other.object);
  // Set by the first holder only, so later arrivals do not lengthen the wait.
  if (held_since < 0.0) held_since = world().time();
  StopTraffic();
  if (timed) start_routine(StartTimer());
}

void TrafficStop::on_trigger_exit(const eng::CollisionInfo& other) {
  if (other.tag != "Traffic" && other.tag != "PlayerBody") return;
  std::erase(holders, other.object);
  // With two holders, the first to leave changes nothing; the car moves when the last one goes.
  if (holders.empty()) ResumeTraffic();
}

eng::Routine TrafficStop::StartTimer() {
  startTime = static_cast<float>(world().time());
  while (static_cast<float>(world().time()) - startTime < maxWaitTime) co_await eng::next_frame();
  ResumeTraffic();
  // It pushes on past what holds it.
  if (eng::TrafficCar* a = agent.get()) a->GoRound();
  startTime = static_cast<float>(world().time());
  while (static_cast<float>(world().time()) - startTime < timeToReset) co_await eng::next_frame();
  check = true;
}

void TrafficCollision::on_collision_enter(const eng::CollisionInfo& other) {
  // Other traffic is not in the list, so cars touching each other do not knock one another out.
  if (other.tag != "PlayerBody" && other.tag != "Player" && other.tag != "Semi Trailer") return;
  if (auto* car = object().get<eng::TrafficCar>()) car->Knock();
  // It gives way at once: a ghost that fades, so it never keeps shoving the rig or its cargo.
  if (auto* rb = object().get<eng::Rigidbody>()) rb->set_velocity(eng::Vec3(0.0f));
  // TrafficStop enables the same fade for a lost car; the check lets whichever comes first start
  // it and the other leave it alone.
  if (auto* fade = object().get<TV_Deactive>(); fade && !fade->enabled()) fade->set_enabled(true);
}
