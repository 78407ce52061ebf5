#pragma once
// The player's preference store: int, float and string values under text keys,
// kept in one SQLite file (WAL, synchronous=FULL).
//
// Contract:
// - An absent key, or one stored with another type, reads 0, 0.0 or "".
// - Reads go to the file each time; nothing is cached.
// - A write is committed to disk before it returns.
// - A damaged file is moved aside (never deleted) under "<name>.damaged-<n>",
//   an error is logged and the store starts empty.
// - When even a fresh file cannot be opened, the store falls back to memory
//   and logs an error, so the game still runs.
// - One game owns the file while it runs (exclusive lock). A second copy that
//   finds it held is not treated as damage: it keeps its progress in memory
//   and logs an error; the file is left untouched.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

enum class PrefType { Int, Float, String };

struct PrefEntry {
  std::string key;
  PrefType type;
  std::int64_t int_value = 0;
  double float_value = 0.0;
  std::string string_value;
};

class PrefStore {
 public:
  // An empty path (or ":memory:") keeps the store in memory: for tests.
  explicit PrefStore(const std::string& path = {}, Log* log = nullptr);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int get_int(std::string_view key) const;
  float get_float(std::string_view key) const;
  std::string get_string(std::string_view key) const;

  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  // Every stored key, sorted by key: for --print-prefs and tests.
  std::vector<PrefEntry> all() const;
  // Bumped by each write: lets tests see that nothing was written.
  std::uint64_t write_count() const { return writes_; }

  const std::string& path() const { return path_; }
  // Where a damaged file was moved, or empty.
  const std::string& quarantined_path() const { return quarantined_; }
  bool in_memory() const { return in_memory_; }

 private:
  struct Impl;
  bool open(const std::string& path);
  void quarantine(const std::string& path);
  void set_value(std::string_view key, int type, const void* value, int len);

  std::unique_ptr<Impl> impl_;
  Log* log_;
  std::string path_;
  std::string quarantined_;
  bool in_memory_ = false;
  bool busy_ = false;  // the last open failed because another connection holds the file
  std::uint64_t writes_ = 0;
};

}  // namespace eng
