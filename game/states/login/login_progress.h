#pragma once
// What the login's progress window shows: the step's tip and the bar's target (0 to 1).

#include <string>

namespace game {

struct LoginProgress {
    std::string Tip;
    float Progress = 0.0f;
};

}  // namespace game
