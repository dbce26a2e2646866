#pragma once
// The lobby window: the player's coins, hearts, score multiplier and total score, and the
// buttons to everything else. "Fight", "SignIn" and "Archv" are reported to the owner; the
// settings, colour upgrades, star boxes and rankings open by their events; the features
// still to come say so in a bubble.

#include <any>
#include <string>

#include "framework/event/event_arg.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class UILobbyWnd : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Lobby/UILobbyWnd";
    // Reported to the owner.
    static constexpr const char* kFight = "Fight";
    static constexpr const char* kOpenSignInPopUp = "OpenSignInPopUp";
    static constexpr const char* kShowTaskPop = "ShowTaskPop";
    // "敬请期待": the bubble of the features still to come.
    static constexpr const char* kComingSoonTextId = "10110";
    enum Element : int {
        ElemCoin = 0,
        ElemHeart = 1,
        ElemScoreMult = 2,
        ElemTotalScore = 3,
        ElemTaskRed = 4
    };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& param) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;

    void RefreshMeInfo();
    void OnBagDataChangeEvent(const fw::EventArg* arg);
    void UpdateTaskHintRed(const fw::EventArg* arg);

    bool IsTaskRedShown() const;

private:
    engine::Text* _coinText = nullptr;
    engine::Text* _heartText = nullptr;
    engine::Text* _scoreMultText = nullptr;
    engine::Text* _totalScoreText = nullptr;
    engine::GameObject* _taskRed = nullptr;
    bool _subscribed = false;
};

}  // namespace game
