#pragma once
// A figure on a result panel that counts up to its value.
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class CashIncrement : public eng::Component {
  ENG_COMPONENT(CashIncrement)
 public:
  int value = 0;
  eng::Ref<eng::ui::Text> cash_text;
  int temp = 0;
  bool next_task = false;

  void on_shown() override;
  void on_frame() override;
};
