#pragma once
// The traffic package: AI cars that drive a lane graph near the camera.
//
//   TrafficLanes    plain lane graph: each lane a polyline in driving order with the lanes a car
//                   may take at its end, and an optional gate (a light group) that holds cars at
//                   the lane's end while closed. The game fills it and opens and closes gates.
//   TrafficCar      one car: a dynamic rigid body driven along its lane with a finite force, so
//                   the truck can hit and shove it. Stop() / Resume() / set_speed() act like a
//                   navigation agent. It keeps its distance from the car ahead in its lane, from
//                   the `obstacles` of its spawner and from a closed gate. Held up by a standing
//                   obstacle (the truck) it waits, then passes it in the lane beside once that is
//                   clear far enough ahead; at a junction it turns off rather than into a road
//                   the obstacle stands in. Its progress is where its body is, never ahead of it,
//                   so a car held up never pushes into what holds it. Farther than
//                   `kinematic_beyond` from every obstacle, where nothing can hit it, its body is
//                   kinematic and follows the lane exactly: the physics step then spends nothing
//                   on it but its bounds; it turns dynamic again inside `dynamic_within`.
//   TrafficSpawner  on a camera's object (or its child): keeps `amount` x `cars_per_amount`
//                   cars on lanes between `spawn_min` and `spawn_max` metres from the camera,
//                   placing new ones out of view, and despawns those beyond `despawn_radius` or
//                   out of view beyond `despawn_hidden`. Cars are pooled: a despawned car is
//                   hidden and used again.
//
// Cars run in the physics step, before Bullet integrates; positions in metres, y up.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device/random.h"
#include "platform/scene/world.h"

namespace eng {

class Rigidbody;

struct TrafficLane {
  std::vector<Vec3> points;
  std::vector<int> next;   // lanes that go on from the end
  int gate = -1;           // light group holding cars at the end; -1 none
  float speed = 11.0f;     // m/s
  float pass_offset = 0.0f;  // metres left to the middle of the lane a car passes in; 0: no passing here
  std::vector<float> along;  // cumulative length per point (finish())
  float length() const { return along.empty() ? 0.0f : along.back(); }
};

class TrafficLanes {
 public:
  std::vector<TrafficLane> lanes;
  std::vector<std::uint8_t> gate_open;  // per gate; a missing gate counts as open

  // Computes lengths and the spatial index; call after filling `lanes`.
  void finish();
  bool gate_is_open(int gate) const {
    return gate < 0 || gate >= static_cast<int>(gate_open.size()) || gate_open[static_cast<std::size_t>(gate)] != 0;
  }
  // Point and unit direction at `s` metres along lane `lane` (clamped to it).
  Vec3 point_at(int lane, float s, Vec3* direction = nullptr) const;
  // How far lane `lane` turns from its start to its end, degrees (+ to the right).
  float turn(int lane) const;
  // Lane sample points (every `kSampleStep` metres) within `radius` of p in plan.
  struct Sample {
    int lane;
    float s;
    Vec3 position;
  };
  void samples_near(Vec3 p, float radius, std::vector<Sample>& out) const;
  // Nearest lane position to p within radius (lane -1 when none).
  Sample nearest(Vec3 p, float radius) const;
  static constexpr float kSampleStep = 15.0f;

 private:
  std::vector<Sample> samples_;
  std::vector<std::uint32_t> cell_start_, cell_items_;
  Vec2 grid_min_{0.0f};
  int grid_x_ = 0, grid_z_ = 0;
  float cell_ = 100.0f;
};

class TrafficSpawner;

class TrafficCar : public Component {
  ENG_COMPONENT(TrafficCar)
 public:
  int lane = -1;
  float s = 0.0f;               // metres along the lane
  float max_speed = 30.0f;      // the agent's speed cap; the lane's speed caps it too
  float acceleration = 3.0f;    // m/s^2
  float braking = 7.0f;         // m/s^2
  float gap = 4.0f;             // metres kept to what is ahead, bumper to bumper
  float length = 4.4f;
  float max_force = 14000.0f;   // N the drive can push with: a hit car gives way
  float dynamic_within = 80.0f, kinematic_beyond = 100.0f;  // metres to the nearest obstacle
  bool stopped = false;

