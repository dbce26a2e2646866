#pragma once
// The debug panel's commands: an id text and a count text, tested against every command in
// turn; each one that matches runs. A command whose system this build or this run lacks writes
// an error line naming it and does nothing. The panel itself opens only with --debug-panel.

#include <functional>
#include <string>

namespace game {

class TestGo {
public:
    static constexpr const char* kPanelOption = "--debug-panel";

    // Returns how many commands matched.
    static int RunCommand(const std::string& idText, const std::string& countText);

    // The level entry's "enter the test level again"; set by the test entry while it runs.
    inline static std::function<void()> ChangeLvHandler;
    static void ChangeLv();

    // The panel on screen, when the command line asks for it; false otherwise. Builds without
    // windows never show it.
    static bool ShowPanelIfAsked();
    static void HidePanel();
    static bool IsPanelShown();
};

}  // namespace game
