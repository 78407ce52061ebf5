#pragma once
// What a content loader says about the file it read: ok, or the first value it
// refused with the file, the key path ("levels[3].time") and the reason.
#include <string>

namespace content {

struct Status {
  bool ok = true;
  std::string file;
  std::string key;  // empty when the file as a whole is refused (unreadable, not JSON)
  std::string reason;

  // "file: key: reason", the form every content error is logged in.
  std::string message() const {
    if (ok) return file + ": ok";
    return key.empty() ? file + ": " + reason : file + ": " + key + ": " + reason;
  }
};

// A loader's answer: the data (a safe fallback when !status.ok) and the status.
template <class T>
struct Loaded {
  T data;
  Status status;
};

// The content folder: $LONGHAUL_CONTENT when set, else the one this build ships.
std::string Dir();

}  // namespace content
