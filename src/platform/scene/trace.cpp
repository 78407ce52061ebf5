/*
 * Appends JSON lines stamped with game time and frame to a file, to memory or to both; after a
 * failed write it closes the file and goes on with memory alone.
 */
#include "platform/scene/trace.h"

#include <cerrno>
#include <cstring>

#include "platform/files/regular_file.h"
#include "platform/scene/analytics.h"

namespace eng {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::open(const std::string& path) {
  if (file_) std::fclose(file_);
  path_ = path;
  failed_ = false;
  error_.clear();
  file_ = OpenOutput(path, error_);
  if (!file_) failed_ = true;
  return file_ != nullptr;
}

void Trace::write(std::string_view type, const std::string& fields) {
  if (!active()) return;
  char head[96];
  std::snprintf(head, sizeof head, "{\"t\":%.3f,\"frame\":%llu,\"type\":", time_ ? *time_ : 0.0,
                static_cast<unsigned long long>(frame_ ? *frame_ : 0));
  std::string line = head + json_quote(std::string(type));
  if (!fields.empty()) line += "," + fields;
  line += "}";
  if (file_) {
    line += '\n';
    bool ok = std::fputs(line.c_str(), file_) >= 0;
    ok = std::fflush(file_) == 0 && ok;
    line.pop_back();
    if (!ok) {
      // errno is read before fclose(), which may overwrite it.
      int err = errno;
      std::fclose(file_);
      file_ = nullptr;
      failed_ = true;
      error_ = "cannot write " + path_ + ": " + std::strerror(err);
      // The sink may log, and a log line comes back here: the file is closed first.
      if (error_sink_) error_sink_("Trace: " + error_ + "; later lines of this run are lost");
    }
  }
  // The newline was popped above, so kept lines carry none. A log line written by the error sink
  // lands here ahead of the line that failed.
  if (keep_) lines_.push_back(std::move(line));
}

}  // namespace eng
