#pragma once
// The settings system: opens the settings window (event 10) and, from it, the rating and
// redeem-code windows, the guide (event 21), the text language and the privacy and terms
// pages. It also puts back the language the player chose in an earlier run.

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UISettingPopUp;
class UIRatePopUp;
class UICdKeyPopUp;

class SettingSys : public fw::SysBase {
public:
    static constexpr const char* kRedeemWaitKey = "CdKey";
    static constexpr const char* kRedeemedTextId = "11405";
    static constexpr const char* kRedeemRefusedTextId = "11406";
    static constexpr const char* kRedeemUsedTextId = "11407";

    void OnShowPopUpEvent(const fw::EventArg* arg);
    void OnSettingPopUpAction(const std::string& key, const std::any& param);
    void OnRatePopUpAction(const std::string& key, const std::any& param);
    void OnCdKeyPopUpAction(const std::string& key, const std::any& param);

    UISettingPopUp* SettingPopUp() const { return _settingPopUp.get(); }
    UIRatePopUp* RatePopUp() const { return _ratePopUp.get(); }
    UICdKeyPopUp* CdKeyPopUp() const { return _cdKeyPopUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void SendCdKey(const std::string& code);
    void OnCdKeySvrRsp(bool isError, const std::string& rspStr);
    static void ChangeLanguage(const std::string& language);
    static void RestoreLanguage();

    std::shared_ptr<UISettingPopUp> _settingPopUp;
    std::shared_ptr<UIRatePopUp> _ratePopUp;
    std::shared_ptr<UICdKeyPopUp> _cdKeyPopUp;
    // A redeem request is in flight: the confirm button does not send a second.
    bool _cdKeySending = false;
    // An answer arriving after the system went is dropped.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace game
