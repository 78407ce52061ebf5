#include "core/game_play_info.h"

void GamePlayInfo::on_created() {
  // A later gameplay scene load replaces the hub.
  instance = this;
}

void GamePlayInfo::on_destroyed() {
  if (instance.get() == this) instance.reset();
}
