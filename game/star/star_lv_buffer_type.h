#pragma once
// The bonus a level is made with; a revive replays the level with one of the last three.

namespace game {

enum class StarLvBufferType : int {
    None = 0,
    ReduceMonsterHp = 1,
    AddLvGrid = 2,
    AddLvAtt = 3,
};

}  // namespace game
