#pragma once
// The debug panel's commands: an id text and a count text, tested against every command in
// turn; each one that matches runs.

#include <string>

namespace game {

class TestGo {
public:
    // Returns how many commands matched.
    static int RunCommand(const std::string& idText, const std::string& countText);
};

}  // namespace game
