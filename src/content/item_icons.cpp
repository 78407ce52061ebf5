/*
 * Loads PNG pictures and registers them as sprites by name. Each name is vetted, then its file is
 * read, decoded and registered, and the outcome is kept by path in two sets that live as long as
 * the process. The sets are shared by all callers, so one lock covers the whole call, file reading
 * included.
 */
#include "content/item_icons.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>

#include "content/status.h"
#include "platform/files/regular_file.h"
#include "platform/image/decode.h"
#include "platform/render/texture.h"

namespace content {

namespace {

// The file's size and the picture's sides are limited separately, because a small compressed file
// can unpack into a very large image.
constexpr std::size_t kMaxIconBytes = 1u << 20;
constexpr int kMaxIconSide = 512;

// A dot is not among the allowed characters, so "cargo/Fruits.png" is refused: names come without
// the extension.
bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 120 || name.front() == '/' || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
  });
}

// The picture as a texture (bottom row first), or the reason it was refused.
eng::TexturePtr Load(const std::string& path, const std::string& name, std::string& reason) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  switch (eng::ReadRegularFile(path, kMaxIconBytes, bytes, why)) {
    case eng::ReadStatus::Ok: break;
    case eng::ReadStatus::CannotOpen: reason = "no file " + path; return nullptr;
    case eng::ReadStatus::TooLarge: reason = path + " is larger than " + std::to_string(kMaxIconBytes) + " bytes"; return nullptr;
    default: reason = why; return nullptr;
  }
  eng::ImageLimits limits;
  limits.max_width = limits.max_height = kMaxIconSide;
  limits.max_input_bytes = kMaxIconBytes;
  eng::DecodedImage d = eng::DecodeImage(bytes.data(), bytes.size(), limits);
  if (!d.ok) {
    reason = path + ": " + d.reason;
    return nullptr;
  }
  return eng::textures::from_top_down_rows(d.width, d.height, d.rgba, name);
}

}  // namespace

int RegisterPictures(eng::Log& log, const std::vector<std::string>& names, const std::string& ui_dir_in) {
  const std::string ui_dir = ui_dir_in.empty() ? Dir() + "/ui" : ui_dir_in;
  static std::mutex mu;
  static std::set<std::string> done, refused;  // by full path: a test's folder is not the game's
  std::lock_guard<std::mutex> lock(mu);
  int available = 0;
  for (const std::string& name : names) {
    // An entry without a picture is no error, and is not counted.
    if (name.empty()) continue;
    if (!SafeName(name)) {
      // insert reports whether the entry is new, so a bad name is warned about once.
      if (refused.insert("name:" + name).second) log.warning("Picture refused: bad name \"" + name + "\"");
      continue;
    }
    const std::string path = ui_dir + "/" + name + ".png";
    if (done.count(path)) {
      // Counts requests, not distinct pictures: three levels sharing one picture add 3.
      ++available;
      continue;
    }
    // A refused path is not tried again, so a file put there later is picked up only by a new
    // process.
    if (refused.count(path)) continue;
    std::string reason;
    if (eng::TexturePtr tex = Load(path, name, reason)) {
      eng::register_sprite(name, std::move(tex));
      done.insert(path);
      ++available;
    } else {
      refused.insert(path);
      log.warning("Picture refused: " + reason);
    }
  }
  return available;
}

int RegisterItemIcons(eng::Log& log, const std::vector<LevelsInfo>& levels, const std::string& ui_dir) {
  std::vector<std::string> names;
  for (const LevelsInfo& l : levels) names.push_back(l.item_info.item_icon);
  return RegisterPictures(log, names, ui_dir);
}

}  // namespace content
