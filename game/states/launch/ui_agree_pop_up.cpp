/*
 * Forwards an action to the owner only when its id is one of the four button keys; other ids are
 * dropped.
 */
#include "game/states/launch/ui_agree_pop_up.h"

namespace game {

void UIAgreePopUp::OnAction(const std::string& id, const std::any&) {
    for (const char* key : {kAgree, kRefuse, kPrivacy, kTerms}) {
        if (id == key) {
            SendAction(id);
            return;
        }
    }
}

}  // namespace game
