/*
 * Finds the animation player once the asset is loaded; the open key then starts the opening
 * animation, if a player was found.
 */
#include "game/states/switch/ui_switch_pop_up.h"

#include "engine/anim/animation_player.h"

namespace game {

void UISwitchPopUp::OnResourceLoaded() { _ani = GetComponent<engine::AnimationPlayer>(ElemAni); }

void UISwitchPopUp::OnUpdateUI(const std::string& id, const std::any&) {
    if (id == kOpenKey && _ani != nullptr) _ani->SetAnimation(0, kOpenAni, false);
}

}  // namespace game
