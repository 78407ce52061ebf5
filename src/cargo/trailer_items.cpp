#include "cargo/trailer_items.h"

#include <memory>
#include <vector>

#include "core/game_play_info.h"

void TrailerItems::ItemSettings(ItemName type) {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  for (auto& entry : trailer_items) {
    if (entry.item_name != type) continue;
    if (hub) {
      hub->item_damage_limit = entry.item_damage_limit;
      hub->damage_message = entry.damage_message;
    }
    eng::GameObject* item = entry.item.get();
    if (item) item->set_active(true);
    if (auto* rod = entry.rod.get()) rod->set_active(true);
    if (!entry.container_texture || !item) continue;
    // The load may be one model or loose pieces: every renderer in it takes the texture.
    std::vector<eng::MeshRenderer*> renderers;
    item->get_all_in_children<eng::MeshRenderer>(renderers, true);
    for (auto* r : renderers) {
      // An own copy, so that cargo sharing the material keeps its look.
      auto own = r->material() ? std::make_shared<eng::Material>(*r->material()) : std::make_shared<eng::Material>();
      own->texture = entry.container_texture;
      if (r->materials.empty())
        r->materials.push_back(own);
      else
        r->materials[0] = own;
    }
  }
}

eng::OperationTable TrailerItems::describe_operations() {
  return eng::OperationTable().add("ItemSettings", &TrailerItems::ItemSettings);
}
