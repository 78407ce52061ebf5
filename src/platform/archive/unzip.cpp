/*
 * Checks zip archives against limits on size, entry count and compression ratio, and unpacks them
 * in stages so that a refused archive changes nothing on disk. Both public functions open the
 * archive from bytes in memory and hand it to ReadAll, which inflates each file once; CheckZip
 * keeps only the verdict and the names, while UnzipToFolder also collects the contents. Once the
 * whole archive has passed, the entries are written to a temporary folder beside the destination
 * and then renamed into place one by one. Unpacking therefore holds the archive and its full
 * contents in memory together.
 */
#include "platform/archive/unzip.h"

#include <zip.h>

#include "platform/files/regular_file.h"

#include <unistd.h>

#include <memory>
#include <random>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kUnixFileType = 0170000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixDirectory = 0040000;

// Owns the open archive; zip_discard closes it without writing anything back and releases its
// source too.
struct Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};

// Opens an archive held in memory (the bytes must outlive `a`).
bool OpenFromMemory(const std::uint8_t* data, std::size_t size, Archive& a, std::string& why) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
  if (!src) {
    zip_error_fini(&err);
    why = "not a readable zip archive";
    return false;
  }
  a.z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!a.z) {
    // A failed open does not take over the source, so it is freed here; after a successful one the
    // archive owns it.
    zip_source_free(src);
    why = std::string("not a readable zip archive (") + zip_error_strerror(&err) + ")";
  }
  // Released only after the message is built, since zip_error_strerror returns text that belongs
  // to err.
  zip_error_fini(&err);
  return a.z != nullptr;
}

struct Entry {
  std::string name;
  bool directory = false;
  std::vector<std::uint8_t> bytes;
};

// Makes a name printable in an error message: control bytes become hex, so byte 0x1b comes out as
// \x1b. Other bytes pass unchanged, quotes included.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Reads every entry into memory under the limits; `out` null only checks.
UnzipResult ReadAll(zip_t* z, const UnzipLimits& limits, std::vector<Entry>* out) {
  // Each early return leaves ok false, and `out` may then hold the entries read so far, so a
  // caller must look at ok before using it.
  UnzipResult r;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  if (n < 0) return {false, "not a readable zip archive", {}};
  if (static_cast<std::uint64_t>(n) > limits.max_entries)
    return {false, "too many entries: " + std::to_string(n) + " (at most " + std::to_string(limits.max_entries) + ")", {}};
  std::uint64_t total = 0, total_compressed = 0;
  std::vector<std::uint8_t> buf(64 * 1024);
  for (zip_int64_t i = 0; i < n; ++i) {
    const zip_uint64_t idx = static_cast<zip_uint64_t>(i);
    // The raw flag returns the stored bytes without character set conversion, so the name checked
    // is the name later written.
    const char* raw = zip_get_name(z, idx, ZIP_FL_ENC_RAW);
    if (!raw) return {false, "entry " + std::to_string(i) + " has no readable name", {}};
    std::string name = raw;
    std::string bad = CheckEntryName(name);
    if (!bad.empty()) return {false, "entry " + Quote(name) + ": " + bad, {}};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, idx, 0, &st) != 0) return {false, "entry " + Quote(name) + ": unreadable header", {}};
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    bool directory = !name.empty() && name.back() == '/';
    if (zip_file_get_external_attributes(z, idx, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
      // Unix archivers keep the file mode in the upper 16 bits. A symbolic link's mode 0120777
      // masks to 0120000 and is refused; 0 means no type was recorded and passes.
      const std::uint32_t type = (attr >> 16) & kUnixFileType;
      if (type != 0 && type != kUnixRegular && type != kUnixDirectory)
        return {false, "entry " + Quote(name) + ": a link or special file", {}};
      if (type == kUnixDirectory) directory = true;
    }
    if (directory) {
      if (out) out->push_back({name, true, {}});
      continue;
    }
    // A missing size counts as 0, so an entry that then yields any byte is refused in the read
    // loop.
    const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (declared > limits.max_entry_bytes)
      return {false, "entry " + Quote(name) + ": " + std::to_string(declared) + " bytes, more than " +
                         std::to_string(limits.max_entry_bytes), {}};
    // With a ratio limit of 100, 10 compressed bytes may declare up to 1000. Counting at least one
    // compressed byte keeps the limit above zero when that size is 0 or missing.
    if (declared > limits.max_ratio * std::max<std::uint64_t>(compressed, 1))
      return {false, "entry " + Quote(name) + ": compression ratio above " + std::to_string(limits.max_ratio), {}};
    zip_file_t* f = zip_fopen_index(z, idx, 0);
    if (!f) return {false, "entry " + Quote(name) + ": " + zip_strerror(z), {}};
    // Closes the entry on every way out of this pass, including the error returns below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(f, zip_fclose);
    Entry e{name, false, {}};
    std::uint64_t got = 0;
    for (;;) {
      zip_int64_t k = zip_fread(f, buf.data(), buf.size());
      if (k < 0) return {false, "entry " + Quote(name) + ": damaged data (" + zip_file_strerror(f) + ")", {}};
      if (k == 0) break;
      got += static_cast<std::uint64_t>(k);
      // Counted, not trusted: a header may understate what inflates.
      if (got > declared || got > limits.max_entry_bytes || total + got > limits.max_total_bytes)
        return {false, "entry " + Quote(name) + ": inflates beyond its size or the archive's limit", {}};
      if (out) e.bytes.insert(e.bytes.end(), buf.begin(), buf.begin() + k);
    }
    // Together with the check in the loop this makes the inflated size equal the declared one
    // exactly.
    if (got != declared) return {false, "entry " + Quote(name) + ": shorter than its header says", {}};
    r.files.push_back(name);
    total += got;
    total_compressed += compressed;
    if (out) out->push_back(std::move(e));
  }
  // Entries without a compressed size were each allowed one byte above but add nothing to this
  // sum, so the archive as a whole can still fail.
  if (total > limits.max_ratio * std::max<std::uint64_t>(total_compressed, 1))
    return {false, "archive: compression ratio above " + std::to_string(limits.max_ratio), {}};
  r.ok = true;
  return r;
}

