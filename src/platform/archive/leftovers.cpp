// Leftovers of unpacks and downloads a killed game left behind (see unzip.h).
#include "platform/archive/unzip.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>
#include <vector>

namespace eng {

namespace fs = std::filesystem;

namespace {

// A pid of 0 or less means no owner could be read, and the item counts as abandoned at once; this
// process's own items never do.
bool LeftBehind(const std::filesystem::path& p, long pid) {
  if (pid <= 0 || pid == ::getpid()) return pid <= 0;
  // Signal 0 delivers nothing and only tests for existence; an error such as EPERM still means the
  // process is there.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  // A process of that number may be another program by now: a day is long enough.
  std::error_code ec;
  const auto age = fs::file_time_type::clock::now() - fs::last_write_time(p, ec);
  return !ec && age > std::chrono::hours(24);
}

}  // namespace

int RemoveLeftovers(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix) {
  std::error_code ec;
  int removed = 0;
  // Collected first and deleted after the loop, because it is unspecified what a directory
  // iterator returns once its folder changes.
  std::vector<fs::path> gone;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // With prefix ".unpack-" and suffix "-maps", ".unpack-123-456-maps" leaves "123-456", from
    // which from_chars reads 123 and stops at the dash.
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    long pid = 0;
    const auto [end, err] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
    if (err != std::errc() || (end != middle.data() + middle.size() && *end != '-')) pid = 0;
    if (LeftBehind(e.path(), pid)) gone.push_back(e.path());
  }
  for (const fs::path& p : gone) removed += fs::remove_all(p, ec) > 0 ? 1 : 0;
  return removed;
}

int RemoveStaleUnpacks(const std::filesystem::path& folder) {
  // Must reduce the folder the way UnzipToFolder does, or the suffix would not match the names
  // made there.
  const fs::path dest = folder.has_filename() ? folder : folder.parent_path();
  return RemoveLeftovers(dest.parent_path(), ".unpack-", "-" + dest.filename().string());
}

}  // namespace eng
