#include "scenes/scene_list.h"

#include "scenes/garage_scenes.h"

#include "core/data_storage.h"
#include "frontend/main_menu.h"
#include "frontend/splash_screen.h"
#include "content/levels.h"
#include "settings/sound_manager.h"

namespace scenes {

eng::ObjectTemplate DataStorageTemplate() {
  return {"DataStorage", [](eng::GameObject& root) {
            auto* store = root.add<DataStorage>();
            // Built inside a scene load, its created hook runs after the scene's
            // build, which already reads the player's choices (the steering mode).
            if (!DataStorage::instance) DataStorage::instance = store;
            auto cat = content::LoadLevels(root.world().log()).data;
            store->total_levels = cat.total_levels;
            store->rewarded_video_level_number = cat.rewarded_video_level_number;
          }};
}

void EnsureAppWide(eng::World& world) {
  MainMenu::CreateAppWideComponents(world, DataStorageTemplate(), ::SoundManagerTemplate(), StoreManagerTemplate());
}

}  // namespace scenes
