#include "platform/scene/analytics.h"

#include <algorithm>
#include <cstdio>

namespace eng {

std::string json_quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void Analytics::log_event(const std::string& name) {
  if (!enabled_) return;
  events_.push_back(name);
  for (auto& s : sinks_) s(name);
  if (path_.empty()) return;
  if (FILE* f = std::fopen(path_.c_str(), "a")) {
    double t = time_ ? time_() : 0.0;
    std::fprintf(f, "{\"event\":%s,\"time\":%.3f}\n", json_quote(name).c_str(), t);
    std::fclose(f);
  }
}

int Analytics::count(const std::string& name) const {
  return static_cast<int>(std::count(events_.begin(), events_.end(), name));
}

}  // namespace eng
