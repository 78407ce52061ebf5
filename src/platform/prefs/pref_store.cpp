#include "platform/prefs/pref_store.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/files/regular_file.h"
#include "platform/log/log.h"

namespace eng {

namespace {
// These numbers are stored in the type column, so changing one would make existing rows read as
// the wrong type or as missing.
constexpr int kInt = 0, kFloat = 1, kString = 2;
namespace fs = std::filesystem;

bool damage_code(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
bool busy_code(int rc) {
  rc &= 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}
std::string text_of(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
           : std::string();
}

// "" when the store and the journal files SQLite would open beside it are
// regular files (or absent), else which is not: a named pipe there would
// block the open or the first read for ever.
std::string not_regular(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
    const std::string p = path + suffix;
    const auto st = fs::status(p, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) return p;
  }
  return {};
}

// Opens `path` read-only and runs quick_check. The first try keeps a WAL
// store's index in memory (exclusive before the first read: no -shm file is
// created by looking); a WAL store without its -wal file cannot be read that
// way, and the second try reads it the ordinary way (the third as immutable).
int check_read_only(const std::string& path, sqlite3*& db, std::string& check, int busy_ms) {
  // The last connection tried is left in db even on failure, so the caller can still read its
  // error message and has to close it.
  int rc = SQLITE_OK;
  // In a read-only folder a WAL store can only be read as immutable, which
  // is right only while no -wal file holds part of it.
  std::error_code ec;
  bool whole = !fs::exists(path + "-wal", ec) || fs::file_size(path + "-wal", ec) == 0;
  std::string uri = "file:";
  // In a URI these three characters would start the query, the fragment or an escape: "a%b?.db"
  // becomes "file:a%25b%3f.db?immutable=1".
  for (char c : path) uri += c == '?' ? std::string("%3f") : c == '#' ? std::string("%23") : c == '%' ? std::string("%25") : std::string(1, c);
  uri += "?immutable=1";
  for (int attempt = 0; attempt < (whole ? 3 : 2); ++attempt) {
    if (db) sqlite3_close(db);
    db = nullptr;
    rc = attempt < 2 ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                     : sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) continue;
    sqlite3_busy_timeout(db, busy_ms);
    if (attempt == 0) sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    check.clear();
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      // Only the first row is read: "ok", or the first problem found. SQLITE_OK therefore means
      // the check ran, not that the file passed; callers must compare the text too.
      if (rc == SQLITE_ROW) {
        check = text_of(s, 0);
        rc = SQLITE_OK;
      } else {
        rc = sqlite3_extended_errcode(db);
      }
    }
    if (s) sqlite3_finalize(s);
    // Success, damage and a held lock are final answers. Other errors may come from the way the
    // file was opened, so the next attempt is made.
    if (rc == SQLITE_OK || damage_code(rc) || busy_code(rc)) break;
  }
  return rc;
}
}  // namespace

// Owns the connection and the two statements prepared on it. Statements go first in close(), since
// sqlite3_close refuses to close a connection that still has any.
struct PrefStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  ~Impl() { close(); }
  void close() {
    if (read) sqlite3_finalize(read);
    if (write) sqlite3_finalize(write);
    if (db) sqlite3_close(db);
    // Cleared so that close() can run again, from open() or the destructor, without freeing
    // anything twice.
    read = write = nullptr;
    db = nullptr;
  }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // Runs a one-row pragma and returns its text (empty on failure, rc set).
  std::string pragma(const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        out = text_of(s, 0);
        rc = SQLITE_OK;
      } else {
        rc = sqlite3_extended_errcode(db);
      }
    }
    if (s) sqlite3_finalize(s);
    return out;
  }
};

// Opens nothing; the public constructor and open_read_only each set up the connection themselves.
PrefStore::PrefStore(Log* log, std::string path) : impl_(std::make_unique<Impl>()), log_(log), path_(std::move(path)) {}

