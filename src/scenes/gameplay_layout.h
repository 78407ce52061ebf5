#pragma once
// Where the gameplay scene's interface sits and how it looks: the driving HUD
// (pedals bottom right, steering bottom left, the switches within thumb
// reach, read-outs at the top and bottom centre), the prompts as banners
// under the job panel, and every dialogue as a centred card over a dimmed
// screen that swallows taps. Works on the widgets the scene already wired:
// it adds the visuals they lack and bindings only to buttons that have none.
//
// Draw order on the gameplay canvas afterwards, back to front: the HUD, the
// first level's tutorial layers, the prompts, then the dialogues in their
// enumeration order, so a dialogue's buttons always win over the HUD's.
namespace eng {
class World;
}
class UIManager;

namespace scenes {

void LayoutGameplay(eng::World& w, UIManager* ui);

}  // namespace scenes
