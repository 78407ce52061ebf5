#pragma once
// Analytics: an event is a name. Each event is appended as a JSON line to the
// analytics file (when one is set) and kept in memory for tests.
//
// The file is an output that can fail: set_file() refuses a file it cannot
// append to (a folder, not a regular file, no space left) and says why; a
// later failed write is reported once through the error sink and the file is
// not written again this run (the events stay in memory and in the trace).
// Each line goes out in one write, so a killed game leaves whole lines.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Analytics {
 public:
  using Sink = std::function<void(const std::string&)>;
  Analytics() = default;
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;
  // Empty: memory only. Returns false (and error() says why) when the file
  // cannot take events.
  bool set_file(std::string path);
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void log_event(const std::string& name);
  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }
  void add_sink(Sink s) { sinks_.push_back(std::move(s)); }
  int count(const std::string& name) const;
  void set_time_source(std::function<double()> t) { time_ = std::move(t); }
  // Told once, when writing the file fails.
  void set_error_sink(Sink s) { error_sink_ = std::move(s); }
  // True once the file could not be opened or a write to it failed.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  void fail(const std::string& why);
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
  bool enabled_ = true;
  std::vector<std::string> events_;
  std::vector<Sink> sinks_;
  Sink error_sink_;
  std::function<double()> time_;
};

// JSON string literal for `s`, quotes included. Control bytes are escaped and
// bytes that are not valid UTF-8 become U+FFFD, so the result is always JSON.
std::string json_quote(const std::string& s);

}  // namespace eng
