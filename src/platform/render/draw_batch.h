#pragma once
// Inside the renderer: draws that take many materials and many copies in one call.
//
// The mesh program reads each vertex's material from a table of slots (gl_programs.cpp). A
// renderer's consecutive opaque sub-meshes whose materials can share a draw make a run; the runs
// of every shown renderer that draws the same mesh, sub-meshes and face culling under the same
// lights are one batch: one instanced draw with a copy per renderer, each copy reading its own
// materials from the table. So a chunk of the world with twenty materials is one draw, and every
// signal lamp, traffic car wheel or wall block of a frame that shares a mesh is one draw too.
//
// Materials share a draw unless they are transparent or have a texture no array can keep (a
// render target, or a size and sampling beyond the arrays: see TextureArrays); such a material
// draws alone, with its own texture. Nothing else about a mesh or material needs to be set for
// it to batch.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/gl_resources.h"

namespace eng::gl {

// The program's material slots. Uploads only what differs from what the program holds.
class SlotTable {
 public:
  SlotTable(const MeshProgram& p, GpuCache& gpu) : p_(p), gpu_(gpu) {}
  // Forget what the program holds (a new camera; materials may have changed since).
  void reset() { held_.clear(); }
  // The scene's rain (wetness) and lying snow, 0..1: each slot takes them as far as its material
  // responds to the weather.
  void set_weather(float wetness, float snow) {
    if (wetness == wetness_ && snow == snow_) return;
    wetness_ = wetness;
    snow_ = snow;
    held_.clear();
  }
  // `mats` into slots 0..n-1 (n at most kMaterialSlots).
  void set(const std::vector<const Material*>& mats);
  void set_single(const Material& m) {
    single_[0] = &m;
    set(single_);
  }
  // Where a material's texture comes from in a draw: its array (0 and up), none (-1), or a texture
  // of its own that the draw binds (-2).
  int texture_source(const Material& m, int* layer = nullptr);

 private:
  const MeshProgram& p_;
  GpuCache& gpu_;
  std::vector<const Material*> held_;
  std::vector<const Material*> single_{nullptr};
  float wetness_ = 0.0f, snow_ = 0.0f;
};

// The local lights a draw takes: indices into the frame's lights, nearest first.
struct LightSet {
  int count = 0;
  std::array<int, kMaxLights> index{};
  bool operator==(const LightSet& o) const {
    if (count != o.count) return false;
    for (int i = 0; i < count; ++i)
      if (index[static_cast<std::size_t>(i)] != o.index[static_cast<std::size_t>(i)]) return false;
    return true;
  }
};

// Sub-meshes first..last of a mesh drawn in one call.
struct Run {
  int first = 0, last = 0;
  SubMesh range;  // their indices
  bool double_sided = false;
  const Material* own_texture = nullptr;  // the material whose own texture the run binds, if any
};

// The runs of a renderer's opaque sub-meshes in order; `transparent` gets the sub-meshes that
// draw later (transparent), and sub-meshes that add nothing now are left out.
void opaque_runs(const MeshRenderer& mr, const Mesh& mesh, std::uint32_t uploaded, SlotTable& slots,
                 std::vector<Run>& runs, std::vector<int>& transparent);

// The material sub-mesh `s` draws with: the last one serves those beyond.
const Material& material_for(const MeshRenderer& mr, int s);

// Copies of runs gathered in draw order and drawn as batches.
class Batches {
 public:
  struct Batch {
    const void* geometry = nullptr;  // the upload its copies draw
    GLuint stream_vao = 0;
    Run run;
    LightSet lights;
    std::vector<const Material*> table;
    std::vector<StreamedCopy> copies;
  };

  void clear() {
    batches_.clear();
    index_.clear();
  }
  // One copy of `run` of the uploaded `geometry` (drawn through `stream_vao`) at `model`, with
  // its renderer's materials. `with_materials` false: a depth draw, which needs none.
  void add(const void* geometry, GLuint stream_vao, const Run& run, const LightSet& lights, const Mat4& model,
           const MeshRenderer* mr, bool with_materials = true);
  // Uploads every copy to the stream buffer; each batch then draws from its offset.
  void upload(GLuint stream_buffer);
  std::vector<Batch>& batches() { return batches_; }
  std::size_t offset(std::size_t batch) const { return offsets_[batch]; }

 private:
  struct Key {
    const void* geometry;
    int first, last;
    std::uint32_t index_first, index_count;
    bool double_sided;
    const Texture* own;
    LightSet lights;
    bool operator==(const Key& o) const {
      return geometry == o.geometry && first == o.first && last == o.last && index_first == o.index_first &&
             index_count == o.index_count && double_sided == o.double_sided && own == o.own && lights == o.lights;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  std::vector<Batch> batches_;
  std::unordered_map<Key, std::size_t, KeyHash> index_;  // the batch that takes a key's next copy
  std::vector<std::size_t> offsets_;                      // bytes into the stream buffer, by batch
  std::vector<StreamedCopy> all_;
};

// Draws indices `range` of the bound vertex array, once per copy when `copies` > 0.
void draw_range(SubMesh range, GLsizei copies = 0);

}  // namespace eng::gl
