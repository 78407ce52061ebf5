#pragma once
// The gameplay interface's looks and texts as a designer tunes them in
// content/ui/gameplay.json: a palette, text styles, one entry per widget id
// (anchor, position, size, sprite, colour, label, font size), the dialogue
// cards (size, title, body), the prompt texts and the command buttons'
// labels and colours by command.
//
// Loading checks every entry; a bad one is reported as "file: key: reason"
// and left out. Asking for an entry that is not there gives a plain built-in
// look (a neutral plate labelled with the id) and warns once per id.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/ui/look.h"

namespace content {

struct UiCard {
  eng::Vec2 size{600.0f, 320.0f};  // 0 x 0: the card fills the screen
  std::string title;
  std::string body;
  bool modal = true;  // dims the screen around the card and keeps taps off the HUD
};

struct UiButtonLook {
  std::string label;
  eng::Color color{0.32f, 0.36f, 0.44f, 1.0f};
  std::string sprite = "pill";
  float font_size = 24.0f;
  eng::Color text_color{1, 1, 1, 1};
  std::string icon;  // a picture beside the label (a sprite name), or none
};

class UiContent {
 public:
  std::string file;
  std::map<std::string, eng::Color> palette;
  std::map<std::string, eng::ui::Look> widgets;
  std::map<std::string, UiCard> dialogues;
  std::map<std::string, std::string> prompts;
  std::map<std::string, UiButtonLook> buttons;
  std::map<std::string, std::string> texts;

  // Sink for the once-per-id warnings about missing entries (may be null).
  eng::Log* log = nullptr;

  const eng::ui::Look& Widget(const std::string& id) const;
  const UiCard& Card(const std::string& dialogue) const;
  const UiButtonLook& Button(const std::string& command) const;
  std::string Prompt(const std::string& prompt) const;
  std::string Text(const std::string& id) const;
  eng::Color Colour(const std::string& name) const;
  bool HasWidget(const std::string& id) const { return widgets.count(id) > 0; }

 private:
  void Missing(const std::string& what, const std::string& id) const;
  mutable std::set<std::string> warned_;
  mutable std::map<std::string, eng::ui::Look> fallback_looks_;
  mutable std::map<std::string, UiCard> fallback_cards_;
  mutable std::map<std::string, UiButtonLook> fallback_buttons_;
};

struct UiContentLoad {
  UiContent content;
  std::vector<std::string> errors;  // "file: key: reason", one per refused entry
  bool ok() const { return errors.empty(); }
};

// Reads and checks one interface file.
UiContentLoad LoadUiContent(const std::string& path);
// content/ui/gameplay.json of the content folder; errors go to `log`.
UiContent LoadGameplayUi(eng::Log& log, const std::string& path = {});

}  // namespace content