PrefStore::PrefStore(const std::string& path, Log* log) : PrefStore(log, path) {
  if (path.empty() || path == ":memory:") {
    open_memory(PrefState::Memory, "");
    return;
  }
  auto not_saved = [&](const std::string& why) {
    if (log_) log_->error("Preference store: " + path + " " + why + "; progress is kept in memory only this run");
    open_memory(PrefState::NotSaved, path + " " + why);
  };
  // A link is followed to a regular file; a link to nothing is not a place
  // to create the player's store silently.
  std::error_code ec;
  std::string real = path;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::path target = fs::canonical(path, ec);
    if (ec) {
      not_saved("is a link to " + fs::read_symlink(path, ec).string() + ", which does not exist");
      return;
    }
    real = target.string();
  }
  auto st = fs::status(real, ec);
  bool exists = fs::exists(st);
  if (const std::string odd = not_regular(real); !odd.empty()) {
    not_saved(odd == real ? "is not a regular file" : "has " + odd + " beside it, which is not a regular file");
    return;
  }

  std::string why;
  Probe p = exists && fs::file_size(real, ec) > 0 ? probe(real, why) : Probe::Fine;
  if (p == Probe::Fine) p = open(real, why);
  if (p == Probe::Fine) return;
  if (p == Probe::Held) {
    not_saved("is in use by another copy of the game");
    if (!copy_held_into_memory(real) && log_) log_->warning("Preference store: " + path + " could not be copied either");
    return;
  }
  if (p == Probe::Unusable) {
    not_saved("cannot be used (" + why + ")");
    // What the player has is still shown this run, as far as it can be read.
    if (!copy_into_memory(real) && log_) log_->warning("Preference store: " + path + " could not be read either");
    return;
  }
  // SQLite itself says the file is not a store: keep it for the player, start afresh.
  quarantine(real);
  if (quarantined_.empty()) {
    not_saved("is damaged and could not be moved aside");
    return;
  }
  if (open(real, why) == Probe::Fine) return;
  not_saved("cannot be created (" + why + ")");
}

