/*
 * Records named events in memory, passes them to the sinks and appends them to a file as JSON
 * lines. The descriptor fd_ decides whether the file takes part: while it is negative, log_event()
 * stops after memory and sinks. set_file() opens it and clears an earlier failure, and fail()
 * closes it, so one bad write ends file output until set_file() succeeds again.
 */
#include "platform/scene/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/regular_file.h"

namespace eng {

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // Bytes 0x80..0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms,
  // so they give 0. A lead byte of 0xE2 gives 3 and needs two more bytes in the string.
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (c > 0xF4 || n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  unsigned char c1 = b(i + 1);
  if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
  if (c == 0xED && c1 > 0x9F) return 0;  // surrogates
  if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
  if (c == 0xF4 && c1 > 0x8F) return 0;  // beyond U+10FFFF
  return n;
}
}  // namespace

std::string json_quote(const std::string& s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      std::size_t n = utf8_length(s, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(s, i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

Analytics::~Analytics() {
  if (fd_ >= 0) ::close(fd_);
}

bool Analytics::set_file(std::string path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = false;
  error_.clear();
  path_ = std::move(path);
  // The previous file is already closed here, so an empty path switches file output off and counts
  // as success.
  if (path_.empty()) return true;
  fd_ = OpenRegularForWrite(path_, O_WRONLY | O_APPEND | O_CREAT, error_);
  struct statvfs vfs {};
  if (fd_ < 0) {
    // OpenRegularForWrite was handed error_ for the reason, so only the flag is set here.
    failed_ = true;
  } else if (::fstatvfs(fd_, &vfs) == 0 && vfs.f_bavail == 0) {
    failed_ = true;
    error_ = "no space left for " + path_;
  }
  if (failed_ && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return !failed_;
}

void Analytics::fail(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = true;
  error_ = why;
  if (error_sink_) error_sink_("Analytics: " + why + "; later events of this run are not written to the file");
}

void Analytics::log_event(const std::string& name) {
  if (!enabled_) return;
  events_.push_back(name);
  for (auto& s : sinks_) s(name);
  // The event has already reached memory and the sinks, so a closed file costs only its line.
  if (fd_ < 0) return;
  double t = time_ ? time_() : 0.0;
  char tail[48];
  std::snprintf(tail, sizeof tail, ",\"time\":%.3f}\n", t);
  // The event "start" at 1.5 becomes {"event":"start","time":1.500} and a newline.
  std::string line = "{\"event\":" + json_quote(name) + tail;
  ssize_t n = ::write(fd_, line.data(), line.size());
  // A partly written line counts as a failure too; errno is read only for a negative result, since
  // a short write does not set it.
  if (n != static_cast<ssize_t>(line.size()))
    fail("cannot write " + path_ + ": " + (n < 0 ? std::strerror(errno) : "short write"));
}

int Analytics::count(const std::string& name) const {
  return static_cast<int>(std::count(events_.begin(), events_.end(), name));
}

}  // namespace eng
