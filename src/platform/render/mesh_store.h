#pragma once
// Static meshes parked in a scratch file until a renderer needs them: the world's render chunks
// are many and the truck sees few at a time. A parked mesh keeps its counts and bounds; its arrays
// come back through Mesh::reload when a renderer uploads it, and go again once uploaded.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/render/mesh.h"

namespace eng {

class MeshStore {
 public:
  // Makes the scratch file in `dir` (removed from the folder at once: it goes with the last
  // mesh that reads it). False when it cannot be made; park() then keeps meshes in memory.
  // The browser build makes none (its files are memory): true, and park() keeps them.
  bool open(const std::filesystem::path& dir);
  // Writes the mesh's packed vertices and indices to the file and frees them. False (the mesh
  // unchanged) without a file, for a mesh with plain vertices, or when the write fails.
  // After a write failed (a full disk, a file-size limit), every later park()
  // is refused at once; what was parked before stays readable.
  bool park(Mesh& m);
  bool full() const { return full_; }
  std::uint64_t bytes_parked() const { return end_; }

 private:
  std::shared_ptr<std::FILE> file_;
  std::uint64_t end_ = 0;
  bool full_ = false;
};

}  // namespace eng
