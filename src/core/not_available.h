#pragma once
// For a component whose behaviour comes with a later part of the game: its
// operations exist with their real signatures and say "not available yet"
// once each, so a caller is never silently ignored.
#include <set>
#include <string>
#include <string_view>

#include "platform/scene/world.h"

class NotAvailableYet {
 public:
  void Say(eng::Component& c, std::string_view operation) {
    if (!said_.insert(std::string(operation)).second) return;
    c.world().log().info(std::string(c.type_name()) + "." + std::string(operation) + ": not available yet");
  }

 private:
  std::set<std::string> said_;
};
