#pragma once
// Keeps the world's static collider chunks in the physics world only near its rigid bodies (the
// truck, its trailer, anything else that moves or rests on the ground): a chunk is shown while a
// body is within `keep_radius` of its cell and hidden once every body is beyond
// `release_radius`, so physics holds what lies around the vehicles, never the whole map.
//
// The scene builds the chunks hidden; before the first frame the streamer shows those near the
// bodies there are, or every chunk when there are none yet, so that a vehicle made later finds
// ground wherever it appears. Then it checks after every physics step, working the chunks out
// again only when a body changed its plan cell of `cell` metres or the body count changed; with
// no bodies at all nothing is hidden.
//
// A chunk may name the triangle meshes its mesh colliders take (`parts`, `sources`): the streamer
// then copies them in just before it shows the chunk and frees the copies once it hides it, so
// the colliders of far chunks cost nothing but the one shared copy of the world's geometry.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "world/world_geometry.h"

namespace world {

class ColliderStreamer : public eng::Component {
  ENG_COMPONENT(ColliderStreamer)
 public:
  struct Chunk {
    glm::vec2 min{0.0f}, max{0.0f};  // plan bounds of its cell
    eng::ObjectRef object;           // holds the chunk's colliders
    std::vector<eng::ObjectRef> parts;          // objects with a MeshCollider, filled while shown
    std::vector<const TriangleMesh*> sources;   // what each part takes (outlives the streamer)
  };
  std::vector<Chunk> chunks;
  float keep_radius = 300.0f;
  float release_radius = 450.0f;
  float cell = 32.0f;
  // Layers of the bodies that need ground (AI cars that hold their own height need none).
  std::uint32_t body_layers = 0xffffffffu;

  void on_first_run() override;
  void on_physics_step() override;

  // Works the chunks out now from the current bodies.
  void update_now();
  int shown_chunks() const;

 private:
  static void show(Chunk& c, bool on);
  std::vector<eng::Vec3> bodies_;
  std::vector<std::int64_t> signature_, scratch_;
};

}  // namespace world
