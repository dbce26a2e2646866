/*
 * Turns an advert request into a simulator window and passes the window's events back to the one
 * callback kept for the current advert. ShowAd raises the blocker for everything but a banner,
 * opens the simulator and stores the callback. OnAdSimEvent later hands events to that callback
 * and takes the blocker down when the event ends the advert. Initialize has to run first, since it
 * creates the simulator. The remaining queries and logins answer at once with fixed or empty
 * values.
 */
#include "game/systems/sdk/sdk_service.h"

#include "framework/base/lum_log.h"
#include "game/data/user_info.h"
#include "game/systems/sdk/ui_ad_breaker.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

bool SdkService::Initialize() {
    _adSim = std::make_unique<AdSimulator>();
    // The lambda captures this, so Uninitialize clears it before letting the simulator go.
    _adSim->EventHandler = [this](AdEventType eType) { OnAdSimEvent(eType); };
    return true;
}

void SdkService::Uninitialize() {
    // No platform SDK host object exists to destroy, and the service starts no routines.
    ui::UIWndHelper::DisposeWndClass(_breaker);
    if (_adSim) {
        _adSim->UnInit();
        _adSim->EventHandler = nullptr;
        _adSim.reset();
    }
    _cachedAdHander = nullptr;
    _adStatusChangedHandler.clear();
    _sdkInited = false;
}

AdStatusType SdkService::GetAdStatus(AdType adType, const std::string& placement) const {
    (void)adType;
    (void)placement;
    return AdStatusType::Readied;
}

bool SdkService::ShowAd(AdType adType, AdEventHandler callBack, const std::string& placement) {
    (void)placement;
    if (adType != AdType::Banner) {
        // The blocker window doubles as the busy flag. A second rewarded video requested while the
        // first is up gets false here, its callback is neither stored nor called, and the running
        // advert keeps its own.
        if (_breaker != nullptr) {
            fw::LumLog::LogE("ShowAd Error Just One Session! Check Logic!");
            return false;
        }
        ShowAdBreaker(true);
    }
    if (_adSim) _adSim->ShowAd(adType);
    _cachedAdHander = std::move(callBack);
    return true;
}

void SdkService::ShowAdBreaker(bool isShow) {
    ui::UIWndHelper::DisposeWndClass(_breaker);
    if (isShow) _breaker = ui::UIWndHelper::CreateWndClass<UIAdBreaker>(nullptr, {}, true);
}

void SdkService::ResetShowAdSession() { _cachedAdHander = nullptr; }

int SdkService::AddAdStatusCallback(AdSatusChangedDelegate handelr, AdType adType,
                                    const std::string& placement) {
    (void)adType;
    (void)placement;
    // Keys start at 1 and only rise, so a removed key is not handed out again: after adding 1 and
    // 2 and removing 1, the next is 3.
    const int key = _nextStatusKey++;
    _adStatusChangedHandler.push_back({key, std::move(handelr)});
    return key;
}

void SdkService::RemoveAdStatusCallback(int key) {
    // An unknown key matches no entry and changes nothing.
    std::erase_if(_adStatusChangedHandler, [key](const StatusCallback& c) { return c.Key == key; });
}

std::string SdkService::GetAdPlacementByAdTypeAndSource(AdType adType, AdNetWorkSource source) const {
    (void)adType;
    (void)source;
    return {};
}

std::string SdkService::GetOfferWallAdPlacementByType(AdOfferwallType offerwallType) const {
    switch (offerwallType) {
        case AdOfferwallType::ISOfferWall:
            return "ISOfferWall";
        case AdOfferwallType::FyberOfferWall:
            return "FyberOfferWall";
        case AdOfferwallType::Cnt:
            return "Cnt";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

int SdkService::GetOfferWallRewardCreditedValue(const std::string& placement) const {
    (void)placement;
    return 0;
}

void SdkService::DoTrackToAllEvent(const std::string& eventKey,
                                   const std::map<std::string, std::string>& eventDict,
                                   double gameAnalyticValue) {
    // No tracker is connected: nothing leaves the device.
    (void)eventKey;
    (void)eventDict;
    (void)gameAnalyticValue;
}

std::string SdkService::GetRemoteStringCfgByKey(const std::string& key) const {
    // An empty key is only logged; the result is an empty string either way.
    if (key.empty()) fw::LumLog::LogE("GetRemoteCfgByKey Error Arg");
    return {};
}

void SdkService::SetSdkAdUserId(const std::string& uid) {
    if (uid.empty()) fw::LumLog::LogE("SetSdkAdUserId Error Arg");
}

// The callback runs before this method returns, so the caller must be ready for the answer when it
// calls.
void SdkService::FaceBookLogin(const std::function<void(const FbLoginRsp&)>& onMessageCallBack) {
    if (!onMessageCallBack) return;
    FbLoginRsp rsp;
    rsp.Status = 0;
    rsp.FBId = kTestSocialId;
    rsp.FBName = kTestSocialId;
    rsp.FBMail = S_TestMail;
    // The stock avatar a player without one of their own shows.
    rsp.FBAvatarUrl = UserInfo().GetAvatarUrl();
    onMessageCallBack(rsp);
}

void SdkService::AppleLogin(const std::function<void(const AppleLoginRsp&)>& callback) {
    if (!callback) return;
    AppleLoginRsp rsp;
    rsp.Status = 0;
    callback(rsp);
}

void SdkService::OnAdSimEvent(AdEventType eType) {
    if (_cachedAdHander) {
        // The callback may start the next advert, which replaces the remembered one.
        AdEventHandler handler = _cachedAdHander;
        handler(eType);
    }
    // A banner click is not in this list, so the callback stays and a further click on the same
    // banner reaches it again.
    if (eType == AdEventType::CloseRV || eType == AdEventType::GotRV || eType == AdEventType::CloseInters) {
        ShowAdBreaker(false);
        _cachedAdHander = nullptr;
    }
}

}  // namespace game
