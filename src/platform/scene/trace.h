#pragma once
// The run's trace: one JSON line per thing that happened (scene loads,
// dialogues, analytics events, cash changes, log lines, results). Written
// only when a file is set; tests can also read the lines kept in memory.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Trace {
 public:
  ~Trace();
  // Returns false when the file cannot be opened.
  bool open(const std::string& path);
  void set_keep(bool keep) { keep_ = keep; }
  bool active() const { return file_ || keep_; }
  void set_clock(const double* time, const std::uint64_t* frame) {
    time_ = time;
    frame_ = frame;
  }

  // `fields` is a JSON object body without braces, e.g. "\"name\":\"Pause\",\"shown\":true".
  void write(std::string_view type, const std::string& fields);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::FILE* file_ = nullptr;
  bool keep_ = false;
  const double* time_ = nullptr;
  const std::uint64_t* frame_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace eng
