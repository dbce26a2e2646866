/*
 * Turns a tap on the board into a hammer strike: it finds the tapped cell, starts the board's
 * routine for it and records the prop as used.
 */
#include "game/star/board/star_hammer_hud.h"

#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/star_data.h"
#include "protocol/prop_id.h"

namespace game {

void StarHammerHud::OnHammerTapDesk(engine::Vector2 screenPos) {
    if (_game == nullptr) return;
    StarDesk* desk = _game->Desk();
    if (desk) {
        if (const std::optional<Point> point = desk->GetTapPoint(screenPos, false)) {
            desk->StartRoutine(desk->DoHammer(point->RowIdx, point->ColIdx));
            StarHud::ReportConsume(protocol::PropId::Hammer, 1, StarHud::S_HammerSource);
            if (StarData::IsValidate()) StarData::GetInstance()->DoStatUseSkillProp(protocol::PropId::Hammer);
        }
    }
    // Runs after a miss too, though a miss starts no routine and reports no hammer used.
    if (StarTapInput* tap = _game->TapInputCom()) tap->OnSkillTake(nullptr);
}

}  // namespace game