bool WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::string why;
  return WriteRegularFile(p, bytes.data(), bytes.size(), why);
}

}  // namespace

UnzipResult CheckZip(const std::uint8_t* data, std::size_t size, const UnzipLimits& limits) {
  if (size > limits.max_archive_bytes) return {false, "archive larger than " + std::to_string(limits.max_archive_bytes) + " bytes", {}};
  Archive a;
  std::string why;
  if (!OpenFromMemory(data, size, a, why)) return {false, why, {}};
  // Without an output list the contents are still inflated and counted, then dropped, so damaged
  // data is found here too.
  return ReadAll(a.z, limits, nullptr);
}

UnzipResult UnzipToFolder(const std::filesystem::path& zip, const std::filesystem::path& folder,
                          const UnzipLimits& limits) {
  // "dir/" and "dir" are the same folder; the temporary one goes beside it.
  const fs::path dest = folder.has_filename() ? folder : folder.parent_path();
  // Read whole first: the file is a regular one of bounded size, or refused.
  std::vector<std::uint8_t> bytes;
  std::string read_error;
  if (ReadRegularFile(zip, limits.max_archive_bytes, bytes, read_error) != ReadStatus::Ok)
    return {false, "not a readable zip archive (" + read_error + ")", {}};
  // Declared after `bytes` so that it is destroyed first; libzip reads from that buffer as long as
  // the archive is open.
  Archive a;
  std::string open_error;
  if (!OpenFromMemory(bytes.data(), bytes.size(), a, open_error)) return {false, open_error, {}};
  std::vector<Entry> entries;
  UnzipResult r = ReadAll(a.z, limits, &entries);
  if (!r.ok) return r;
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (ec) return {false, "cannot create " + dest.string() + ": " + ec.message(), {}};
  const fs::path root = fs::weakly_canonical(dest, ec);
  std::random_device rd;
  // Named after this process, so a later start knows a leftover of a game that is gone.
  const fs::path tmp = dest.parent_path() / (".unpack-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + "-" +
                                             dest.filename().string());
  // The message argument is built before the call, so it can quote `ec` even though remove_all
  // overwrites it here. Only the temporary folder is removed; files already renamed stay in place.
  auto fail = [&](std::string why) {
    fs::remove_all(tmp, ec);
    return UnzipResult{false, std::move(why), {}};
  };
  // create_directory returns false without an error when the folder already exists, which counts
  // as a failure too.
  if (!fs::create_directory(tmp, ec) || ec) return fail("cannot create a temporary folder beside " + dest.string());
  for (const Entry& e : entries) {
    const fs::path p = tmp / fs::path(e.name).lexically_normal();
    // Names were checked already; the resolved path must still stay inside.
    const fs::path rel = p.lexically_relative(tmp);
    // For "a/b" the relative path starts with "a"; one that climbed out of the temporary folder
    // would start with "..".
    if (rel.empty() || *rel.begin() == "..") return fail("entry " + Quote(e.name) + ": outside the folder");
    if (e.directory) {
      fs::create_directories(p, ec);
      if (ec) return fail("entry " + Quote(e.name) + ": " + ec.message());
      continue;
    }
    // An archive need not list a file's parent folders, so they are made here.
    fs::create_directories(p.parent_path(), ec);
    if (ec || !WriteFile(p, e.bytes)) return fail("entry " + Quote(e.name) + ": cannot be written");
  }
  // All written: move each file into place (a rename per file, replacing an older one).
  r.files.clear();
  // Directory entries are skipped, so a folder reaches the destination only as the parent of some
  // file.
  for (const Entry& e : entries) {
    if (e.directory) continue;
    const fs::path from = tmp / fs::path(e.name).lexically_normal();
    const fs::path to = root / fs::path(e.name).lexically_normal();
    fs::create_directories(to.parent_path(), ec);
    // A file cannot be renamed over a directory, so an old one goes first with all it holds. For a
    // symbolic link remove_all deletes the link, not what it points to.
    if (fs::is_symlink(to, ec) || fs::is_directory(to, ec)) fs::remove_all(to, ec);
    fs::rename(from, to, ec);
    // Holds the rename's result alone, as each call resets `ec`; a parent folder that could not be
    // made shows up here as a failed rename.
    if (ec) return fail("entry " + Quote(e.name) + ": cannot be moved into place: " + ec.message());
    r.files.push_back(e.name);
  }
  fs::remove_all(tmp, ec);
  return r;
}

}  // namespace eng
