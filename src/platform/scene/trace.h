#pragma once
// The run's trace: one JSON line per thing that happened (scene loads,
// dialogues, analytics events, cash changes, log lines, results). Written
// only when a file is set; tests can also read the lines kept in memory.
// Each line is flushed at once. A failed write is reported once through the
// error sink; the file is not written again (lines are still kept).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Trace {
 public:
  ~Trace();
  // Returns false (and error() says why) when the file cannot be opened.
  bool open(const std::string& path);
  void set_keep(bool keep) { keep_ = keep; }
  bool active() const { return file_ || keep_; }
  void set_clock(const double* time, const std::uint64_t* frame) {
    time_ = time;
    frame_ = frame;
  }
  void set_error_sink(std::function<void(const std::string&)> s) { error_sink_ = std::move(s); }

  // `fields` is a JSON object body without braces, e.g. "\"name\":\"Pause\",\"shown\":true".
  void write(std::string_view type, const std::string& fields);
  const std::vector<std::string>& lines() const { return lines_; }
  // True once opening or writing the file failed.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
  std::string error_;
  bool keep_ = false;
  const double* time_ = nullptr;
  const std::uint64_t* frame_ = nullptr;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> error_sink_;
};

}  // namespace eng
