#include "gameplay/free_mode_trailer_setting.h"

eng::OperationTable FreeModeTrailerSetting::describe_operations() {
  return eng::OperationTable()
      .add("JobActive", &FreeModeTrailerSetting::JobActive)
      .add("PointerAnimation", &FreeModeTrailerSetting::PointerAnimation);
}
