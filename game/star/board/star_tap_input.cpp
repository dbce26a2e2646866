/*
 * Sends a click to one handler: a waiting prop's first, even while the surface is closed,
 * otherwise the board's own while it is open.
 */
#include "game/star/board/star_tap_input.h"

#include <utility>

#include "engine/input/pointer_event_data.h"

namespace game {

void StarTapInput::OnPointerClick(engine::PointerEventData& e) {
    if (_skillHandler) {
        // The handler may clear itself: call a copy.
        TapHandler handler = _skillHandler;
        handler(e.Position);
    } else if (_isOn && Handler) {
        Handler(e.Position);
    }
}

void StarTapInput::OnSkillTake(TapHandler handler) {
    // Read before the move, which leaves handler unspecified; an empty handler thus clears the
    // flag too.
    IsOnSkill = static_cast<bool>(handler);
    _skillHandler = std::move(handler);
}

}  // namespace game
