#pragma once
// The level window: the player's coins, total score and score multiplier, and the way to the
// settings (which then offer the way back to the lobby).

#include <any>
#include <string>

#include "framework/event/event_arg.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Text;
}

namespace game {

class UIStarWnd : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Star/UI/UIStarWnd";
    enum Element : int { ElemCoinNum = 0, ElemScore = 1, ElemAttMult = 2 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& param) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnUpdateUI(const std::string&, const std::any&) override {}

    void RefreshMeInfo();
    void OnBagChangeEvent(const fw::EventArg* arg);

private:
    engine::Text* _uiCoinNumText = nullptr;
    engine::Text* _uiScoreText = nullptr;
    engine::Text* _uiAttMultText = nullptr;
    bool _subscribed = false;
};

}  // namespace game
