#pragma once
// The player's preference store: int, float and string values under text keys,
// kept in one SQLite file (WAL, synchronous=FULL).
//
// Contract:
// - An absent key, or one stored with another type, reads 0, 0.0 or "".
// - Reads come from a copy of what the file holds, made when it opens and
//   kept by every write (and made again when a transaction rolls back): they
//   read what the file holds, at no cost per read however large the file.
// - A write is committed to disk before it returns, unless a PrefTransaction
//   is open: then the writes of the scope are committed together, once.
// - Stored values are untrusted: an int outside 32 bits reads saturated, a
//   float that is not finite reads 0.0, one beyond float range saturated; the
//   ranged reads replace a value outside their range by their fallback; a
//   string longer than kMaxStringBytes reads empty (and such a string is not
//   written). Each bad key is reported once as a warning.
// - Only a file SQLite reports as not a database or corrupt (or that fails
//   quick_check, checked on a read-only connection before anything is
//   written) is moved aside, byte for byte, under "<name>.damaged-<n>"; an
//   error is logged and the store starts empty.
// - A file that cannot be used otherwise (read-only file or folder, full
//   disk, held by another copy of the game, a link to nothing, not a regular
//   file) is left untouched: the store runs in memory (starting from a copy of
//   what the file holds, a held one included, when it can be read), logs an
//   error and status() says why. A later failed write is logged and reported the same way.
// - A link to a regular file is followed: the store lives in the target, and
//   a damaged target is moved aside next to it. A dangling link is refused.
// - One game owns the file while it runs (exclusive lock).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

enum class PrefState {
  Saved,        // every write reaches the file
  Memory,       // a memory store was asked for
  NotSaved,     // the file could not be used: progress lives in memory, the file is untouched
  WriteFailed,  // the file is open but a write failed: the file holds less than was played
};

struct PrefStatus {
  PrefState state = PrefState::Saved;
  std::string reason;  // empty while all is well
  // False when progress of this run is (or may be) not on disk.
  bool saving() const { return state == PrefState::Saved || state == PrefState::Memory; }
};

class PrefStore {
 public:
  static constexpr std::size_t kMaxStringBytes = 1024;

  // An empty path (or ":memory:") keeps the store in memory: for tests.
  explicit PrefStore(const std::string& path = {}, Log* log = nullptr);
  // Opens an existing store without writing anything (for --print-prefs);
  // null with `error` set when it cannot be read (held, damaged, missing).
  static std::unique_ptr<PrefStore> open_read_only(const std::string& path, std::string& error);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int get_int(std::string_view key) const;
  float get_float(std::string_view key) const;
  std::string get_string(std::string_view key) const;
  // A stored value outside [lo, hi] (or not finite) reads `fallback`.
  int get_int(std::string_view key, int lo, int hi, int fallback) const;
  float get_float(std::string_view key, float lo, float hi, float fallback) const;

  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  // Runs `f` once the open transaction has ended, or at once when none is
  // open: for reports of what was stored. `f` learns whether the writes before
  // it landed (the transaction committed, or the last write outside one
  // succeeded); when not, the store holds what it held before them.
  void when_settled(std::function<void(bool landed)> f);
  bool in_transaction() const { return depth_ > 0; }

  // Every stored key, sorted by key: for --print-prefs and tests. Rows of
  // unknown type are left out and counted in `skipped`.
  std::vector<PrefEntry> all(int* skipped = nullptr) const;
  // Bumped by each write: lets tests see that nothing was written.
  std::uint64_t write_count() const { return writes_; }

  const std::string& path() const { return path_; }
  // Where a damaged file was moved, or empty.
  const std::string& quarantined_path() const { return quarantined_; }
  bool in_memory() const { return in_memory_; }
  const PrefStatus& status() const { return status_; }

  // Test seam: every later write and commit fails with this SQLite result
  // code (0 clears it), as a full disk would make it.
  void fail_writes_for_test(int sqlite_code) { injected_failure_ = sqlite_code; }
  // Test seam: stores an int beyond 32 bits, as another tool could.
  void set_int64_for_test(std::string_view key, std::int64_t value);

 private:
  friend class PrefTransaction;
  struct Impl;
  enum class Probe { Fine, Damaged, Held, Unusable };
  PrefStore(Log* log, std::string path);
  Probe probe(const std::string& path, std::string& why);
  Probe open(const std::string& path, std::string& why);
  void open_memory(PrefState state, const std::string& reason);
  bool prepare();
  bool copy_into_memory(const std::string& path);
  bool copy_held_into_memory(const std::string& path);
  void quarantine(const std::string& path);
  void set_value(std::string_view key, int type, const void* value, int len);
  void write_failed(const std::string& what, const std::string& reason);
  void warn_once(std::string_view key, const std::string& text) const;
  bool begin();
  bool end(bool commit);

  std::unique_ptr<Impl> impl_;
  Log* log_;
  std::string path_;
  std::string quarantined_;
  bool in_memory_ = false;
  PrefStatus status_;
  std::uint64_t writes_ = 0;
  int depth_ = 0;
  bool doomed_ = false;  // a write of the open transaction failed or a scope left without commit
  int injected_failure_ = 0;
  bool last_write_ok_ = true;  // of the last write outside a transaction
  std::vector<std::function<void(bool)>> settled_;
  mutable std::set<std::string, std::less<>> warned_;
  // What the store holds, read once when it opens and kept by every write
  // (the game owns the file: nobody else writes it meanwhile).
  struct Cell {
    int type = -1;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;
    bool oversized = false;  // a string longer than kMaxStringBytes, not held here
  };
  std::map<std::string, Cell, std::less<>> cache_;
  void load_cache();
  const Cell* cell(std::string_view key, int type) const;
};

// All writes between construction and commit() land together or not at all.
// Nested scopes join the outermost one; a scope left without commit() makes
// the whole transaction roll back. Reads inside see the pending values.
class PrefTransaction {
 public:
  explicit PrefTransaction(PrefStore& store);
  ~PrefTransaction();
  PrefTransaction(const PrefTransaction&) = delete;
  PrefTransaction& operator=(const PrefTransaction&) = delete;
  // The outermost scope commits (synchronous=FULL, one sync); returns false
  // when the writes did not reach the file (they are rolled back). An inner
  // scope returns whether the transaction is still intact.
  bool commit();

 private:
  PrefStore& store_;
  bool done_ = false;
};

}  // namespace eng
