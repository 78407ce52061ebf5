#pragma once
// The cargo dressing of a trailer and the trailer's lamps.
//
// Every cargo model and companion object starts hidden: ItemSettings only
// shows, so a trailer shows the chosen cargo alone.
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "vehicle/vehicles.h"

struct TrailerItemInfo {
  ItemName item_name = ItemName::CargoBoxes;
  eng::ObjectRef item;
  eng::ObjectRef rod;                // may be absent
  eng::TexturePtr container_texture;  // may be absent
  int item_damage_limit = 0;          // cargo-loss events at which the level fails
  std::string damage_message;
};

class TrailerItems : public eng::Component {
  ENG_COMPONENT(TrailerItems)
 public:
  std::vector<TrailerItemInfo> trailer_items;

  // Shows every entry of `type` and hands its loss limit and message to the
  // hub (the last matching entry's stay). Hides nothing.
  void ItemSettings(ItemName type);
  ENG_OPERATIONS(TrailerItems)
};

// The trailer's lamp groups; the lights of the truck switch them along.
class TrailerLights : public eng::Component {
  ENG_COMPONENT(TrailerLights)
 public:
  std::vector<VehicleLights> trailer_lights;
};
