#include "game/systems/sdk/ui_ad_simulator.h"

#include "engine/scene/game_object.h"
#include "game/systems/sdk/ad_types.h"

namespace game {

void UIAdSimulator::OnResourceLoaded() {
    _uiRVAdRectTransform = GetGameObject(ElemRVAd);
    _uiIntersAdRectTransform = GetGameObject(ElemIntersAd);
    _uiBannerAdRectTransform = GetGameObject(ElemBannerAd);
}

void UIAdSimulator::OnInitialize(const std::any& parameter) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. A plain int
    // 3 is therefore not taken for Banner: the kind becomes None and all three panels are hidden.
    const auto* type = std::any_cast<AdType>(&parameter);
    const AdType adType = type != nullptr ? *type : AdType::None;
    if (_uiRVAdRectTransform) _uiRVAdRectTransform->SetActive(adType == AdType::RewardedVideo);
    if (_uiIntersAdRectTransform) _uiIntersAdRectTransform->SetActive(adType == AdType::Interstitial);
    if (_uiBannerAdRectTransform) _uiBannerAdRectTransform->SetActive(adType == AdType::Banner);
}

void UIAdSimulator::OnAction(const std::string& id, const std::any& param) { SendAction(id, param); }

void UIAdSimulator::OnUpdateUI(const std::string& id, const std::any& param) {
    (void)param;
    if (id == kUpdateShowBanner && _uiBannerAdRectTransform) _uiBannerAdRectTransform->SetActive(true);
}

bool UIAdSimulator::IsPanelShown(Element panel) const {
    // Any value other than the first two elements is answered from the banner panel.
    const engine::GameObject* go = panel == ElemRVAd       ? _uiRVAdRectTransform
                                   : panel == ElemIntersAd ? _uiIntersAdRectTransform
                                                           : _uiBannerAdRectTransform;
    return go != nullptr && go->ActiveSelf();
}

}  // namespace game