std::unique_ptr<PrefStore> PrefStore::open_read_only(const std::string& path, std::string& error) {
  std::unique_ptr<PrefStore> s(new PrefStore(nullptr, path));
  auto fail = [&](const std::string& why) {
    error = path + " " + why;
    return nullptr;
  };
  std::error_code ec;
  if (!fs::exists(path, ec)) return fail("does not exist");
  if (const std::string odd = not_regular(path); !odd.empty())
    return fail(odd == path ? "is not a regular file" : "has " + odd + " beside it, which is not a regular file");
  std::string check;
  int rc = check_read_only(path, s->impl_->db, check, 500);
  if (busy_code(rc)) return fail("is in use by another copy of the game");
  if (rc != SQLITE_OK || check != "ok")
    return fail(std::string("cannot be read: ") + (rc != SQLITE_OK ? sqlite3_errmsg(s->impl_->db) : check));
  if (sqlite3_prepare_v2(s->impl_->db, "SELECT type, value FROM prefs WHERE key = ?1;", -1, &s->impl_->read, nullptr) !=
      SQLITE_OK) {
    // A store created but killed before its table was made holds nothing yet.
    int tables = -1;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(s->impl_->db, "SELECT count(*) FROM sqlite_master;", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      tables = sqlite3_column_int(q, 0);
    if (q) sqlite3_finalize(q);
    if (tables != 0) return fail(std::string("holds no preferences: ") + sqlite3_errmsg(s->impl_->db));
  }
  s->load_cache();
  s->status_ = {PrefState::NotSaved, path + " is open read-only"};
  return s;
}

// Ends each open level as a rollback while the members still exist, so callbacks waiting in
// settled_ run before the connection closes.
PrefStore::~PrefStore() {
  while (depth_ > 0) end(false);
}

// If even the memory database fails to open, the statements stay null: getters return zero or
// empty and setters return at once.
void PrefStore::open_memory(PrefState state, const std::string& reason) {
  in_memory_ = true;
  status_ = {state, reason};
  std::string why;
  open(":memory:", why);
  status_ = {state, reason};
}

// Looks at an existing file without writing to it: whether SQLite calls it
// damaged, or someone holds it. Anything else is left to the real open.
PrefStore::Probe PrefStore::probe(const std::string& path, std::string& why) {
  sqlite3* db = nullptr;
  std::string check;
  int rc = check_read_only(path, db, check, 1000);
  Probe out = Probe::Fine;
  if (damage_code(rc) || (rc == SQLITE_OK && check != "ok")) {
    // The message belongs to the connection, so it is copied before the close below.
    why = rc == SQLITE_OK ? check : sqlite3_errmsg(db);
    out = Probe::Damaged;
  } else if (busy_code(rc)) {
    out = Probe::Held;
  }
  if (db) sqlite3_close(db);
  return out;
}

PrefStore::Probe PrefStore::open(const std::string& path, std::string& why) {
  impl_->close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr);
  auto fail = [&](int code) {
    why = impl_->db ? sqlite3_errmsg(impl_->db) : sqlite3_errstr(code);
    impl_->close();
    if (damage_code(code)) return Probe::Damaged;
    return busy_code(code) ? Probe::Held : Probe::Unusable;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(impl_->db, 1000);
  if (sqlite3_db_readonly(impl_->db, "main") == 1) {
    impl_->close();
    why = "read-only";
    return Probe::Unusable;
  }
  // One game owns its store: exclusive locking keeps reads free of file-lock
  // calls (WAL without shared memory). Every write is still committed at once.
  std::string mode;
  if ((rc = impl_->exec("PRAGMA locking_mode=EXCLUSIVE;")) != SQLITE_OK) return fail(sqlite3_extended_errcode(impl_->db));
  mode = impl_->pragma("PRAGMA journal_mode=WAL;", rc);
  if (rc != SQLITE_OK) return fail(rc);
  if (mode != "wal" && mode != "memory" && log_)
    log_->warning("Preference store: " + path + " stays in journal mode " + mode);
#ifdef __EMSCRIPTEN__
  // The browser keeps a copy of the store's files at every commit (see
  // backend/web/web_storage.h): a short log keeps that copy small.
  impl_->exec("PRAGMA wal_autocheckpoint=16;");
  impl_->exec("PRAGMA journal_size_limit=65536;");
#endif
  if ((rc = impl_->exec("PRAGMA synchronous=FULL;")) != SQLITE_OK ||
      (rc = impl_->exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                        "value) WITHOUT ROWID;")) != SQLITE_OK)
    return fail(sqlite3_extended_errcode(impl_->db));
  if (!prepare()) return fail(sqlite3_extended_errcode(impl_->db));
  return Probe::Fine;
}

bool PrefStore::prepare() {
  const bool ok =
      sqlite3_prepare_v2(impl_->db, "SELECT type, value FROM prefs WHERE key = ?1;", -1, &impl_->read, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(impl_->db,
                         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;",
                         -1, &impl_->write, nullptr) == SQLITE_OK;
  if (ok) load_cache();
  return ok;
}

// Every row once, into the copy the reads come from. A value SQLite keeps in
// overflow pages costs each lookup that passes it in the tree a read of all of
// it, so no read of a frame goes to the file.
void PrefStore::load_cache() {
  cache_.clear();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "SELECT key, type, value, length(CAST(value AS BLOB)) FROM prefs;", -1, &s,
                         nullptr) != SQLITE_OK) {
    if (s) sqlite3_finalize(s);
    return;
  }
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) continue;
    Cell c;
    c.type = sqlite3_column_int(s, 1);
    if (c.type == kInt) c.i = sqlite3_column_int64(s, 2);
    if (c.type == kFloat) c.f = sqlite3_column_double(s, 2);
    if (c.type == kString) {
      c.oversized = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3)) > kMaxStringBytes;
      if (!c.oversized) c.s = text_of(s, 2);
    }
    cache_.emplace(text_of(s, 0), std::move(c));  // another tool's table may repeat a key: the first counts
  }
  sqlite3_finalize(s);
}

