#pragma once
// The mode-selection screen: career, free roaming (open once levels 1 to 5
// are unlocked) and truck rent (open 48 hours after the first run, with a
// countdown until then). Tiles take two taps: the first selects, the second
// goes on.
#include <chrono>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

// The screen's buttons beside the mode tiles.
ENG_ENUM(ModeSelectionCommand, Back, Next, Store)

class ModeSelection : public eng::Component {
  ENG_COMPONENT(ModeSelection)
  ENG_OPERATIONS(ModeSelection)
 public:
  static constexpr int kModes = 3;
  static constexpr auto kRentUnlock = std::chrono::hours(48);

  std::vector<eng::ObjectRef> modes;  // index = mode; each tile's first child is its highlight
  eng::ObjectRef lock_free_mode;
  eng::ObjectRef msg_dialogue;
  eng::ObjectRef rent_truck_msg;
  eng::Ref<eng::ui::Text> rent_truck_timer;
  std::vector<std::string> msg;
  eng::Ref<eng::ui::Text> msg_text;
  std::vector<eng::Ref<eng::ui::Animator>> mode_buttons;
  int current_mode = -1;
  std::chrono::system_clock::time_point prev_time;
  std::chrono::system_clock::time_point current_time;
  std::chrono::system_clock::duration difference{};
  bool rent_truck_modeUnlock = false;
  int prev_anim = -1;

  void on_first_run() override;
  void on_frame() override;

  void ModeSelectBtn(int value);
  void ModeSelect(int value);
  void ControlsHandling(ModeSelectionCommand command);
  bool LevelsUnlockingCheck(int starting_number, int ending_number) const;
  void ModeUnlock();
  // Closes the message panel (its OK button).
  void CloseMessage();

  // The countdown text for `difference` since the first run, "{0:00}:{1:00}:{2:00}".
  static std::string CountdownText(std::chrono::system_clock::duration difference);

 private:
  eng::Routine SelectCareerLater();
};
