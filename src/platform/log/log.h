#pragma once
// Plain text log at three levels. Every line goes to each attached sink;
// the console sink writes to stderr, the capture sink keeps lines for tests.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* to_string(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  Log();
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Console output is on by default; `quiet` turns off info lines on the console only.
  void set_console(bool on) { console_ = on; }
  void set_console_quiet(bool quiet) { console_quiet_ = quiet; }
  // Returns an id that `remove_sink` takes.
  int add_sink(Sink sink);
  void remove_sink(int id);

  // Lines kept since construction or the last `clear_captured`.
  const std::vector<LogLine>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view text) const;
  void set_capture(bool on) { capture_ = on; }

 private:
  bool console_ = true;
  bool console_quiet_ = false;
  bool capture_ = true;
  int next_id_ = 1;
  std::vector<std::pair<int, Sink>> sinks_;
  std::vector<LogLine> captured_;
};

}  // namespace eng