const PrefStore::Cell* PrefStore::cell(std::string_view key, int type) const {
  auto it = cache_.find(key);
  return it != cache_.end() && it->second.type == type ? &it->second : nullptr;
}

bool PrefStore::copy_into_memory(const std::string& path) {
  sqlite3* src = nullptr;
  std::string check;
  bool ok = check_read_only(path, src, check, 200) == SQLITE_OK && check == "ok";
  if (ok) {
    // The backup overwrites the whole destination, so the connection must already be the memory
    // database. A step of -1 copies all pages at once, and any result but SQLITE_DONE counts as
    // failure.
    sqlite3_backup* b = sqlite3_backup_init(impl_->db, "main", src, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    if (b) sqlite3_backup_finish(b);
  }
  if (src) sqlite3_close(src);
  // The copy brings its own schema: prepare again, or start empty.
  if (impl_->read) sqlite3_finalize(impl_->read);
  if (impl_->write) sqlite3_finalize(impl_->write);
  impl_->read = impl_->write = nullptr;
  bool prepared = prepare();
  // Preparation fails when the copied file has no fitting prefs table; reopening discards the copy
  // and gives an empty store, and the result is false.
  if (!prepared) {
    std::string why;
    open(":memory:", why);
  }
  return ok && prepared;
}

// The other game's lock keeps SQLite out of a held store, but not its bytes:
// the file and its -wal (the -wal first, so a checkpoint between the two
// loses nothing) are copied into a private folder and read from there.
bool PrefStore::copy_held_into_memory(const std::string& path) {
  constexpr std::size_t kMaxStoreBytes = 64u << 20;
  std::error_code ec;
  std::string folder = (fs::temp_directory_path(ec) / "longhaul-held-store-XXXXXX").string();
  if (ec || !::mkdtemp(folder.data())) return false;
  const std::string copy = folder + "/prefs.sqlite3";
  auto copy_file = [&](const std::string& from, const std::string& to) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    return ReadRegularFile(from, kMaxStoreBytes, bytes, why) == ReadStatus::Ok &&
           WriteRegularFile(to, bytes.data(), bytes.size(), why);
  };
  bool ok = !fs::exists(path + "-wal", ec) || copy_file(path + "-wal", copy + "-wal");
  ok = ok && copy_file(path, copy) && copy_into_memory(copy);
  fs::remove_all(folder, ec);
  return ok;
}

void PrefStore::quarantine(const std::string& path) {
  std::error_code ec;
  std::string target;
  // Takes the first free number, so earlier damaged copies survive: with -1 and -2 present, the
  // file becomes .damaged-3.
  for (int n = 1; n < 10000; ++n) {
    target = path + ".damaged-" + std::to_string(n);
    if (!fs::exists(target, ec)) break;
  }
  fs::rename(path, target, ec);
  if (ec) {
    if (log_) log_->error("Preference store: " + path + " is damaged and could not be moved aside: " + ec.message());
    return;
  }
  // The journal files belong to the damaged file; keep them with it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    // A journal left under the old name could be taken for part of the new store, and the damaged
    // file would lose data only its -wal holds.
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  quarantined_ = target;
  if (log_) log_->error("Preference store: " + path + " is damaged; kept as " + target + ", starting from defaults");
}

// Limits warnings to one per key, whatever the text, so a getter called every frame does not flood
// the log. A second, different problem with the same key stays silent.
void PrefStore::warn_once(std::string_view key, const std::string& text) const {
  if (warned_.find(key) != warned_.end()) return;
  warned_.emplace(key);
  if (log_) log_->warning("Preference store: " + std::string(key) + " " + text);
}

int PrefStore::get_int(std::string_view key) const {
  const Cell* c = cell(key, kInt);
  const std::int64_t v = c ? c->i : 0;
  if (v > INT_MAX || v < INT_MIN) {
    warn_once(key, "holds " + std::to_string(v) + ", beyond 32 bits; reading it as the nearest 32-bit value");
    return v > 0 ? INT_MAX : INT_MIN;
  }
  return static_cast<int>(v);
}

