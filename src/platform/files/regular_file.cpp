/*
 * Opens, reads and writes files through POSIX descriptors. Opens are non-blocking; except in
 * OpenOutput the type is then checked on the descriptor, and O_NONBLOCK is cleared before the
 * caller gets it. ReadInto builds on OpenForRead, WriteRegularFile on OpenRegularForWrite. A local
 * Fd owns the descriptor until release() hands it on, so early returns close it; their comma
 * expressions set `why`, then yield the failure value.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// In a failing return the message is built before this destructor runs, so close() cannot change
// errno first.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

std::string Errno(const std::filesystem::path& path, const char* what) {
  return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno);
}

// Reads the flags back first so that others, such as O_APPEND, survive F_SETFL.
bool Blocking(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  return fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

// `status` is set ahead of each step to the failure that step would mean, so an early return fills
// in only `why`.
int OpenForRead(const std::filesystem::path& path, std::string& why, std::uint64_t* size, ReadStatus& status) {
  status = ReadStatus::CannotOpen;
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) return why = Errno(path, "open"), -1;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return why = Errno(path, "read"), -1;
  status = ReadStatus::NotRegular;
  if (!S_ISREG(st.st_mode)) return why = path.string() + " is not a regular file", -1;
  status = ReadStatus::Failed;
  if (!Blocking(f.fd)) return why = Errno(path, "read"), -1;
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  status = ReadStatus::Ok;
  return f.release();
}

template <class Bytes>
ReadStatus ReadInto(const std::filesystem::path& path, std::size_t max_bytes, Bytes& out, std::string& why) {
  out.clear();
  std::uint64_t size = 0;
  ReadStatus status;
  Fd f{OpenForRead(path, why, &size, status)};
  if (f.fd < 0) return status;
  if (size > max_bytes) {
    why = path.string() + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) +
          " allowed";
    return ReadStatus::TooLarge;
  }
  out.resize(static_cast<std::size_t>(size));
  std::size_t at = 0;
  // read() may return less than asked, so `at` advances until the buffer is full. Bytes added
  // after fstat are not read; with 10 expected and 6 left, `got` is 6, then 0, and `out` is cut to
  // 6.
  while (at < out.size()) {
    const ssize_t got = ::read(f.fd, out.data() + at, out.size() - at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return why = Errno(path, "read"), ReadStatus::Failed;
    if (got == 0) break;  // it shrank meanwhile: what is there
    at += static_cast<std::size_t>(got);
  }
  out.resize(at);
  return ReadStatus::Ok;
}

}  // namespace

int OpenRegularForRead(const std::filesystem::path& path, std::string& why, std::uint64_t* size) {
  ReadStatus status;
  return OpenForRead(path, why, size, status);
}

ReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::string& out,
                           std::string& why) {
  return ReadInto(path, max_bytes, out, why);
}

ReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::vector<std::uint8_t>& out,
                           std::string& why) {
  return ReadInto(path, max_bytes, out, why);
}

int OpenRegularForWrite(const std::filesystem::path& path, int flags, std::string& why) {
  const mode_t mode = (flags & O_EXCL) ? 0600 : 0644;
  Fd f{::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode)};
  if (f.fd < 0) {
    // A pipe nobody reads answers ENXIO: say what it is.
    if (errno == ENXIO) return why = path.string() + " is not a regular file", -1;
    return why = Errno(path, "open"), -1;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return why = Errno(path, "open"), -1;
  if (!S_ISREG(st.st_mode)) return why = path.string() + " is not a regular file", -1;
  if (!Blocking(f.fd)) return why = Errno(path, "open"), -1;
  return f.release();
}

bool WriteRegularFile(const std::filesystem::path& path, const void* data, std::size_t size, std::string& why) {
  Fd f{OpenRegularForWrite(path, O_WRONLY | O_CREAT | O_TRUNC, why)};
  if (f.fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t at = 0;
  while (at < size) {
    const ssize_t put = ::write(f.fd, bytes + at, size - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return why = Errno(path, "write"), false;
    at += static_cast<std::size_t>(put);
  }
  // close() can report a write error that write() did not. release() comes first, or the
  // destructor would close the descriptor a second time.
  if (::close(f.release()) != 0) return why = Errno(path, "write"), false;
  return true;
}

std::FILE* OpenOutput(const std::filesystem::path& path, std::string& why) {
  // No fstat check here: a terminal or a pipe with a reader is accepted. O_NONBLOCK makes open()
  // fail with ENXIO on a pipe without one instead of waiting.
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644)};
  if (f.fd < 0) {
    if (errno == ENXIO) return why = path.string() + " is a pipe nobody reads", nullptr;
    return why = Errno(path, "open"), nullptr;
  }
  if (!Blocking(f.fd)) return why = Errno(path, "open"), nullptr;
  std::FILE* s = ::fdopen(f.fd, "wb");
  if (!s) return why = Errno(path, "open"), nullptr;
  // The stream now owns the descriptor and fclose() closes it; released earlier, it would leak
  // when fdopen() fails.
  f.release();
  return s;
}

}  // namespace eng
