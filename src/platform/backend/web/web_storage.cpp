/*
 * Ties a folder of the in-memory file system to IndexedDB, with JavaScript doing the work and C++
 * deciding when. Mounting returns at once; its outcome comes back through
 * longhaul_storage_mounted, which runs the callback parked in g_mounted. Writes asked for by
 * PersistentFolder::frame and by the page-hide listeners meet in web_persist. They share
 * Module.longhaulStore, which exists only after a successful FS.mount, so a persist before that
 * does nothing.
 */
#include "platform/backend/web/web_storage.h"

#include <emscripten.h>

#include <utility>

#include "platform/scene/world.h"

namespace eng {

namespace {

std::function<void(bool, std::string)> g_mounted;

constexpr double kPersistEveryMs = 5000.0;

EM_JS(void, web_mount_idbfs, (const char* dir), {
  var path = UTF8ToString(dir);
  var finish = function(ok, why) {
    // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte. The buffer can be
    // freed right after the call because the C++ side copies the text into a std::string.
    var n = lengthBytesUTF8(why) + 1, m = _malloc(n);
    stringToUTF8(why, m, n);
    Module._longhaul_storage_mounted(ok, m);
    _free(m);
  };
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    finish(0, "cannot mount " + path + ": " + e);
    return;
  }
  Module.longhaulStore = {busy: false, again: false, done: 0, failed: "", dir: path, seq: 0};
  FS.syncfs(true, function(err) {
    // A copy a closed tab left behind is newer than what IndexedDB holds.
    try {
      var kept = localStorage.getItem("longhaul-store:" + path);
      if (kept) {
        var files = JSON.parse(kept).files;
        for (var name in files) {
          var bin = atob(files[name]), bytes = new Uint8Array(bin.length);
          for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
          FS.writeFile(path + "/" + name, bytes);
        }
        // Store files missing from the copy must go: a journal loaded from IndexedDB would belong
        // to another state of the database than the one just restored. The copy itself stays in
        // localStorage until a later persist has landed.
        for (var old of FS.readdir(path))
          if (old.indexOf("prefs.sqlite3") === 0 && old.indexOf(".damaged") < 0 && !(old in files))
            FS.unlink(path + "/" + old);
      }
    } catch (e) {
      console.error("Preference store: the copy a closed tab left cannot be read: " + e);
    }
    finish(err ? 0 : 1, err ? String(err) : "");
  });
  // A page being hidden may be closed next: write what is there.
  document.addEventListener("visibilitychange", function() {
    if (document.visibilityState === "hidden") Module._longhaul_persist();
  });
  window.addEventListener("pagehide", function() { Module._longhaul_persist(); });
});

// Each call takes a new seq, and its landed() drops the localStorage copy only if no newer call
// has replaced it: when persist 4 lands after persist 5 wrote its copy, the copy stays.
EM_JS(void, web_persist, (), {
  var s = Module.longhaulStore;
  if (!s) return;
  // The store's files, as they stand, where the browser keeps them at once.
  var seq = ++s.seq, key = "longhaul-store:" + s.dir;
  try {
    var files = {};
    for (var name of FS.readdir(s.dir)) {
      if (name.indexOf("prefs.sqlite3") !== 0 || name.indexOf(".damaged") >= 0) continue;
      var bytes = FS.readFile(s.dir + "/" + name), bin = "";
      // apply() passes each byte as an argument, and engines limit how many a call may take, so
      // 70000 bytes go as 32768, 32768 and 4464.
      for (var i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      files[name] = btoa(bin);
    }
    localStorage.setItem(key, JSON.stringify({files: files}));
  } catch (e) {
    if (!s.copyFailed) console.error("Preference store: no copy in localStorage (" + e + "); IndexedDB only");
    s.copyFailed = true;
  }
  var landed = function() { if (s.seq === seq) try { localStorage.removeItem(key); } catch (e) {} };
  if (s.busy) { s.again = true; s.after = landed; return; }
  var run = function(done) {
    s.busy = true;
    FS.syncfs(false, function(err) {
      s.busy = false;
      s.done++;
      if (err) { s.failed = String(err); console.error("Preference store: IndexedDB write failed: " + err); }
      // Requests made during a write collapse into one further run carrying the newest landed(),
      // since that run syncs the files as they stand then.
      if (s.again) { s.again = false; var next = s.after; s.after = null; run(next); return; }
      if (!err && done) done();
    });
  };
  run(landed);
});

EM_JS(int, web_persists_done, (), { return Module.longhaulStore ? Module.longhaulStore.done : 0; });
EM_JS(int, web_persist_busy, (), { return Module.longhaulStore && Module.longhaulStore.busy ? 1 : 0; });

}  // namespace

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void longhaul_storage_mounted(int ok, const char* why) {
  // The slot is emptied before the call, so the callback may itself start another mount without
  // its new callback being wiped.
  auto done = std::move(eng::g_mounted);
  eng::g_mounted = nullptr;
  if (done) done(ok != 0, why ? why : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE void longhaul_persist() { eng::persist_folders(); }

namespace eng {

void mount_persistent_folder(const std::string& dir, std::function<void(bool ok, std::string why)> done) {
  g_mounted = std::move(done);
  web_mount_idbfs(dir.c_str());
}

void persist_folders() { web_persist(); }
int persists_done() { return web_persists_done(); }
bool persist_busy() { return web_persist_busy() != 0; }

PersistentFolder::PersistentFolder() : last_ms_(emscripten_get_now()) {}

void PersistentFolder::frame(World& world) {
  const double now = emscripten_get_now();
  const std::uint64_t writes = world.prefs().write_count();
  // A changed count inside an open transaction does not trigger a persist by itself; it still
  // differs from writes_ in the frame after the commit.
  const bool committed = writes != writes_ && !world.prefs().in_transaction();
  if (committed || now - last_ms_ >= kPersistEveryMs) {
    writes_ = writes;
    last_ms_ = now;
    persist_folders();
  }
}

}  // namespace eng
