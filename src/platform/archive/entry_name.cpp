/*
 * Judges whether an archive entry's name is acceptable as a relative path, returning an empty
 * string when it is and otherwise the reason, ready for the caller's error message.
 */
#include "platform/archive/unzip.h"

namespace eng {

std::string CheckEntryName(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.size() > 255) return "name longer than 255 bytes";
  if (name.front() == '/') return "absolute path";
  if (name.find('\\') != std::string_view::npos) return "backslash in the name";
  if (name.size() >= 2 && name[1] == ':') return "drive letter";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return "control character in the name";
  }
  std::string_view rest = name;
  // A directory's closing slash is dropped, so "maps/" is checked as "maps", while "maps//a" is
  // still refused for its empty part.
  if (rest.back() == '/') rest.remove_suffix(1);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part.empty()) return "empty path part";
    if (part == "..") return "\"..\" in the path";
    if (part == ".") return "\".\" in the path";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return {};
}

}  // namespace eng
