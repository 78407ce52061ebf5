#pragma once
// The maps of the gameplay scene: the flat map plane over the world, the
// mini-map's camera and its picture in the HUD, and the full-screen map.
namespace eng {
class World;
class GameObject;
}  // namespace eng
class UIManager;
class GamePlayInfo;

namespace scenes {

inline constexpr int kLayerMiniMapIcons = 21;  // drawn by the mini-map's camera only
inline constexpr int kLayerFullMapIcons = 22;  // drawn by the full-screen map's camera only
inline constexpr int kMiniMapTexels = 256;      // the mini-map picture, square

// Needs the road network (no map without one) and the HUD's mini-map (the hub's `map`).
void BuildMaps(eng::World& w, GamePlayInfo& hub, UIManager& ui, eng::GameObject* root);

}  // namespace scenes
