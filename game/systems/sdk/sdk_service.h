#pragma once
// The one place where the platform services of a phone would be connected: adverts, social
// logins, event tracking, remote configuration, country and channel. Everything is answered
// locally: adverts play in an on-screen simulator behind a full-screen blocker, logins
// succeed at once with a test identity, tracking goes nowhere, remote configuration is empty.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/singleton.h"
#include "game/systems/sdk/ad_simulator.h"
#include "game/systems/sdk/ad_types.h"
#include "game/systems/sdk/sdk_login_rsp.h"

namespace game {

class UIAdBreaker;

class SdkService : public fw::MonoSingleton<SdkService> {
public:
    static constexpr const char* kCountryCode = "cn";
    static constexpr const char* kChannel = "000";
    static constexpr const char* kTestSocialId = "fb_corvel";
    // The e-mail address the test social login reports; a setting of the build.
    inline static std::string S_TestMail = "tester@example.com";

    bool Initialize() override;
    void Uninitialize() override;

    AdStatusType GetAdStatus(AdType adType, const std::string& placement) const;
    // One full-screen advert at a time; banners run beside it without a blocker.
    bool ShowAd(AdType adType, AdEventHandler callBack, const std::string& placement);
    void ShowAdBreaker(bool isShow);
    void ResetShowAdSession();
    // Returns the key RemoveAdStatusCallback takes (callbacks cannot be compared).
    int AddAdStatusCallback(AdSatusChangedDelegate handelr, AdType adType, const std::string& placement);
    void RemoveAdStatusCallback(int key);
    std::string GetAdPlacementByAdTypeAndSource(AdType adType, AdNetWorkSource source) const;
    std::string GetOfferWallAdPlacementByType(AdOfferwallType offerwallType) const;
    int GetOfferWallRewardCreditedValue(const std::string& placement) const;

    bool GetSdkTrackerIsReady() const { return true; }
    void DoTrackToAllEvent(const std::string& eventKey, const std::map<std::string, std::string>& eventDict,
                           double gameAnalyticValue);
    bool GetIsRemoteCfgReady() const { return true; }
    std::string GetRemoteStringCfgByKey(const std::string& key) const;
    std::string GetSdkCountryCode() const { return kCountryCode; }
    std::string GetSdkChannel() const { return kChannel; }
    void SetSdkAdUserId(const std::string& uid);

    void FaceBookLogin(const std::function<void(const FbLoginRsp&)>& onMessageCallBack);
    void AppleLogin(const std::function<void(const AppleLoginRsp&)>& callback);

    bool IsBreakerShown() const { return _breaker != nullptr; }
    AdSimulator* Simulator() const { return _adSim.get(); }
    int StatusCallbackCount() const { return static_cast<int>(_adStatusChangedHandler.size()); }

private:
    void OnAdSimEvent(AdEventType eType);

    bool _sdkInited = false;
    std::shared_ptr<UIAdBreaker> _breaker;
    std::unique_ptr<AdSimulator> _adSim;
    AdEventHandler _cachedAdHander;
    std::map<std::string, AdStatusType> _adUnitStatus;
    struct StatusCallback {
        int Key = 0;
        AdSatusChangedDelegate Handler;
    };
    std::vector<StatusCallback> _adStatusChangedHandler;
    int _nextStatusKey = 1;
};

}  // namespace game
