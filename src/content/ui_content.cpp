#include "content/ui_content.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/files/regular_file.h"

namespace content {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxUiFileBytes = 4u << 20;
constexpr eng::Color kFallbackPlate{0.32f, 0.36f, 0.44f, 1.0f};

// One refused entry: its dotted key and why.
struct Bad {
  std::string key, reason;
};

// Gives -1 for anything but a hex digit, which ParseHex takes as a refusal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHex(const std::string& s, eng::Color& out) {
  // Length 7 gives three channels and 9 gives four; with three, alpha keeps its preset 1. For
  // example "#ff8000" becomes 1, 128/255 (about 0.502), 0, 1. A bad digit returns before out is
  // written.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float v[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// Checks one JSON section at a time and writes accepted entries into the content. The value
// readers report their own error and return false, so a section method only has to remember that
// something failed and drop the entry. It holds references to the content and the error list, so
// both must outlive it.
class Reader {
 public:
  Reader(UiContent& c, std::vector<std::string>& errors) : c_(c), errors_(errors) {}

  // The content's file name must be set before the first call, as it starts each message, for
  // example "ui.json: widgets.play.size: expects two numbers".
  void Fail(const std::string& key, const std::string& reason) { errors_.push_back(c_.file + ": " + key + ": " + reason); }

  // A colour: a palette name or a hex text.
  bool Colour(const json& v, const std::string& key, eng::Color& out) {
    // Fail returns nothing, so the comma supplies the false; the same form is used throughout the
    // class.
    if (!v.is_string()) return Fail(key, "expects a palette name or \"#rrggbb[aa]\""), false;
    const std::string s = v.get<std::string>();
    // The palette is asked first, so an entry whose name looks like a hex text wins over the hex
    // reading.
    if (auto it = c_.palette.find(s); it != c_.palette.end()) return out = it->second, true;
    if (ParseHex(s, out)) return true;
    Fail(key, "\"" + s + "\" is neither a palette name nor \"#rrggbb[aa]\"");
    return false;
  }

  bool Pair(const json& v, const std::string& key, eng::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      return Fail(key, "expects two numbers"), false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }

  // Takes a name or a pair of fractions, with 0, 0 at the bottom left and 1, 1 at the top right. A
  // pair outside 0 to 1 has already been written to out when it is refused, so the caller must
  // discard its entry on false.
  bool Anchor(const json& v, const std::string& key, eng::Vec2& out) {
    static const std::map<std::string, eng::Vec2> named = {
        {"bottom_left", {0, 0}}, {"bottom", {0.5f, 0}},  {"bottom_right", {1, 0}},
        {"left", {0, 0.5f}},     {"centre", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
        {"top_left", {0, 1}},    {"top", {0.5f, 1}},     {"top_right", {1, 1}}};
    if (v.is_string()) {
      auto it = named.find(v.get<std::string>());
      if (it == named.end()) return Fail(key, "unknown anchor \"" + v.get<std::string>() + "\""), false;
      out = it->second;
      return true;
    }
    if (!Pair(v, key, out)) return false;
    if (out.x < 0 || out.x > 1 || out.y < 0 || out.y > 1) return Fail(key, "anchor fractions must be 0 to 1"), false;
    return true;
  }

  // The value is stored before the minimum is tested, so out is not usable after a false. The
  // message prints min as a whole number, so pass whole minimums.
  bool Number(const json& v, const std::string& key, float& out, float min) {
    if (!v.is_number()) return Fail(key, "expects a number"), false;
    out = v.get<float>();
    if (out < min) return Fail(key, "must be at least " + std::to_string(static_cast<int>(min))), false;
    return true;
  }

  bool String(const json& v, const std::string& key, std::string& out) {
    if (!v.is_string()) return Fail(key, "expects a text"), false;
    out = v.get<std::string>();
    return true;
  }

  bool Align(const json& v, const std::string& key, int& out) {
    std::string s;
    if (!String(v, key, s)) return false;
    if (s == "centre") out = 0;
    else if (s == "left") out = 1;
    else if (s == "right") out = 2;
    else return Fail(key, "expects centre, left or right"), false;
    return true;
  }

  // Text style fields shared by styles and widgets.
  bool TextField(const std::string& k, const json& v, const std::string& key, eng::ui::Look& l) {
    if (k == "font_size") return Number(v, key, l.font_size, 1);
    if (k == "text_color") return Colour(v, key, l.text_color);
    if (k == "align") return Align(v, key, l.align);
    return false;
  }

  void Palette(const json& j) {
    for (auto& [name, v] : j.items()) {
      eng::Color c;
      // Only hex is accepted here, so one palette entry cannot refer to another and their order
      // does not matter.
      if (!v.is_string() || !ParseHex(v.get<std::string>(), c)) {
        Fail("palette." + name, "expects \"#rrggbb[aa]\"");
        continue;
      }
      c_.palette[name] = c;
    }
  }

  void Styles(const json& j) {
    for (auto& [name, v] : j.items()) {
      const std::string base = "text_styles." + name;
      if (!v.is_object()) {
        Fail(base, "expects an object");
        continue;
      }
      eng::ui::Look l;
      bool ok = true;
      for (auto& [k, f] : v.items()) {
        bool known = k == "font_size" || k == "text_color" || k == "align";
        if (!known) {
          Fail(base + "." + k, "unknown key");
          ok = false;
        } else {
          // The &= does not short-circuit: after a bad field the rest are still read, so one load
          // reports every bad field of the entry.
          ok &= TextField(k, f, base + "." + k, l);
        }
      }
      // A refused style is not stored, so a widget naming it is refused as well, with an error of
      // its own.
      if (ok) styles_[name] = l;
    }
  }

  void Widgets(const json& j) {
    for (auto& [id, v] : j.items()) {
      const std::string base = "widgets." + id;
      if (!v.is_object()) {
        Fail(base, "expects an object");
        continue;
      }
      eng::ui::Look l;
      bool ok = true;
      // The style first, so the widget's own fields win.
      if (auto s = v.find("style"); s != v.end()) {
        std::string name;
        if (!String(*s, base + ".style", name)) ok = false;
        else if (auto it = styles_.find(name); it == styles_.end()) Fail(base + ".style", "no text style \"" + name + "\""), ok = false;
        else {
          // Just these three are copied, since Styles accepts no others; the rest of the look
          // keeps its defaults.
          l.font_size = it->second.font_size;
          l.text_color = it->second.text_color;
          l.align = it->second.align;
        }
      }
      for (auto& [k, f] : v.items()) {
        const std::string key = base + "." + k;
        if (k == "style") continue;
        if (k == "anchor") ok &= Anchor(f, key, l.anchor);
        else if (k == "pivot") ok &= Anchor(f, key, l.pivot);
        else if (k == "position") ok &= Pair(f, key, l.position);
        else if (k == "size") {
          ok &= Pair(f, key, l.size);
          // Pair leaves l.size alone when it fails, so this test then sees the default size rather
          // than a partly read one.
          if (l.size.x < 0 || l.size.y < 0) Fail(key, "sizes must not be negative"), ok = false;
        } else if (k == "stretch") {
          if (!f.is_boolean()) Fail(key, "expects true or false"), ok = false;
          else l.stretch = f.get<bool>();
        } else if (k == "inset") ok &= Number(f, key, l.inset, -1000);
        else if (k == "sprite") ok &= String(f, key, l.sprite), l.has_image = true;
        else if (k == "color") ok &= Colour(f, key, l.color), l.has_image = true;
        else if (k == "label") ok &= String(f, key, l.label);
        else if (k == "font_size" || k == "text_color" || k == "align") ok &= TextField(k, f, key, l);
        else Fail(key, "unknown key"), ok = false;
      }
      // A sprite given without a colour would be invisible if the default colour is fully
      // transparent, so it is drawn untinted in white. A colour the file does set is kept, even
      // one with zero alpha such as "#ffffff00".
      if (l.has_image && l.color.a == 0 && !v.contains("color")) l.color = {1, 1, 1, 1};
      if (ok) c_.widgets[id] = l;
    }
  }

  void Dialogues(const json& j) {
    for (auto& [id, v] : j.items()) {
      const std::string base = "dialogues." + id;
      if (!v.is_object()) {
        Fail(base, "expects an object");
        continue;
      }
      UiCard card;
      bool ok = true;
      for (auto& [k, f] : v.items()) {
        const std::string key = base + "." + k;
        if (k == "size") ok &= Pair(f, key, card.size);
        else if (k == "title") ok &= String(f, key, card.title);
        else if (k == "body") ok &= String(f, key, card.body);
        else if (k == "modal") {
          if (!f.is_boolean()) Fail(key, "expects true or false"), ok = false;
          else card.modal = f.get<bool>();
        } else Fail(key, "unknown key"), ok = false;
      }
      if (ok) c_.dialogues[id] = card;
    }
  }

  void Buttons(const json& j) {
    for (auto& [id, v] : j.items()) {
      const std::string base = "buttons." + id;
      if (!v.is_object()) {
        Fail(base, "expects an object");
        continue;
      }
      UiButtonLook b;
      bool ok = true;
      for (auto& [k, f] : v.items()) {
        const std::string key = base + "." + k;
        if (k == "label") ok &= String(f, key, b.label);
        else if (k == "color") ok &= Colour(f, key, b.color);
        else if (k == "sprite") ok &= String(f, key, b.sprite);
        else if (k == "font_size") ok &= Number(f, key, b.font_size, 1);
        else if (k == "text_color") ok &= Colour(f, key, b.text_color);
        else if (k == "icon") ok &= String(f, key, b.icon);
        else Fail(key, "unknown key"), ok = false;
      }
      if (ok) c_.buttons[id] = b;
    }
  }

  // Serves both prompts and texts; the section name only shapes the key in the errors. Each entry
  // stands alone, so one that is not a text is skipped and the others are kept.
  void Texts(const json& j, const std::string& section, std::map<std::string, std::string>& out) {
    for (auto& [id, v] : j.items()) {
      std::string s;
      if (String(v, section + "." + id, s)) out[id] = s;
    }
  }

 private:
  UiContent& c_;
  std::vector<std::string>& errors_;
  // Needed only while reading: widgets copy what they use, so the styles go away with the Reader.
  std::map<std::string, eng::ui::Look> styles_;
};

}  // namespace

UiContentLoad LoadUiContent(const std::string& path) {
  UiContentLoad r;
  // Set before anything can fail, so that even empty content can name its file in later warnings.
  r.content.file = path;
  std::string text, why;
  const eng::ReadStatus read = eng::ReadRegularFile(path, kMaxUiFileBytes, text, why);
  if (read != eng::ReadStatus::Ok) {
    r.errors.push_back(path + (read == eng::ReadStatus::NotRegular ? ": is not a regular file" : ": cannot be read"));
    return r;
  }
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line refuses along with arrays and plain values.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    r.errors.push_back(path + ": not a JSON object");
    return r;
  }
  Reader rd(r.content, r.errors);
  // Palette and styles first: the other sections name them.
  static const char* kSections[] = {"palette", "text_styles", "widgets", "dialogues", "buttons", "prompts", "texts"};
  // Walks the fixed list rather than the file's own keys, which the library iterates in name
  // order: "buttons" would come before "palette" and its colour names would not be found. An
  // absent section is simply skipped.
  for (const char* s : kSections) {
    auto it = j.find(s);
    if (it == j.end()) continue;
    if (!it->is_object()) {
      rd.Fail(s, "expects an object");
      continue;
    }
    std::string name = s;
    if (name == "palette") rd.Palette(*it);
    else if (name == "text_styles") rd.Styles(*it);
    else if (name == "widgets") rd.Widgets(*it);
    else if (name == "dialogues") rd.Dialogues(*it);
    else if (name == "buttons") rd.Buttons(*it);
    else if (name == "prompts") rd.Texts(*it, name, r.content.prompts);
    else rd.Texts(*it, name, r.content.texts);
  }
  // A second pass over the top-level keys, so a misspelt section name is reported instead of being
  // silently ignored.
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* s : kSections) known |= k == s;
    if (!known) rd.Fail(k, "unknown section");
  }
  return r;
}

