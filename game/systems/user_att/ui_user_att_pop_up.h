#pragma once
// The colour upgrade window: one panel per colour, the coins and hearts owned, and the panels
// sliding in one after another.

#include <any>
#include <map>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Text;
}

namespace game {

class UIUserAttItem;

class UIUserAttPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "UserAtt/UIUserAttPopUp";
    static constexpr int kColorCount = 5;
    // Window elements: the panels of colours 1 to 5, then the coin and heart counts.
    enum Element : int { ElemC1 = 0, ElemCoinNum = kColorCount, ElemHeartNum };

    UIUserAttPopUp();
    ~UIUserAttPopUp() override;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    void OnBagChangedEvent(const fw::EventArg* arg);
    // The panel of a colour, or none.
    UIUserAttItem* Item(int colorId) const;

private:
    void RefreshOwn();

    engine::Text* _uiCoinNumText = nullptr;
    engine::Text* _uiHeartNumText = nullptr;
    std::map<int, std::unique_ptr<UIUserAttItem>> _itemDic;
    bool _subscribed = false;
};

}  // namespace game
