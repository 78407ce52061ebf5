#pragma once
// Analytics: an event is a name. Each event is appended as a JSON line to the
// analytics file (when one is set) and kept in memory for tests.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Analytics {
 public:
  using Sink = std::function<void(const std::string&)>;
  void set_file(std::string path) { path_ = std::move(path); }
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void log_event(const std::string& name);
  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }
  void add_sink(Sink s) { sinks_.push_back(std::move(s)); }
  int count(const std::string& name) const;
  void set_time_source(std::function<double()> t) { time_ = std::move(t); }

 private:
  std::string path_;
  bool enabled_ = true;
  std::vector<std::string> events_;
  std::vector<Sink> sinks_;
  std::function<double()> time_;
};

// JSON string literal for `s`, quotes included.
std::string json_quote(const std::string& s);

}  // namespace eng
