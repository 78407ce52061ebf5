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
  Module.longhaulStore = {busy: false, again: false, done: 0, failed: ""};
  FS.syncfs(true, function(err) { finish(err ? 0 : 1, err ? String(err) : ""); });
  // A page being hidden may be closed next: write what is there.
  document.addEventListener("visibilitychange", function() {
    if (document.visibilityState === "hidden") Module._longhaul_persist();
  });
  window.addEventListener("pagehide", function() { Module._longhaul_persist(); });
});

EM_JS(void, web_persist, (), {
  var s = Module.longhaulStore;
  if (!s) return;
  if (s.busy) { s.again = true; return; }
  var run = function() {
    s.busy = true;
    FS.syncfs(false, function(err) {
      s.busy = false;
      s.done++;
      if (err) { s.failed = String(err); console.error("Preference store: IndexedDB write failed: " + err); }
      if (s.again) { s.again = false; run(); }
    });
  };
  run();
});

EM_JS(int, web_persists_done, (), { return Module.longhaulStore ? Module.longhaulStore.done : 0; });
EM_JS(int, web_persist_busy, (), { return Module.longhaulStore && Module.longhaulStore.busy ? 1 : 0; });

}  // namespace

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void longhaul_storage_mounted(int ok, const char* why) {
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
  const bool committed = writes != writes_ && !world.prefs().in_transaction();
  if (committed || now - last_ms_ >= kPersistEveryMs) {
    writes_ = writes;
    last_ms_ = now;
    persist_folders();
  }
}

}  // namespace eng
