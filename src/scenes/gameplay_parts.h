#pragma once
// Gameplay scene parts that are not the driving HUD: the no-network notice,
// and the pieces of the world the run needs besides the level's own places.
namespace eng {
class World;
class GameObject;
}  // namespace eng
class UIManager;
class GamePlayInfo;

namespace scenes {

// A card over a dimmed screen with the message and an OK button that closes
// it, on top of everything else on the gameplay canvas; starts hidden.
void BuildConnectionError(eng::World& w, UIManager& ui);

// The run's own parts: the refill prompt's bar, the weather's sounds on the
// truck (the hub's `weather_maker`), the mini-map the HUD shows (the hub's `map`), the
// multi-stop task of the level, and the route line from the truck to the
// career level's drop point.
void BuildRunParts(eng::World& w, GamePlayInfo& hub, UIManager& ui, eng::GameObject* root);

// The driving aids (assists_parts.cpp): the reversing guide on the road, the
// parking sensor's tone, the route and reversing assists with their HUD
// buttons (shown where the settings offer them) and the result card's note
// that a park was assisted. After the interface is built.
void BuildAssists(eng::World& w, GamePlayInfo& hub, UIManager& ui, eng::GameObject* root);

}  // namespace scenes
