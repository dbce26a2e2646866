#include "game/systems/sdk/ad_simulator.h"

#include "game/systems/sdk/ui_ad_simulator.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {
// A banner stays up when clicked; every other choice ends the advert.
constexpr const char* kBannerAction = "BannerAd";
}  // namespace

AdSimulator::~AdSimulator() { UnInit(); }

void AdSimulator::ShowAd(AdType adType) {
    // A banner joins a running full-screen advert, which must stay to be ended (and to take its
    // blocker away); any other advert replaces whatever the window showed.
    if (adType == AdType::Banner && _simForm && _simForm->IsFullScreenShown()) {
        _simForm->UpdateUI(UIAdSimulator::kUpdateShowBanner, {});
        return;
    }
    UnInit();
    _simForm = ui::UIWndHelper::CreateWndClass<UIAdSimulator>(
        [this](const std::string& key, const std::any& param) { OnFormAction(key, param); }, adType, true);
}

std::optional<AdEventType> AdSimulator::EventOfAction(const std::string& key) {
    if (key == "CancelRV") return AdEventType::CloseRV;
    if (key == "GotRV") return AdEventType::GotRV;
    // Both ways out of an interstitial close it.
    if (key == "CloseInters" || key == "ClickInters") return AdEventType::CloseInters;
    if (key == kBannerAction) return AdEventType::ClickedBanner;
    return std::nullopt;
}

void AdSimulator::OnFormAction(const std::string& key, const std::any& param) {
    (void)param;
    const std::optional<AdEventType> event = EventOfAction(key);
    if (!event) return;
    // The handler may show the next advert: the window is let go first only when it ends.
    if (key != kBannerAction) UnInit();
    if (EventHandler) EventHandler(*event);
}

void AdSimulator::UnInit() { ui::UIWndHelper::DisposeWndClass(_simForm); }

}  // namespace game
