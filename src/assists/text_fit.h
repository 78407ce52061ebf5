#pragma once
// Larger text that still fits: every text under a root is set as large as it
// was asked to be where that fits, wrapping to more lines; a dialogue card's
// texts that need more lines make their card taller (what lies below them on
// the card moves down with them); anything else is set at the largest size,
// no smaller than it was, at which its words stay inside its own rectangle and
// off the widgets beside it. Measured with the game's font, at the reference
// screen (the layout scales as a whole, so what fits there fits on any screen).
#include <string_view>

#include "platform/render/font.h"
#include "platform/render/ui_layout.h"
#include "platform/scene/world.h"

namespace assists {

// The font the interface draws with, loaded once (null where no font file can be read).
const eng::Font* InterfaceFont();

// The box the text's glyphs cover when laid out in `rect` at `pixel_size`; an empty rect for no glyphs.
eng::ui::Rect InkBox(const eng::Font& font, std::string_view text, float pixel_size, const eng::ui::Rect& rect,
                     int alignment);

struct FitReport {
  int grown_cards = 0;  // cards made taller for their texts
  int held_back = 0;    // texts set below the asked size
};

// Grows every text under `root` from its size to `scale` times it, fitting it as above.
FitReport EnlargeAndFit(eng::GameObject& root, const eng::Font& font, float scale);

}  // namespace assists
