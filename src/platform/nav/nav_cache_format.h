#pragma once
// Layout of a navmesh cache file, for the loader, its tests and its fuzz target.
//
//   CacheFileHeader, then `tiles` times: uint32 byte size, Detour tile data of that size.
//
// The checksum is FNV-1a over the whole file with the checksum field read as zero, so it covers
// the header, the bake settings, the key and every tile. It only catches damage: anyone can
// recompute it, so every tile is also checked against Detour's layout before Detour sees it.
#include <cstddef>
#include <cstdint>

namespace eng::nav::cache {

// Bumped whenever the bake or the file layout changes, so old cache files stop matching.
constexpr uint32_t kFormatVersion = 3;
constexpr char kMagic[4] = {'L', 'H', 'N', 'V'};
// Generous for any world this game ships (an 8 km map is about 2 MiB), small enough that a
// forged or runaway file never costs a start more than a quick refusal.
constexpr uint64_t kMaxFileBytes = 256ull << 20;
constexpr uint32_t kMaxTileBytes = 64u << 20;

struct CacheFileHeader {
  char magic[4];
  uint32_t version;
  uint64_t key;            // hash of the input geometry and settings
  uint64_t checksum;
  uint64_t payload_bytes;  // bytes after this header
  uint32_t tiles;
  int32_t tile_size;       // bake settings the tiles were made with
  float settings[10];
  float orig[3];           // dtNavMeshParams
  float tile_width;
  float tile_height;
  int32_t max_tiles;
  int32_t max_polys;
  uint32_t reserved;
};
static_assert(sizeof(CacheFileHeader) == 112, "no padding: every byte is covered by the checksum");
constexpr std::size_t kChecksumOffset = offsetof(CacheFileHeader, checksum);

inline uint64_t fnv1a(uint64_t h, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Checksum of a whole file's bytes (the checksum field itself counts as zeros).
inline uint64_t file_checksum(const unsigned char* data, std::size_t n) {
  uint64_t h = 1469598103934665603ull;
  if (n < kChecksumOffset + 8) return fnv1a(h, data, n);
  h = fnv1a(h, data, kChecksumOffset);
  static const unsigned char zeros[8] = {};
  h = fnv1a(h, zeros, 8);
  return fnv1a(h, data + kChecksumOffset + 8, n - kChecksumOffset - 8);
}

}  // namespace eng::nav::cache
