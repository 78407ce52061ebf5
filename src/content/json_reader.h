#pragma once
// Checked reading of a content file. Every read states the type and the range
// it accepts; the first value that breaks them becomes the document's status
// (file, key path, reason). From then on every read gives its fallback and
// every array reads as empty, so a loader walks through the file without
// checks of its own and looks at the status once at the end. Nothing here
// throws, and the JSON library stays inside json_reader.cpp.
//
// A Value points into its Document: it must not outlive it.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/status.h"
#include "platform/scene/enum_names.h"

namespace content {

// Limits that hold for every content file; anything beyond them is refused.
inline constexpr std::size_t kMaxFileBytes = 32u << 20;
inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxText = 1024;  // characters of one string, unless a read says otherwise

class Document;

class Value {
 public:
  // False for an absent optional member, and for everything once the document has failed.
  bool present() const { return node_ != nullptr; }
  const std::string& path() const { return path_; }

  // Members of an object. get() fails on a missing member; find() gives a Value
  // that is not present. Either fails when this is not an object.
  Value get(std::string_view key) const;
  Value find(std::string_view key) const;

  // This value itself, checked. Ranges are inclusive.
  int as_integer(long long lo, long long hi) const;
  float as_number(double lo, double hi) const;
  std::string as_text(std::size_t max_length = kMaxText) const;
  bool as_flag() const;
  bool as_object() const;  // fails unless an object
  template <std::size_t N>
  std::array<float, N> as_numbers(double lo, double hi) const;
  template <eng::NamedEnum E>
  E as_name() const;

  // The number of elements of an array, refused outside [min, max]; an absent
  // value has none, so an optional array needs no test of its own.
  std::size_t elements(std::size_t min, std::size_t max) const;
  Value operator[](std::size_t i) const;
  // Names of an object's members, in name order (at most max).
  std::vector<std::string> members(std::size_t max) const;

  // Shorthands: a required member, or an optional one with its fallback.
  int integer(std::string_view key, long long lo, long long hi) const { return get(key).as_integer(lo, hi); }
  int integer_or(std::string_view key, int fallback, long long lo, long long hi) const {
    Value v = find(key);
    return v.present() ? v.as_integer(lo, hi) : fallback;
  }
  float number(std::string_view key, double lo, double hi) const { return get(key).as_number(lo, hi); }
  float number_or(std::string_view key, float fallback, double lo, double hi) const {
    Value v = find(key);
    return v.present() ? v.as_number(lo, hi) : fallback;
  }
  std::string text(std::string_view key, std::size_t max_length = kMaxText) const { return get(key).as_text(max_length); }
  std::string text_or(std::string_view key, std::string fallback, std::size_t max_length = kMaxText) const {
    Value v = find(key);
    return v.present() ? v.as_text(max_length) : fallback;
  }
  bool flag_or(std::string_view key, bool fallback) const {
    Value v = find(key);
    return v.present() ? v.as_flag() : fallback;
  }
  template <eng::NamedEnum E>
  E name(std::string_view key) const {
    return get(key).as_name<E>();
  }
  template <eng::NamedEnum E>
  E name_or(std::string_view key, E fallback) const {
    Value v = find(key);
    return v.present() ? v.as_name<E>() : fallback;
  }
  template <std::size_t N>
  std::array<float, N> numbers(std::string_view key, double lo, double hi) const {
    return get(key).as_numbers<N>(lo, hi);
  }
  template <std::size_t N>
  std::array<float, N> numbers_or(std::string_view key, std::array<float, N> fallback, double lo, double hi) const {
    Value v = find(key);
    return v.present() ? v.as_numbers<N>(lo, hi) : fallback;
  }

  // A check of the loader's own (a duplicate id, a reference to nothing):
  // fails at this value's path, or at its member `key` when one is given.
  void fail(std::string reason, std::string_view key = {}) const;
  bool failed() const;

 private:
  friend class Document;
  struct State;
  Value(State* doc, const void* node, std::string path) : doc_(doc), node_(node), path_(std::move(path)) {}
  std::string member_path(std::string_view key) const;
  bool as_numbers_into(float* out, std::size_t n, double lo, double hi) const;
  bool as_name_index(const std::string_view* names, std::size_t count, std::size_t& index) const;

  State* doc_ = nullptr;
  const void* node_ = nullptr;  // the JSON node; null when absent or failed
  std::string path_;
};

class Document {
 public:
  // Parses `text`; `file` names it in the status.
  static Document parse(std::string_view text, std::string file);
  // Reads a file of at most kMaxFileBytes and parses it.
  static Document read(const std::filesystem::path& file);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // The top-level value (refused unless an object).
  Value root() const;
  const Status& status() const;
  bool ok() const { return status().ok; }

 private:
  Document();
  std::unique_ptr<Value::State> state_;
};

template <std::size_t N>
std::array<float, N> Value::as_numbers(double lo, double hi) const {
  std::array<float, N> out{};
  as_numbers_into(out.data(), N, lo, hi);
  return out;
}

template <eng::NamedEnum E>
E Value::as_name() const {
  constexpr auto names = enum_names(E{});
  std::size_t index = 0;
  return as_name_index(names.data(), names.size(), index) ? static_cast<E>(index) : E{};
}

}  // namespace content
