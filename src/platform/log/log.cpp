#include "platform/log/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

Log::Log() = default;

void Log::write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  if (console_ && !(console_quiet_ && level == LogLevel::Info)) {
    std::fprintf(stderr, "[%s] %s\n", to_string(level), line.text.c_str());
  }
  // Sinks may add or remove sinks; iterate over a copy of the ids.
  auto sinks = sinks_;
  for (auto& [id, sink] : sinks) sink(line);
  // Bound the capture so a long headless run cannot grow without limit.
  if (capture_) {
    if (captured_.size() >= 100000) captured_.erase(captured_.begin(), captured_.begin() + 50000);
    captured_.push_back(std::move(line));
  }
}

int Log::add_sink(Sink sink) {
  sinks_.emplace_back(next_id_, std::move(sink));
  return next_id_++;
}

void Log::remove_sink(int id) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](auto& s) { return s.first == id; }), sinks_.end());
}

bool Log::contains(std::string_view text) const {
  return std::any_of(captured_.begin(), captured_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace eng