  float pass_after = 10.0f;     // seconds held up by a standing obstacle before passing it

  void Stop() { stopped = true; }
  void Resume() { stopped = false; }
  void set_speed(float v) { max_speed = v; }
  // Passes what holds it up in the lane beside, as soon as that lane is clear.
  void GoRound() { pass_wanted_ = true; }
  float speed() const { return speed_; }
  bool going_round() const { return round_left_ > 0.0f; }
  // Seconds it has been held up by a standing obstacle.
  float held_up() const { return held_; }
  // For its lamps: slowing down or held standing (the brake lamps), and the indicator it shows
  // (-1 left, 0 none, +1 right) before and through a turn, pulling out to pass and back in.
  bool brakes_on() const { return braking_; }
  int indicator() const { return indicator_; }
  static constexpr float kSignalAhead = 35.0f;  // metres before a turn the indicator comes on
  // Knocked off its lane (by the truck): it stands until despawned.
  bool lost() const { return lost_; }
  void Knock() { lost_ = true; }

  // Puts the car at lane position (lane, s), standing.
  void Place(int lane_index, float along);
  // Drives on `spawner`'s lanes without being one of its pooled cars (a car of a fixed group).
  void Attach(TrafficSpawner* spawner);
  // Where a group car stands each time it is shown (-1: where it is).
  int home_lane = -1;
  float home_s = 0.0f;

  void on_shown() override;
  void on_physics_step() override;

 private:
  friend class TrafficSpawner;
  // Picks the lane after `from`'s end, one an obstacle does not stand in when there is one.
  int NextLane(const TrafficLane& from);
  float speed_ = 0.0f;
  float round_left_ = 0.0f, offset_ = 0.0f, pass_width_ = 0.0f;
  float held_ = 0.0f;
  bool pass_wanted_ = false;
  bool braking_ = false;
  int indicator_ = 0;
  int next_lane_ = -1;  // picked before the lane's end, so the indicator shows the way it turns
  bool lost_ = false;
  bool far_ = false;  // kinematic, far from every obstacle
  TrafficSpawner* spawner_ = nullptr;
};

class TrafficSpawner : public Component {
  ENG_COMPONENT(TrafficSpawner)
 public:
  std::shared_ptr<TrafficLanes> lanes;
  ObjectTemplate car_template;  // root gets a Rigidbody, a collider and a TrafficCar if it lacks them
  int amount = 0;               // the setting (0 none)
  int cars_per_amount = 5;
  int max_cars = 60;
  float spawn_min = 100.0f, spawn_max = 230.0f;
  float despawn_radius = 260.0f;
  float despawn_hidden = 240.0f;  // out of view and this far: gone (beyond where cars are placed)
  float spacing = 18.0f;         // no new car this close to another car or an obstacle
  double check_period = 0.25;
  std::vector<ObjectRef> obstacles;  // what cars keep clear of (the truck and its trailer)
  std::vector<ObjectRef> others;     // attached cars that are not pooled, seen by the pooled ones
  std::vector<ObjectRef> walkers;    // people out on the road (crossing it): every car stops short of them
  std::vector<ObjectRef> closures;   // road blocks: while one is shown, no car turns into a lane under it
  ObjectRef view;                    // the camera object; default: this object

  int target_cars() const;
  int active_cars() const;
  const std::vector<ObjectRef>& cars() const { return pool_; }
  // Spawns and despawns now, as a check would.
  void update_now();

  void on_first_run() override;
  void on_physics_step() override;
  void on_destroyed() override;

