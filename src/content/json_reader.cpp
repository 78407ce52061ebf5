/*
 * Reads JSON content files into typed, range-checked values and records the first problem instead
 * of throwing it at the caller. The Document owns the parsed tree and the status; a Value is a
 * pointer into them plus the path used in messages, so it must not outlive its Document. Once
 * anything is refused, later reads give fallbacks and leave the first message alone. Callers can
 * therefore read straight through, but must check status() before they use the data.
 */
#include "content/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/files/regular_file.h"

namespace content {

using nlohmann::json;

// A variable that is set but empty counts as unset.
std::string Dir() {
  if (const char* env = std::getenv("LONGHAUL_CONTENT"); env && *env) return env;
  return LONGHAUL_CONTENT_DIR;
}

struct Value::State {
  json root;
  Status status;

  // An empty key means the refusal concerns the file as a whole.
  void fail(std::string key, std::string reason) {
    if (!status.ok) return;  // the first refusal is the one that counts
    status.ok = false;
    status.key = std::move(key);
    status.reason = std::move(reason);
  }
};

namespace {

const json& node_of(const void* p) { return *static_cast<const json*>(p); }

// Prints a bound of 0.5 as "0.5", where std::to_string would give "0.500000".
std::string show(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string show(long long v) { return std::to_string(v); }

// Deepest nesting of arrays and objects, counted without parsing: the parser
// and the value tree would otherwise take a deep file's whole depth.
bool nested_within(std::string_view text, int max_depth) {
  int depth = 0;
  // Brackets inside text do not count: {"a":"[["} is one level deep. The escape flag keeps \" from
  // ending the text early.
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

// ---- Document ----

Document::Document() : state_(std::make_unique<Value::State>()) {}
// Defaulted here because State is a complete type only in this file.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::parse(std::string_view text, std::string file) {
  Document d;
  d.state_->status.file = std::move(file);
  // Size and depth are checked before the parser sees the text, since parsing is what they are
  // meant to bound.
  if (text.size() > kMaxFileBytes) {
    d.state_->fail({}, "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    return d;
  }
  if (!nested_within(text, kMaxDepth)) {
    d.state_->fail({}, "is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return d;
  }
  // The narrower handlers must precede std::exception, their base. A number like 1e999 arrives as
  // out_of_range, not as a parse error.
  try {
    d.state_->root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    d.state_->root = json();
    d.state_->fail({}, "is not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::out_of_range&) {
    d.state_->root = json();
    d.state_->fail({}, "is not valid JSON (a number is too large)");
  } catch (const std::exception& e) {
    d.state_->root = json();
    d.state_->fail({}, std::string("cannot be read: ") + e.what());
  }
  return d;
}

Document Document::read(const std::filesystem::path& file) {
  std::string text, why;
  const eng::ReadStatus read = eng::ReadRegularFile(file, kMaxFileBytes, text, why);
  if (read != eng::ReadStatus::Ok) {
    Document d;
    d.state_->status.file = file.string();
    d.state_->fail({}, read == eng::ReadStatus::TooLarge ? "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"
                       : read == eng::ReadStatus::NotRegular ? std::string("is not a regular file")
                                                             : std::string("cannot be read"));
    return d;
  }
  return parse(text, file.string());
}

// A top-level list such as [1] parses well and is refused only here, so status() can still change
// after parse() has returned.
Value Document::root() const {
  if (!state_->status.ok) return Value(state_.get(), nullptr, {});
  if (!state_->root.is_object()) {
    state_->fail({}, "must be a JSON object");
    return Value(state_.get(), nullptr, {});
  }
  return Value(state_.get(), &state_->root, {});
}

const Status& Document::status() const { return state_->status; }

// ---- Value ----

bool Value::failed() const { return !doc_ || !doc_->status.ok; }

// Builds paths such as "delivery.speed"; with the index operator they become "delivery.points[2]".
std::string Value::member_path(std::string_view key) const {
  std::string p = path_;
  if (!p.empty()) p += '.';
  p += key;
  return p;
}

void Value::fail(std::string reason, std::string_view key) const {
  if (doc_) doc_->fail(key.empty() ? path_ : member_path(key), std::move(reason));
}

// An absent member is no refusal here: the result has no node but keeps its path for a later
// message. Use get() where the member is required.
Value Value::find(std::string_view key) const {
  if (failed() || !node_) return Value(doc_, nullptr, member_path(key));
  const json& j = node_of(node_);
  if (!j.is_object()) {
    fail("must be an object");
    return Value(doc_, nullptr, member_path(key));
  }
  auto it = j.find(key);
  return Value(doc_, it == j.end() ? nullptr : &*it, member_path(key));
}

Value Value::get(std::string_view key) const {
  if (failed()) return Value(doc_, nullptr, member_path(key));
  if (!node_) {
    fail("missing", key);
    return Value(doc_, nullptr, member_path(key));
  }
  Value v = find(key);
  // v already carries the member's path, so no key is passed. If find() has just refused a
  // non-object, that earlier message stands.
  if (!v.present()) v.fail("missing");
  return v;
}

int Value::as_integer(long long lo, long long hi) const {
  // The fallback is the value nearest 0 within the range: 2 for 2 to 16, 0 for -5 to 5. Callers
  // thus get a number in range even after a refusal. The bounds themselves must fit an int.
  const int fallback = static_cast<int>(std::clamp(0LL, lo, hi));
  if (failed()) return fallback;
  if (!node_) return fail("missing"), fallback;
  const json& j = node_of(node_);
  // 3.0 is refused as well, since the parser stores it as a floating-point number.
  if (!j.is_number_integer()) return fail("must be a whole number"), fallback;
  // Compared as unsigned first: 18446744073709551615 would become -1 as a long long and be
  // reported as too small.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(hi))
    return fail("must be at most " + show(hi) + ", is " + std::to_string(j.get<unsigned long long>())), fallback;
  const long long v = j.get<long long>();
  if (v < lo) return fail("must be at least " + show(lo) + ", is " + show(v)), fallback;
  if (v > hi) return fail("must be at most " + show(hi) + ", is " + show(v)), fallback;
  return static_cast<int>(v);
}

float Value::as_number(double lo, double hi) const {
  const auto fallback = static_cast<float>(std::clamp(0.0, lo, hi));
  if (failed()) return fallback;
  if (!node_) return fail("missing"), fallback;
  const json& j = node_of(node_);
  if (!j.is_number()) return fail("must be a number"), fallback;
  // The range is checked in double and the value narrowed to float last, so the bounds apply to
  // the number before it is rounded.
  const double v = j.get<double>();
  if (!std::isfinite(v)) return fail("must be a finite number"), fallback;
  if (v < lo) return fail("must be at least " + show(lo) + ", is " + show(v)), fallback;
  if (v > hi) return fail("must be at most " + show(hi) + ", is " + show(v)), fallback;
  return static_cast<float>(v);
}

std::string Value::as_text(std::size_t max_length) const {
  if (failed()) return {};
  if (!node_) return fail("missing"), std::string();
  const json& j = node_of(node_);
  if (!j.is_string()) return fail("must be text"), std::string();
  const auto& s = j.get_ref<const std::string&>();
  // size() counts bytes, so an accented letter in UTF-8 uses up more than one.
  if (s.size() > max_length) return fail("is longer than " + std::to_string(max_length) + " characters"), std::string();
  return s;
}

bool Value::as_flag() const {
  if (failed()) return false;
  if (!node_) return fail("missing"), false;
  const json& j = node_of(node_);
  if (!j.is_boolean()) return fail("must be true or false"), false;
  return j.get<bool>();
}

bool Value::as_object() const {
  if (failed()) return false;
  if (!node_) return fail("missing"), false;
  if (!node_of(node_).is_object()) return fail("must be an object"), false;
  return true;
}

bool Value::as_numbers_into(float* out, std::size_t n, double lo, double hi) const {
  // Every slot is filled before any check, so each early return leaves numbers within the range.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(std::clamp(0.0, lo, hi));
  if (failed()) return false;
  if (!node_) return fail("missing"), false;
  const json& j = node_of(node_);
  if (!j.is_array() || j.size() != n) return fail("must be a list of " + std::to_string(n) + " numbers"), false;
  for (std::size_t i = 0; i < n; ++i) {
    // Reading through the index operator puts the position in the message, as in "look_at[1]".
    out[i] = (*this)[i].as_number(lo, hi);
    if (failed()) return false;
  }
  return true;
}

// Takes the first exact, case-sensitive match; index is left untouched when the answer is false.
bool Value::as_name_index(const std::string_view* names, std::size_t count, std::size_t& index) const {
  if (failed()) return false;
  if (!node_) return fail("missing"), false;
  const json& j = node_of(node_);
  if (!j.is_string()) return fail("must be a name"), false;
  const auto& s = j.get_ref<const std::string&>();
  for (std::size_t i = 0; i < count; ++i)
    if (names[i] == s) return index = i, true;
  std::string known;
  for (std::size_t i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
  // A long text is cut to 40 bytes to keep the message readable.
  const std::string shown = s.size() > 40 ? s.substr(0, 40) + "..." : s;
  fail("'" + shown + "' is not one of " + known);
  return false;
}

// Returns 0 for an absent list without refusing it, so a loop over the count just does not run. A
// list outside the bounds is refused and also gives 0.
std::size_t Value::elements(std::size_t min, std::size_t max) const {
  if (failed() || !node_) return 0;
  const json& j = node_of(node_);
  if (!j.is_array()) return fail("must be a list"), 0;
  if (j.size() < min) return fail("must have at least " + std::to_string(min) + (min == 1 ? " entry" : " entries")), 0;
  if (j.size() > max) return fail("has " + std::to_string(j.size()) + " entries, at most " + std::to_string(max)), 0;
  return j.size();
}

Value Value::operator[](std::size_t i) const {
  std::string p = path_ + "[" + std::to_string(i) + "]";
  if (failed() || !node_) return Value(doc_, nullptr, std::move(p));
  const json& j = node_of(node_);
  // An index past the end is not refused here; reading the result as a number or text then reports
  // it as missing.
  if (!j.is_array() || i >= j.size()) return Value(doc_, nullptr, std::move(p));
  return Value(doc_, &j[i], std::move(p));
}

std::vector<std::string> Value::members(std::size_t max) const {
  std::vector<std::string> out;
  if (failed() || !node_) return out;
  const json& j = node_of(node_);
  if (!j.is_object()) return fail("must be an object"), out;
  if (j.size() > max) return fail("has " + std::to_string(j.size()) + " entries, at most " + std::to_string(max)), out;
  // The JSON library keeps object members sorted by key, so the names come out in that order and
  // not in the file's.
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace content
