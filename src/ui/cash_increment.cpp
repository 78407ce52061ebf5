#include "ui/cash_increment.h"

#include "core/game_play_info.h"
#include "ui/ui_manager.h"

void CashIncrement::on_shown() {
  cash_text = object().get<eng::ui::Text>();
  if (auto* t = cash_text.get()) {
    t->text = "0";
    t->set_enabled(true);  // a figure held back until now is drawn from here on
  }
  temp = 0;
}

void CashIncrement::on_frame() {
  // A tenth of the remaining distance per frame, cut toward zero.
  temp = static_cast<int>(static_cast<float>(temp) + (static_cast<float>(value) - static_cast<float>(temp)) * 0.1f);
  if (auto* t = cash_text.get()) t->text = std::to_string(temp);
  if (static_cast<long long>(temp) < static_cast<long long>(value) - 20) return;
  if (auto* t = cash_text.get()) t->text = std::to_string(value);
  if (next_task) {
    next_task = false;
    if (auto* hub = GamePlayInfo::instance.get())
      if (auto* ui = hub->ui_manager.get()) ui->ActiveDoubleReward();
  }
  set_enabled(false);
}
