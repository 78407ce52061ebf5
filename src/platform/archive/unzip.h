#pragma once
// Unpacking zip archives that came from outside, with libzip.
//
// The whole archive is checked before anything is written: every entry name
// must be a plain relative path (no leading "/", no "..", no backslash, no
// drive letter, no empty or "." part, no control characters), no entry may be
// a link or another special file, and the entry count, each entry's size,
// the total size and the compression ratio stay under the limits. Sizes are
// counted while inflating, so an archive that lies about them is refused as
// well. Files are written into a fresh temporary folder beside `dest` and
// moved into `dest` only when all of them are whole; on any refusal `dest` is
// left exactly as it was and the reason says which entry and why.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct UnzipLimits {
  std::size_t max_entries = 64;
  std::uint64_t max_entry_bytes = 8u << 20;
  std::uint64_t max_total_bytes = 32u << 20;
  std::uint64_t max_ratio = 100;  // uncompressed / compressed, per entry and overall
  std::size_t max_archive_bytes = 32u << 20;  // the archive file itself
};

struct UnzipResult {
  bool ok = false;
  std::string reason;               // why the archive was refused
  std::vector<std::string> files;   // file entries written (checked, for CheckZip), relative to dest
};

// "" when `name` is a safe relative entry name, else why not.
std::string CheckEntryName(std::string_view name);

// Checks (and inflates into memory, without writing) an archive held in memory.
UnzipResult CheckZip(const std::uint8_t* data, std::size_t size, const UnzipLimits& limits = {});

// Unpacks the archive file `zip` (a regular file of at most
// `limits.max_archive_bytes`) into the folder `dest` (created if missing).
UnzipResult UnzipToFolder(const std::filesystem::path& zip, const std::filesystem::path& dest,
                          const UnzipLimits& limits = {});

// Removes what a killed unpack into `dest` left beside it (its temporary
// folder), once the process that made it is gone. Returns how many went.
int RemoveStaleUnpacks(const std::filesystem::path& dest);

// Removes entries of `folder` named prefix + <process id> [+ "-" ...] + suffix
// whose process is gone (or that are more than a day old), with what they hold.
int RemoveLeftovers(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix);

}  // namespace eng