float PrefStore::get_float(std::string_view key) const {
  const Cell* c = cell(key, kFloat);
  const double v = c ? c->f : 0.0;
  if (!std::isfinite(v)) {
    warn_once(key, "holds a value that is not a finite number; reading 0");
    return 0.0f;
  }
  if (std::fabs(v) > FLT_MAX) {
    warn_once(key, "holds " + std::to_string(v) + ", beyond float range; reading the nearest float");
    return v > 0 ? FLT_MAX : -FLT_MAX;
  }
  return static_cast<float>(v);
}

// Out-of-range values give the fallback, not the nearest bound. A missing key reads as 0 first, so
// with 1..5 and fallback 3 it warns and returns 3.
int PrefStore::get_int(std::string_view key, int lo, int hi, int fallback) const {
  int v = get_int(key);
  if (v >= lo && v <= hi) return v;
  warn_once(key, "holds " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                     "; using " + std::to_string(fallback));
  return fallback;
}

// Both bounds are allowed values; the fallback is returned without being checked against them.
float PrefStore::get_float(std::string_view key, float lo, float hi, float fallback) const {
  float v = get_float(key);
  if (v >= lo && v <= hi) return v;
  warn_once(key, "holds " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                     "; using " + std::to_string(fallback));
  return fallback;
}

std::string PrefStore::get_string(std::string_view key) const {
  const Cell* c = cell(key, kString);
  if (!c) return {};
  if (c->oversized) {
    warn_once(key, "holds a string longer than " + std::to_string(kMaxStringBytes) + " bytes; reading it as empty");
    return {};
  }
  return c->s;
}

// Each failure is logged, but status_ changes only while it still reports saving, so a store that
// already reports otherwise keeps its earlier reason.
void PrefStore::write_failed(const std::string& what, const std::string& reason) {
  if (log_) log_->error("Preference store: " + what + " failed: " + reason);
  if (status_.saving()) status_ = {PrefState::WriteFailed, path_ + ": " + what + " failed: " + reason};
}

void PrefStore::set_value(std::string_view key, int type, const void* value, int len) {
  sqlite3_stmt* s = impl_->write;
  if (!s) return;
  if (type == kString && static_cast<std::size_t>(len) > kMaxStringBytes) {
    if (log_)
      log_->warning("Preference store: refused a string of " + std::to_string(len) + " bytes for " + std::string(key) +
                    " (at most " + std::to_string(kMaxStringBytes) + ")");
    return;
  }
  ++writes_;
  last_write_ok_ = false;
  if (injected_failure_) {
    if (depth_ > 0) doomed_ = true;
    write_failed("write of " + std::string(key), sqlite3_errstr(injected_failure_));
    return;
  }
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, type);
  if (type == kInt) sqlite3_bind_int64(s, 3, len == 8 ? *static_cast<const std::int64_t*>(value) : *static_cast<const int*>(value));
  if (type == kFloat) sqlite3_bind_double(s, 3, *static_cast<const float*>(value));
  if (type == kString) sqlite3_bind_text(s, 3, static_cast<const char*>(value), len, SQLITE_STATIC);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    if (depth_ > 0) doomed_ = true;
    write_failed("write of " + std::string(key), sqlite3_errmsg(impl_->db));
    return;
  }
  last_write_ok_ = true;
  Cell c;
  c.type = type;
  if (type == kInt) c.i = len == 8 ? *static_cast<const std::int64_t*>(value) : *static_cast<const int*>(value);
  if (type == kFloat) c.f = *static_cast<const float*>(value);
  if (type == kString) c.s.assign(static_cast<const char*>(value), static_cast<std::size_t>(len));
  cache_.insert_or_assign(std::string(key), std::move(c));
}

