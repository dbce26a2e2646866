#pragma once
// The on-screen stand-in for an advert network: one panel per advert kind, and the banner also
// beside a full-screen advert. Every element's action is passed on unchanged to the owner.

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
}

namespace game {

class UIAdSimulator : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Common/UIAdSimulator";
    enum Element : int { ElemRVAd = 0, ElemIntersAd = 1, ElemBannerAd = 2 };
    // Window update: the banner panel shows too; no payload.
    static constexpr const char* kUpdateShowBanner = "ShowBanner";

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    // parameter: the AdType to show.
    void OnInitialize(const std::any& parameter) override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    // Which panel is showing (tests and screenshots).
    bool IsPanelShown(Element panel) const;
    // A rewarded video or an interstitial is showing.
    bool IsFullScreenShown() const { return IsPanelShown(ElemRVAd) || IsPanelShown(ElemIntersAd); }

private:
    engine::GameObject* _uiRVAdRectTransform = nullptr;
    engine::GameObject* _uiIntersAdRectTransform = nullptr;
    engine::GameObject* _uiBannerAdRectTransform = nullptr;
};

}  // namespace game
