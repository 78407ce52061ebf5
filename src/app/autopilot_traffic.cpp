// The autopilot's eyes on the traffic: it stops at a stop line whose light is red or turning
// red (unless too close to stop), before a closed toll barrier, for a person on the road ahead or
// about to step into its way, and behind a car in its way.
#include <cmath>
#include <utility>
#include <vector>

#include "app/autopilot.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "core/game_play_info.h"
#include "driving/lights_handling.h"
#include "traffic/pedestrians.h"
#include "traffic/signals_and_turn_rules.h"
#include "traffic/signals_handling.h"
#include "traffic/toll_plaza.h"
#include "ui/ui_manager.h"

namespace autopilot {

namespace {

constexpr float kFront = 4.0f;  // truck origin to its front bumper
constexpr float kSignalSpeed = 8.5f;  // m/s past a green light

struct Ahead {
  float along, lateral;
};
Ahead Relative(P2 from, P2 dir, P2 p) {
  P2 d = p - from;
  return {glm::dot(d, dir), glm::dot(d, P2(dir.y, -dir.x))};
}

bool Yellow(const SignalsHandling& s, eng::GameObject& pole) {
  eng::GameObject* lamp = pole.child(4);
  auto* r = lamp ? lamp->get<eng::MeshRenderer>() : nullptr;
  return r && s.signals_materials.size() > 4 && r->material() == s.signals_materials[4];
}

}  // namespace

void TrafficScene::refresh(eng::World& world) {
  if (junctions && plazas && people && spawner && judge) return;
  if (retry_in-- > 0) return;
  retry_in = 60;  // a level without toll plazas is not searched every frame
  if (!junctions) {
    poles.clear();
    junctions = world.find("Junctions");
    if (eng::GameObject* root = junctions.get())
      for (eng::GameObject* j : root->children())
        if (auto* s = j->get<SignalsHandling>())
          for (auto& pref : s->poles)
            if (eng::GameObject* pole = pref.get())
              if (eng::GameObject* line = pole->child(6))
                poles.push_back({pole->ref(), line->ref(), eng::Ref<eng::Component>(s), Plan(pole->position()),
                                 Plan(line->position()), HeadingOf(*pole) + 180.0f});
  }
  if (!plazas) plazas = world.find("TollPlazas");
  if (!people) people = world.find("Pedestrians");
  if (!spawner) spawner = world.find_component<eng::TrafficSpawner>();
  if (!judge) judge = world.find_component<IndicatorHandling>();
}

float TrafficHold(eng::World& world, TrafficScene& scene, const eng::GameObject& truck, float heading, float speed,
                  std::string* why, const std::vector<P2>* path) {
  scene.refresh(world);
  const P2 dir = Dir(heading);
  const P2 front = Plan(truck.position()) + dir * kFront;
  float best = 1e9f;
  auto hold = [&](float d, const char* reason) {
    if (d < best) {
      best = d;
      if (why) *why = reason;
    }
  };
  // Stopping distance braking hard: closer than this to a line turning red, go on.
  const float can_stop = speed * speed / (2.0f * 5.0f);

  if (scene.junctions)
    for (const TrafficScene::Pole& p : scene.poles) {
      // Poles stand by their stop lines: only those near enough to matter are looked at (far
      // enough ahead to stop for a red from the route's speed).
      if (glm::distance(p.at, front) > 180.0f || std::abs(AngleDiff(heading, p.approach)) > 40.0f) continue;
      eng::GameObject* pole = p.pole.get();
      eng::GameObject* line = p.line.get();
      auto* s = static_cast<SignalsHandling*>(p.signals.get());
      if (!pole || !line || !s) continue;
      Ahead a = Relative(front, dir, p.line_at);
      if (a.along < -1.0f || a.along > 160.0f || std::abs(a.lateral) > 9.0f) continue;
      bool stop = line->compare_tag("Red") || Yellow(*s, *pole);
      float to_line = a.along - 2.0f;
      if (stop && to_line > can_stop - 0.5f) hold(to_line, "a red light");
      // Up to a signal slowly enough to stop when it turns.
      if (!stop && to_line > 0.0f) hold(to_line + kSignalSpeed * kSignalSpeed / (2.0f * 2.2f), "a signal");
    }

  if (eng::GameObject* plazas = scene.plazas.get())
    for (eng::GameObject* p : plazas->children())
      for (eng::GameObject* gate : p->children()) {
        auto* barrier = gate->get<EnteranceHandling>();
        if (!barrier || barrier->anim.empty()) continue;
        BarrierArm* arm = barrier->anim[0].get();
        if (!arm || std::abs(arm->angle()) > 70.0f) continue;
        if (std::abs(AngleDiff(heading, HeadingOf(*gate))) > 40.0f) continue;
        Ahead a = Relative(front, dir, Plan(gate->position()));
        if (a.along < -0.5f || a.along > 50.0f || std::abs(a.lateral) > 8.0f) continue;
        hold(a.along - 3.0f, "a closed barrier");
      }

  // People on the road ahead (at a crossing), or on the way it turns into: wait for them. The
  // way ahead as points a few metres apart, and how far along it each lies.
  std::vector<std::pair<P2, float>> way;
  {
    P2 at = front;
    float run = 0.0f;
    way.push_back({at, 0.0f});
    std::size_t k = 0;
    if (path && path->size() >= 2) {
      float nearest = 1e9f;
      for (std::size_t i = 0; i < path->size(); ++i)
        if (float d = glm::distance((*path)[i], front); d < nearest) nearest = d, k = i;
    }
    while (run < 60.0f) {
      P2 next = path && k + 1 < path->size() ? (*path)[k + 1] : at + dir * 60.0f;
      const float len = glm::distance(at, next);
      if (len < 0.5f) {
        if (!path || ++k + 1 >= path->size()) break;
        continue;
      }
      const P2 step = (next - at) / len * std::min(3.0f, len);
      at += step;
      run += glm::length(step);
      way.push_back({at, run});
    }
  }
  if (eng::GameObject* people = scene.people.get())
    for (eng::GameObject* block : people->children()) {
      if (!block->active_self()) continue;
      for (eng::GameObject* o : block->children()) {
        auto* walker = o->get<PedestrainsHandling>();
        if (!walker || walker->knocked_down()) continue;
        const P2 p = Plan(o->position());
        if (glm::distance(p, front) > 70.0f) continue;
        // Where it stands, and where it will be in a moment: one about to step into the way counts.
        const P2 soon = p + Plan(walker->velocity()) * 1.5f;
        for (const auto& [q, along] : way)
          if (glm::distance(p, q) < 3.4f || glm::distance(soon, q) < 3.4f) {
            hold(along - 4.0f, "a person on the road");
            break;
          }
      }
    }

  if (auto* spawner = static_cast<eng::TrafficSpawner*>(scene.spawner.get())) {
    auto look = [&](const std::vector<eng::ObjectRef>& cars) {
      for (const auto& c : cars) {
        const eng::GameObject* car = c.get();
        if (!car || !car->active_in_hierarchy()) continue;
        Ahead a = Relative(front, dir, Plan(car->position()));
        // Cars going its way it follows; one crossing or coming the other way it lets pass while
        // it moves. One that stopped for the truck waits for the truck to go first.
        const bool same_way = std::abs(AngleDiff(heading, HeadingOf(*car))) < 60.0f;
        auto* rb = car->get<eng::Rigidbody>();
        const bool moving = rb && glm::length(rb->velocity()) > 1.5f;
        const float range = same_way ? 35.0f : moving ? 16.0f : -10.0f;
        if (a.along < -1.5f || a.along > range || std::abs(a.lateral) > 2.7f) continue;
        hold(a.along - 2.2f - 4.5f, "a car ahead");
      }
    };
    look(spawner->cars());
    look(spawner->others);
  }
  return best;
}

// In a turn zone, the indicator of the side the route turns to; off again outside.
void Autopilot::Signal(const Frame& f) {
  LightsHandling* lights = f.hub->lights_handling.get();
  traffic_.refresh(world_);
  auto* judge = static_cast<IndicatorHandling*>(traffic_.judge.get());
  if (!lights || !judge) return;
  int want = 0;  // -1 left, +1 right
  if (judge->TurnCheck() && follower_.path().size() >= 2) {
    // The heading of the path 30 m ahead of the truck against the truck's.
    const auto& path = follower_.path();
    P2 me = Plan(f.truck->position());
    std::size_t k = 0;
    float best = 1e9f;
    for (std::size_t i = 0; i < path.size(); ++i)
      if (float d = glm::distance(path[i], me); d < best) best = d, k = i;
    float travelled = 0.0f;
    std::size_t j = k;
    while (j + 1 < path.size() && travelled < 30.0f) travelled += glm::distance(path[j], path[j + 1]), ++j;
    if (j > k) {
      float turn = AngleDiff(HeadingOf(path[j] - path[j > 0 ? j - 1 : 0]), f.heading);
      if (turn > 25.0f) want = 1;
      if (turn < -25.0f) want = -1;
    }
  }
  // The indicators are the HUD's: none while it is away (the first level's tutorial, a dialogue).
  if (!f.ui->IsDialogueShown(DialogueType::GamePlayUI)) return;
  const Control left{"LeftIndicatorButton", lights, "LeftIndicator", "", {}};
  const Control right{"RightIndicatorButton", lights, "RightIndicator", "", {}};
  if (want < 0 && !lights->Left_Indicator()) Tap(left);
  if (want > 0 && !lights->Right_Indicator()) Tap(right);
  if (want == 0 && lights->Left_Indicator()) Tap(left);
  if (want == 0 && lights->Right_Indicator()) Tap(right);
}

void Autopilot::WatchTraffic(const Frame& f) {
  Signal(f);
  float d = 1e9f;
  std::string why;
  if (clock_ >= ignore_holds_until_)
    d = TrafficHold(world_, traffic_, *f.truck, f.heading, std::abs(f.v), &why, &follower_.path());
  follower_.hold_distance = d;
  const bool holding = d < 3.0f && std::abs(f.v) < 0.5f;
  if (holding && !holding_) world_.log().info("Autopilot: waiting for " + why);
  holding_ = holding;
  held_for_ = holding ? held_for_ + f.dt : 0.0;
  // Never wait for ever: after a minute, drive on for a while.
  if (held_for_ > 60.0) {
    world_.log().warning("Autopilot: waited a minute for " + why + ", driving on");
    ignore_holds_until_ = clock_ + 15.0;
    held_for_ = 0.0;
  }
}

}  // namespace autopilot
