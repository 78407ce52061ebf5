#include "platform/scene/trace.h"

#include "platform/scene/analytics.h"

namespace eng {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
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
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  if (keep_) lines_.push_back(std::move(line));
}

}  // namespace eng
