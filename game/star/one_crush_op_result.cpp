/*
 * Formats the result of one crush as a single line, showing the bomb only as present or not.
 */
#include "game/star/one_crush_op_result.h"

namespace game {

std::string OneCrushOpResult::ToString() const {
    return "Hurt:" + std::to_string(HurtMonsterHpValue) + " Score:" + std::to_string(GotScore) +
           " Exp:" + std::to_string(GotColorExp) +
           " GenedBomb:" + (GenedBombGridInfo != nullptr ? "True" : "False");
}

}  // namespace game