UiContent LoadGameplayUi(eng::Log& log, const std::string& path) {
  UiContentLoad r = LoadUiContent(path);
  for (const std::string& e : r.errors) log.error("UI content: " + e);
  // The content keeps this pointer for its later warnings, so the log must outlive it.
  r.content.log = &log;
  // The move is needed: returning a member of a local would otherwise copy all the maps.
  return std::move(r.content);
}

void UiContent::Missing(const std::string& what, const std::string& id) const {
  // The key joins kind and id, as in "widget:play", so a lookup repeated every frame warns once.
  // The id is remembered even when there is no log, and a log attached later will not hear of it.
  if (!warned_.insert(what + ":" + id).second) return;
  if (log) log->warning("UI content: " + file + " has no " + what + " \"" + id + "\"; using the built-in look");
}

const eng::ui::Look& UiContent::Widget(const std::string& id) const {
  if (auto it = widgets.find(id); it != widgets.end()) return it->second;
  Missing("widget", id);
  auto [it, fresh] = fallback_looks_.try_emplace(id);
  if (fresh) {
    // Big enough to press, visibly a stand-in.
    it->second.size = {140, 80};
    it->second.color = kFallbackPlate;
    it->second.has_image = true;
    it->second.sprite = "rounded";
    it->second.label = id;
    it->second.font_size = 16;
  }
  return it->second;
}

const UiCard& UiContent::Card(const std::string& dialogue) const {
  if (auto it = dialogues.find(dialogue); it != dialogues.end()) return it->second;
  Missing("dialogue", dialogue);
  auto [it, fresh] = fallback_cards_.try_emplace(dialogue);
  // The id serves as the title, so the card on screen shows which dialogue the file lacks.
  if (fresh) it->second.title = dialogue;
  return it->second;
}

const UiButtonLook& UiContent::Button(const std::string& command) const {
  if (auto it = buttons.find(command); it != buttons.end()) return it->second;
  Missing("button", command);
  auto [it, fresh] = fallback_buttons_.try_emplace(command);
  if (fresh) it->second.label = command;
  return it->second;
}

// Returns a copy, and for an unknown id the id itself, so no cache is needed and the gap shows on
// screen.
std::string UiContent::Prompt(const std::string& prompt) const {
  if (auto it = prompts.find(prompt); it != prompts.end()) return it->second;
  Missing("prompt", prompt);
  return prompt;
}

std::string UiContent::Text(const std::string& id) const {
  if (auto it = texts.find(id); it != texts.end()) return it->second;
  Missing("text", id);
  return id;
}

eng::Color UiContent::Colour(const std::string& name) const {
  if (auto it = palette.find(name); it != palette.end()) return it->second;
  Missing("colour", name);
  return kFallbackPlate;
}

}  // namespace content
