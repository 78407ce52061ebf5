/*
 * Shows the button while the station serves or the camera flight plays, and ends whichever is
 * running when skipped. The state is read afresh from the gameplay hub each time, so nothing is
 * remembered here.
 */
#include "gameplay/flight_skip.h"

#include "cameras/cam_animator.h"
#include "core/game_play_info.h"
#include "gameplay/service_station_handling.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
}  // namespace

bool FlightSkip::Flying() const {
  GamePlayInfo* h = hub();
  if (!h) return false;
  ServiceStationHandling* station = h->workshop_handling.get();
  CamAnimator* flight = h->cam_animator.get();
  return (station && station->serving()) || (flight && flight->playing());
}

void FlightSkip::on_frame() {
  const bool show = Flying();
  // Switches the object only when its state differs, not every frame.
  if (eng::GameObject* b = button.get(); b && b->active_self() != show) b->set_active(show);
}

void FlightSkip::Skip() {
  GamePlayInfo* h = hub();
  if (!h) return;
  // The station goes first, and the return lets one skip end one thing only.
  if (ServiceStationHandling* station = h->workshop_handling.get(); station && station->serving()) {
    station->Skip();
    return;
  }
  if (CamAnimator* flight = h->cam_animator.get(); flight && flight->playing()) {
    flight->Skip();
    // The flight's own end would have completed the level; skipping it must too.
    if (flight->level_complete) flight->level_complete();
  }
}

eng::OperationTable FlightSkip::describe_operations() { return eng::OperationTable().add("Skip", &FlightSkip::Skip); }
