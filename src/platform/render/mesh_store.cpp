#include "platform/render/mesh_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

#include "platform/files/regular_file.h"

namespace eng {

namespace {
bool read_at(std::FILE* f, std::uint64_t at, void* out, std::size_t bytes) {
  if (bytes == 0) return true;
  if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0) return false;
  return std::fread(out, 1, bytes, f) == bytes;
}
}  // namespace

bool MeshStore::open(const std::filesystem::path& dir) {
#ifdef __EMSCRIPTEN__
  // A browser's files are its page's memory too, and a growing one is copied
  // as it grows: the meshes wait in memory as they are, at no extra cost.
  (void)dir;
  return true;
#endif
  static std::atomic<unsigned> serial{0};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A name no other store (of this run or another) uses at the same time.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path path =
      dir / ("meshes-" + std::to_string(stamp) + "-" + std::to_string(serial++) + ".scratch");
  std::string why;
  const int fd = OpenRegularForWrite(path, O_RDWR | O_CREAT | O_EXCL, why);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::filesystem::remove(path, ec);  // the open file stays readable
  file_ = std::shared_ptr<std::FILE>(f, [](std::FILE* p) { std::fclose(p); });
  end_ = 0;
  return true;
}

bool MeshStore::park(Mesh& m) {
  if (!file_ || full_ || !m.vertices.empty() || m.indices.empty()) return false;
  const std::uint64_t at = end_;
  const std::size_t nv = m.packed_vertices.size(), ni = m.indices.size();
  const std::size_t vbytes = nv * sizeof(PackedVertex), ibytes = ni * sizeof(std::uint32_t);
  std::FILE* f = file_.get();
  if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 || std::fwrite(m.packed_vertices.data(), 1, vbytes, f) != vbytes ||
      std::fwrite(m.indices.data(), 1, ibytes, f) != ibytes || std::fflush(f) != 0) {
    // A full disk (ENOSPC) or a file-size limit (EFBIG): later meshes stay in memory.
    full_ = true;
    std::clearerr(f);
    return false;
  }
  end_ += vbytes + ibytes;
  std::vector<PackedVertex>().swap(m.packed_vertices);
  std::vector<std::uint32_t>().swap(m.indices);
  m.released_indices = static_cast<std::uint32_t>(ni);
  m.reload = [file = file_, at, nv, ni](Mesh& into) {
    into.packed_vertices.resize(nv);
    into.indices.resize(ni);
    if (read_at(file.get(), at, into.packed_vertices.data(), nv * sizeof(PackedVertex)) &&
        read_at(file.get(), at + nv * sizeof(PackedVertex), into.indices.data(), ni * sizeof(std::uint32_t)))
      return true;
    std::vector<PackedVertex>().swap(into.packed_vertices);
    std::vector<std::uint32_t>().swap(into.indices);
    return false;
  };
  return true;
}

}  // namespace eng
