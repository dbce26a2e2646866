/*
 * Counts generated bombs by id; a new id starts at zero, so its first bomb makes it 1.
 */
#include "game/star/bomb_gen_record.h"

namespace game {

void BombGenRecord::RecordGen(int bombId) {
    if (!BombGenDic.has_value()) BombGenDic.emplace();
    ++(*BombGenDic)[bombId];
}

}  // namespace game
