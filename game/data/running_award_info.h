#pragma once
// One award as a meta window shows it: which prop and how many.

namespace game {

struct RunningAwardInfo {
    int propId = 0;
    float count = 0;
};

}  // namespace game
