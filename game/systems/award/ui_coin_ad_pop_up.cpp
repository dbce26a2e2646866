/*
 * Passes the "Got" button on as "WatchAd" and "Close" unchanged; other action ids are ignored.
 */
#include "game/systems/award/ui_coin_ad_pop_up.h"

namespace game {

void UICoinAdPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "Got") {
        SendAction("WatchAd");
    } else if (id == "Close") {
        SendAction("Close");
    }
}

}  // namespace game
