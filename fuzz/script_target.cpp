#include <string>
#include <vector>

#include "app/script.h"
#include "targets.h"

namespace fuzz {

int script(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<app::ScriptAction> actions;
  std::string error;
  if (app::ParseScript(text, actions, error)) {
    double last = 0.0;
    for (const auto& a : actions) {
      // Accepted scripts are in time order with times the player can wait for.
      if (!(a.at >= last)) __builtin_trap();
      last = a.at;
    }
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}

}  // namespace fuzz
