#include "platform/prefs/pref_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"

namespace eng {

namespace {
constexpr int kInt = 0, kFloat = 1, kString = 2;
}

struct PrefStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  ~Impl() { close(); }
  void close() {
    if (read) sqlite3_finalize(read);
    if (write) sqlite3_finalize(write);
    if (db) sqlite3_close(db);
    read = write = nullptr;
    db = nullptr;
  }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

PrefStore::PrefStore(const std::string& path, Log* log) : impl_(std::make_unique<Impl>()), log_(log), path_(path) {
  if (path.empty() || path == ":memory:") {
    in_memory_ = true;
    open(":memory:");
    return;
  }
  if (open(path)) return;
  if (busy_) {
    // Another copy of the game holds the store: its data is fine, leave it be.
    if (log_) log_->error("Preference store: " + path + " is in use by another copy of the game; progress is kept in memory only this run");
    in_memory_ = true;
    open(":memory:");
    return;
  }
  // The file is unreadable as a store: keep it for the player, start afresh.
  quarantine(path);
  if (open(path)) return;
  if (log_) log_->error("Preference store: cannot open " + path + "; progress is kept in memory only this run");
  in_memory_ = true;
  open(":memory:");
}

PrefStore::~PrefStore() = default;

bool PrefStore::open(const std::string& path) {
  impl_->close();
  busy_ = false;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
    impl_->close();
    return false;
  }
  sqlite3_busy_timeout(impl_->db, 2000);
  // Reading the schema is what detects a file that is not a database.
  // One game owns its store: exclusive locking keeps reads free of file-lock
  // calls (WAL without shared memory). Every write is still committed at once.
  bool ok = impl_->exec("PRAGMA locking_mode=EXCLUSIVE;") && impl_->exec("PRAGMA journal_mode=WAL;") && impl_->exec("PRAGMA synchronous=FULL;") &&
            impl_->exec(
                "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                "value) WITHOUT ROWID;");
  if (ok) {
    sqlite3_stmt* check = nullptr;
    ok = sqlite3_prepare_v2(impl_->db, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (check) sqlite3_finalize(check);
  }
  ok = ok &&
       sqlite3_prepare_v2(impl_->db, "SELECT type, value FROM prefs WHERE key = ?1;", -1, &impl_->read, nullptr) ==
           SQLITE_OK &&
       sqlite3_prepare_v2(impl_->db,
                          "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;",
                          -1, &impl_->write, nullptr) == SQLITE_OK;
  if (!ok) {
    int rc = impl_->db ? sqlite3_errcode(impl_->db) : SQLITE_OK;
    busy_ = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    impl_->close();
  }
  return ok;
}

void PrefStore::quarantine(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target;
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
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  quarantined_ = target;
  if (log_) log_->error("Preference store: " + path + " is damaged; kept as " + target + ", starting from defaults");
}

int PrefStore::get_int(std::string_view key) const {
  sqlite3_stmt* s = impl_->read;
  if (!s) return 0;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int out = 0;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kInt) out = sqlite3_column_int(s, 1);
  sqlite3_reset(s);
  return out;
}

float PrefStore::get_float(std::string_view key) const {
  sqlite3_stmt* s = impl_->read;
  if (!s) return 0.0f;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  float out = 0.0f;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kFloat)
    out = static_cast<float>(sqlite3_column_double(s, 1));
  sqlite3_reset(s);
  return out;
}

std::string PrefStore::get_string(std::string_view key) const {
  sqlite3_stmt* s = impl_->read;
  if (!s) return {};
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  std::string out;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kString) {
    const unsigned char* t = sqlite3_column_text(s, 1);
    if (t) out.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, 1)));
  }
  sqlite3_reset(s);
  return out;
}

void PrefStore::set_value(std::string_view key, int type, const void* value, int len) {
  sqlite3_stmt* s = impl_->write;
  if (!s) return;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, type);
  if (type == kInt) sqlite3_bind_int(s, 3, *static_cast<const int*>(value));
  if (type == kFloat) sqlite3_bind_double(s, 3, *static_cast<const float*>(value));
  if (type == kString) sqlite3_bind_text(s, 3, static_cast<const char*>(value), len, SQLITE_STATIC);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  ++writes_;
  if (rc != SQLITE_DONE && log_)
    log_->error(std::string("Preference store: write of ") + std::string(key) + " failed: " + sqlite3_errmsg(impl_->db));
}

void PrefStore::set_int(std::string_view key, int value) { set_value(key, kInt, &value, 0); }
void PrefStore::set_float(std::string_view key, float value) { set_value(key, kFloat, &value, 0); }
void PrefStore::set_string(std::string_view key, std::string_view value) {
  set_value(key, kString, value.data(), static_cast<int>(value.size()));
}

std::vector<PrefEntry> PrefStore::all() const {
  std::vector<PrefEntry> out;
  if (!impl_->db) return out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "SELECT key, type, value FROM prefs ORDER BY key;", -1, &s, nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    PrefEntry e;
    e.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    int type = sqlite3_column_int(s, 1);
    e.type = type == kInt ? PrefType::Int : type == kFloat ? PrefType::Float : PrefType::String;
    if (type == kInt) e.int_value = sqlite3_column_int64(s, 2);
    if (type == kFloat) e.float_value = sqlite3_column_double(s, 2);
    if (type == kString) {
      const unsigned char* t = sqlite3_column_text(s, 2);
      if (t) e.string_value = reinterpret_cast<const char*>(t);
    }
    out.push_back(std::move(e));
  }
  sqlite3_finalize(s);
  return out;
}

}  // namespace eng
