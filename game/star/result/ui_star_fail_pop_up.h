#pragma once
// The fail window: a countdown back to the lobby and three ways to revive, each with its bonus
// and price. Reports "Revive" (with the chosen StarLvBufferType) and "GoLobby".

#include <any>
#include <string>

#include "engine/tween/tween.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class UIStarFailPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Star/UI/UIStarFailPopUp";
    enum Element : int {
        ElemCountdown = 0,
        ElemHpText = 1,
        ElemGridText = 2,
        ElemAttText = 3,
        ElemHpPrice = 4,
        ElemGridPrice = 5,
        ElemAttPrice = 6,
        // The seconds left, beside the countdown bar.
        ElemCountdownText = 7,
    };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& param) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;

    float WaitingTime() const { return _cfgWaitingTime; }

private:
    void ShowCountdown(float value);

    engine::Slider* _countdown = nullptr;
    engine::Text* _hpText = nullptr;
    engine::Text* _gridText = nullptr;
    engine::Text* _attText = nullptr;
    engine::Text* _hpPrice = nullptr;
    engine::Text* _gridPrice = nullptr;
    engine::Text* _attPrice = nullptr;
    engine::Text* _countdownText = nullptr;
    float _cfgWaitingTime = 9.0f;
    engine::TweenHandle _countdownTween;
};

}  // namespace game