void PrefStore::set_int(std::string_view key, int value) { set_value(key, kInt, &value, 0); }
void PrefStore::set_int64_for_test(std::string_view key, std::int64_t value) { set_value(key, kInt, &value, 8); }
void PrefStore::set_float(std::string_view key, float value) { set_value(key, kFloat, &value, 0); }
void PrefStore::set_string(std::string_view key, std::string_view value) {
  set_value(key, kString, value.data(), static_cast<int>(value.size()));
}

void PrefStore::when_settled(std::function<void(bool)> f) {
  if (depth_ > 0)
    settled_.push_back(std::move(f));
  else
    f(last_write_ok_);
}

bool PrefStore::begin() {
  // The depth rises even when the result is false, so each begin() needs its end().
  if (depth_++ > 0) return !doomed_;
  doomed_ = false;
  if (!impl_->db) return true;
  // IMMEDIATE takes the write lock now, so a conflict shows up here and not at some later write.
  if (impl_->exec("BEGIN IMMEDIATE;") != SQLITE_OK) {
    doomed_ = true;
    write_failed("start of a transaction", sqlite3_errmsg(impl_->db));
  }
  return !doomed_;
}

bool PrefStore::end(bool commit) {
  if (depth_ == 0) return false;
  if (!commit) doomed_ = true;
  if (--depth_ > 0) return !doomed_;
  bool ok = !doomed_;
  if (impl_->db) {
    if (ok && injected_failure_) {
      write_failed("commit", sqlite3_errstr(injected_failure_));
      ok = false;
    } else if (ok && impl_->exec("COMMIT;") != SQLITE_OK) {
      write_failed("commit", sqlite3_errmsg(impl_->db));
      ok = false;
    }
    // A failed write may already have ended the transaction; then there is nothing to undo.
    if (!ok && !sqlite3_get_autocommit(impl_->db)) impl_->exec("ROLLBACK;");
    if (!ok) load_cache();  // what the file holds again
  }
  doomed_ = false;
  auto settled = std::move(settled_);
  settled_.clear();
  for (auto& f : settled) f(ok);
  return ok;
}

// Returns entries in key order; skipped, if given, counts rows whose type is none of the store's.
std::vector<PrefEntry> PrefStore::all(int* skipped) const {
  std::vector<PrefEntry> out;
  if (skipped) *skipped = 0;
  if (!impl_->db) return out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "SELECT key, type, value FROM prefs ORDER BY key;", -1, &s, nullptr) != SQLITE_OK)
    return out;
  // An error ends the loop just as the last row does, so the rows read up to then are returned.
  while (sqlite3_step(s) == SQLITE_ROW) {
    int type = sqlite3_column_type(s, 1) == SQLITE_INTEGER ? sqlite3_column_int(s, 1) : -1;
    if (type != kInt && type != kFloat && type != kString) {
      if (skipped) ++*skipped;
      continue;
    }
    PrefEntry e;
    e.key = text_of(s, 0);
    e.type = type == kInt ? PrefType::Int : type == kFloat ? PrefType::Float : PrefType::String;
    // Read at 64 bits, without the clamping and warning of get_int.
    if (type == kInt) e.int_value = sqlite3_column_int64(s, 2);
    if (type == kFloat) e.float_value = sqlite3_column_double(s, 2);
    if (type == kString) e.string_value = text_of(s, 2);
    out.push_back(std::move(e));
  }
  sqlite3_finalize(s);
  return out;
}

// The result of begin() is not lost: a failed start dooms the transaction, and commit() then
// returns false.
PrefTransaction::PrefTransaction(PrefStore& store) : store_(store) { store_.begin(); }

// Leaving the scope without commit(), by early return or exception, rolls back.
PrefTransaction::~PrefTransaction() {
  if (!done_) store_.end(false);
}

bool PrefTransaction::commit() {
  if (done_) return false;
  // Set before end() so that neither a second commit() nor the destructor ends a level belonging
  // to an outer transaction.
  done_ = true;
  return store_.end(true);
}

}  // namespace eng
