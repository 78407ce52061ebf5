#pragma once
// The pictures the menus show, the cargo pictures of the job cards among them: PNGs under Dir()/ui/, one per
// catalogue entry's `item_icon` ("cargo/Fruits" is ui/cargo/Fruits.png),
// registered as sprites of the same name.
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "platform/log/log.h"

namespace content {

// Registers the pictures the levels name, each once per process. A name that
// leaves the folder, a missing or undecodable file is a warning and the card
// shows no picture. Returns how many of the levels' pictures are available.
int RegisterItemIcons(eng::Log& log, const std::vector<LevelsInfo>& levels, const std::string& ui_dir = {});

// The same for any pictures under Dir()/ui/ by name ("icons/Truck0" is ui/icons/Truck0.png): the
// menus' pictures. Returns how many are available.
int RegisterPictures(eng::Log& log, const std::vector<std::string>& names, const std::string& ui_dir = {});

}  // namespace content
