#pragma once
// The rating prompt: five stars; five of them send the player to the rating page.

#include <array>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
}

namespace game {

class UIRatePopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Setting/UIRatePopUp";
    static constexpr int kStarCount = 5;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnAction(const std::string& id, const std::any& param) override;

    void SetRateLv(int n);
    // Star mark i (1 to 5) is lit.
    bool IsStarLit(int i) const;

private:
    std::array<engine::GameObject*, kStarCount> _stars{};
};

}  // namespace game
