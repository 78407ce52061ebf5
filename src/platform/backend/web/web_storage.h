#pragma once
// The browser build's persistent data folder: a folder of emscripten's
// virtual file system kept in the page's IndexedDB (IDBFS). Files are read
// and written in memory as anywhere else; persist() writes the folder's
// changes to IndexedDB in one IndexedDB transaction, so what survives a
// closed tab is the folder as it stood at some persist(), never a mix.
//
// IndexedDB writes land a moment later, and a tab closed meanwhile would
// lose them; so persist() first copies the store's own files (the folder's
// "prefs.sqlite3*", kept small) into the page's localStorage, which the
// browser keeps at once, and drops the copy once IndexedDB has the files.
// Mounting puts a copy left by a closed tab back before the store opens.
//
//   mount_persistent_folder("/data", [](bool ok, std::string why) { ... });  // once, before the store opens
//   PersistentFolder folder;  folder.frame(world);  // at the end of every frame
//
// A persist asked for while one is being written runs once that one ends.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class World;

// Mounts `dir` and fills it from IndexedDB; `done` runs once that finished
// (false: IndexedDB is not available, e.g. a private window that refuses it,
// and the folder lives in memory for this visit).
void mount_persistent_folder(const std::string& dir, std::function<void(bool ok, std::string why)> done);

// Starts writing the mounted folder's changes to IndexedDB.
void persist_folders();
// Persists finished since the page loaded, and whether one is under way.
int persists_done();
bool persist_busy();

// When to persist: in the frame a store write was committed (the tab can
// only close between frames, and the write goes out in the same task), every
// few seconds for the other files (analytics, the navmesh cache, downloads),
// and when the page is hidden.
class PersistentFolder {
 public:
  PersistentFolder();
  void frame(World& world);

 private:
  std::uint64_t writes_ = 0;
  double last_ms_ = 0;
};

}  // namespace eng