  // Something in front of `car` within `range`: the distance to it (bumper gap), else a large value.
  // `by_obstacle`: whether the nearest is one of the obstacles (standing or not).
  float clearance_ahead(const TrafficCar& car, float range, bool* by_obstacle = nullptr) const;
  // The cars near p in plan (pooled and attached, active), the one neighbour query of the
  // spawner: what a car keeps its distance from and looks at before passing. Read from a grid
  // made once a physics step, not from every car.
  void cars_near(Vec3 p, float radius, std::vector<const GameObject*>& out) const;
  // Whether `car` may pull out `width` metres to its left and drive `metres` there: no car in
  // that strip from just behind it to far enough ahead for oncoming traffic to close in meanwhile.
  bool passing_is_clear(const TrafficCar& car, float width, float metres) const;
  // How far past `car` the standing obstacle ahead of it reaches (its far end, plus room to pull
  // back in); 0 when none stands within `range` in its lane.
  float standing_obstacle_ahead(const TrafficCar& car, float range) const;
  // Whether an obstacle is level with `car`'s own lane (from a little behind it to just ahead):
  // a car passing it stays out until it is clear.
  bool rig_beside(const TrafficCar& car) const;
  // Whether a moving obstacle (the player's rig) will be at `p` within `seconds`, coming from
  // anywhere but right behind `car`: a car about to pull into a junction gives way to it.
  bool rig_coming(const TrafficCar& car, Vec3 p, float seconds) const;
  // The point of a rig's outline (its solid boxes, in plan) nearest to p, and that rig's velocity;
  // `gap` is large when there is none.
  struct RigNear {
    float gap = 1e9f;
    Vec3 at{0.0f};
    Vec3 velocity{0.0f};
  };
  RigNear rig_near(Vec3 p) const;
  // Whether a standing obstacle lies on lane `lane` between `s0` and `s1` metres along it, or a
  // shown road block closes it there.
  bool lane_blocked(int lane, float s0, float s1) const;
  static constexpr float kStandingSpeed = 1.0f;  // m/s: slower, an obstacle counts as standing
  // Plan metres from `p` to the nearest of the obstacles, along their length (a large value
  // without any).
  float obstacle_distance(Vec3 p) const;
  // The package's own draws (turns, spawn places), so traffic leaves the game's sequence alone.
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_.range(0, static_cast<int>(n))); }

 private:
  GameObject* make_car();
  bool spot_is_free(Vec3 p);
  // The obstacles' outlines in plan: points every 2 m along their length (each covering a metre
  // either way and `half_width` aside), and whether the obstacle stands.
  struct ObstaclePoint {
    Vec3 p;
    float half_width;
    bool standing;
  };
  // The obstacles' points of this physics step.
  const std::vector<ObstaclePoint>& obstacle_points() const;
  // An obstacle's extent along its forward axis and half its width, from its solid box colliders
  // (measured once per obstacle: a rig's shape does not change).
  struct ObstacleShape {
    ObjectRef object;
    float back = -3.0f, front = 3.0f, half_width = 1.25f;
  };
  const ObstacleShape& shape_of(const GameObject& o) const;
  // Where the cars (pooled and others) and the obstacles stand this physics step, taken when the
  // step first asks: in the step cars only set velocities, so where they stand holds.
  void take_places() const;
  mutable std::vector<ObstacleShape> shapes_;
  mutable std::vector<const GameObject*> near_scratch_;
  mutable std::vector<ObstaclePoint> rig_scratch_;
  double next_check_ = 0.0;
  std::vector<ObjectRef> pool_;
  Random random_{7};
  std::vector<Vec3> scratch_;
  struct Place {
    std::int64_t cell;
    const GameObject* car;
    Vec3 position, forward;
  };
  mutable std::vector<Place> grid_;              // the cars, sorted by cell
  mutable std::vector<ObstaclePoint> obstacle_points_;
  mutable std::uint64_t places_step_ = ~std::uint64_t{0};  // the physics step they were taken for
};

}  // namespace eng
