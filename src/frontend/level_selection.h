#pragma once
// The level-selection screen: the career levels four at a time, each
// playable, locked, or offered for unlocking with a rewarded video. Two taps
// start a level. `current_level` outlives every scene load and tells which
// run is played (see core/run.h).
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/run.h"
#include "core/ui_types.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class LevelDesigning;
class RewardedVideoHandling;

// The screen's own buttons beside the level cards.
ENG_ENUM(LevelSelectionCommand, Back, Store)

struct LevelButton {
  eng::ObjectRef parent;  // with an animator carrying "ButtonSelect"
  eng::Ref<eng::ui::Text> title;
  eng::ObjectRef weather;  // one child icon per WeatherType, in order
  eng::Ref<eng::ui::Image> icon;
  eng::Ref<eng::ui::Text> time;
  eng::Ref<eng::ui::Text> cash;
  eng::ObjectRef rewarded_video_btn;
  eng::ObjectRef start_btn;
  eng::ObjectRef lock_btn;
  eng::ObjectRef highlight;  // shown while the button is the selected one
};

class LevelSelection : public eng::Component {
  ENG_COMPONENT(LevelSelection)
  ENG_OPERATIONS(LevelSelection)
 public:
  static constexpr int kPageSize = 4;
  static constexpr int kPlacement = 2;

  eng::Ref<LevelDesigning> levels_info;
  std::vector<LevelButton> level_btn;
  eng::ObjectRef next_btn;
  eng::ObjectRef back_btn;
  eng::ObjectRef connection_error;  // shown when a video is asked for without network
  static inline int& current_level = run::current_level;
  RewardedVideo rewarded_video = RewardedVideo::None;
  eng::Ref<RewardedVideoHandling> videos;  // the protocol on this object; grants LevelUnlock
  int level_index = 0;
  int level_range = 0;
  int selected_level = 0;
  int prev_anim = -1;
  // Scene-set texts: the cargo's name on the card, by ItemName (a missing one: the
  // kind's own name in words), and the label before a best time.
  std::vector<std::string> cargo_names;
  std::string best_time_label = "Best ";

  static bool IsModeRun() { return run::IsModeRun(); }

  void on_shown() override;
  void on_hidden() override;
  void on_first_run() override;

  void LevelUpdate(int value);
  void LevelStart(int value);
  void ShowRewardedVideo(int value);
  void VideoComplete();
  void ControlHandling(LevelSelectionCommand command);
  void CloseConnectionError();

  // Best time as "{0:00}:{1:00}": whole minutes and seconds.
  static std::string TimeText(float seconds);
  // The card's best time: the label and the time, or nothing before a first finish.
  std::string BestTimeText(float seconds) const;
  std::string CargoName(ItemName item) const;

 private:
  void Redraw();
  // Selects button `button` of this page a moment after the screen opens.
  eng::Routine SelectLater(int button);
  void SetUpVideos();
  void GrantLevelUnlock();
};
