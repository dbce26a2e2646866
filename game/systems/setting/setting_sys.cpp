#include "game/systems/setting/setting_sys.h"

#include "engine/core/command_line.h"
#include "engine/core/settings.h"
#include "framework/base/g_log.h"
#include "framework/event/event_mgr.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/setting/ui_cd_key_pop_up.h"
#include "game/systems/setting/ui_rate_pop_up.h"
#include "game/systems/setting/ui_setting_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "protocol/cd_key_proto.h"
#include "protocol/net_code.h"
#include "ui/common/ui_page_opener.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {

void OpenPage(const std::string& url) {
    if (url.empty()) {
        fw::GLog::LogE("SettingSys: no address set for this page");
        return;
    }
    ui::UIPageOpener::Open(url);
}

}  // namespace

void SettingSys::OnInitializeSys() {
    // The language is put back before the event handler is added, so a settings window opened by
    // the event starts with the restored choice.
    RestoreLanguage();
    if (fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->AddEventHandler(
            EventId::ShowSetting, fw::EventHandler::Of<&SettingSys::OnShowPopUpEvent>(this));
    }
}

void SettingSys::OnUninitializeSys() {
    if (fw::EventMgr::IsValidate()) {
        // Built from the same method and object as at registration, which is how the entry to
        // remove is identified.
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::ShowSetting, fw::EventHandler::Of<&SettingSys::OnShowPopUpEvent>(this));
    }
    ui::UIWndHelper::DisposeWndClass(_settingPopUp);
    ui::UIWndHelper::DisposeWndClass(_ratePopUp);
    ui::UIWndHelper::DisposeWndClass(_cdKeyPopUp);
    // The waiting display is hidden only if this system's own request raised it and is still
    // unanswered.
    if (_cdKeySending) SysNetRsp::HideWaiting(kRedeemWaitKey);
    _cdKeySending = false;
}

void SettingSys::OnShowPopUpEvent(const fw::EventArg* arg) {
    // A repeated event while the window is open is ignored, so its BackLobby value has no effect
    // on the open window.
    if (_settingPopUp) return;
    const auto* setting = dynamic_cast<const SettingEventArg*>(arg);
    // An absent argument or one of another type counts as not offering the way back to the lobby.
    const bool backLobby = setting != nullptr && setting->BackLobby;
    _settingPopUp = ui::UIWndHelper::CreateWndClass<UISettingPopUp>(
        [this](const std::string& key, const std::any& param) { OnSettingPopUpAction(key, param); },
        backLobby, true);
}

// Close, GoRate, GoCdKey and Guide dispose of the settings window; Privacy, Terms and a language
// change leave it open.
void SettingSys::OnSettingPopUpAction(const std::string& key, const std::any& param) {
    if (key == "Close") {
        ui::UIWndHelper::DisposeWndClass(_settingPopUp);
    } else if (key == "GoRate") {
        ui::UIWndHelper::DisposeWndClass(_settingPopUp);
        if (!_ratePopUp) {
            _ratePopUp = ui::UIWndHelper::CreateWndClass<UIRatePopUp>(
                [this](const std::string& k, const std::any& p) { OnRatePopUpAction(k, p); });
        }
    } else if (key == "GoCdKey") {
        ui::UIWndHelper::DisposeWndClass(_settingPopUp);
        if (!_cdKeyPopUp) {
            _cdKeyPopUp = ui::UIWndHelper::CreateWndClass<UICdKeyPopUp>(
                [this](const std::string& k, const std::any& p) { OnCdKeyPopUpAction(k, p); });
        }
    } else if (key == "Guide") {
        ui::UIWndHelper::DisposeWndClass(_settingPopUp);
        if (fw::EventMgr::IsValidate()) fw::EventMgr::GetInstance()->SendEvent(EventId::OpenGuide);
    } else if (key == "Privacy") {
        OpenPage(NetSettings::Current().privacy_url);
    } else if (key == "Terms") {
        OpenPage(NetSettings::Current().terms_url);
    } else if (key == UISettingPopUp::kActionLanguage) {
        // The payload must be exactly a std::string. A string literal would be stored as const
        // char*, fail this cast and be ignored without a message.
        if (const auto* language = std::any_cast<std::string>(&param)) ChangeLanguage(*language);
    }
}

void SettingSys::OnRatePopUpAction(const std::string& key, const std::any& param) {
    (void)param;
    // The rating window opens the rating page itself, so only its closing is left to do here.
    if (key == "Close") ui::UIWndHelper::DisposeWndClass(_ratePopUp);
}

void SettingSys::OnCdKeyPopUpAction(const std::string& key, const std::any& param) {
    if (key == "Close") {
        ui::UIWndHelper::DisposeWndClass(_cdKeyPopUp);
    } else if (key == UICdKeyPopUp::kActionRedeem) {
        if (const auto* code = std::any_cast<std::string>(&param)) SendCdKey(*code);
    }
}

void SettingSys::SendCdKey(const std::string& code) {
    // All checks come before any state changes, so a rejected call leaves neither the flag nor the
    // waiting display set.
    if (code.empty() || _cdKeySending || !NetMgr::IsValidate()) return;
    protocol::CdKeyReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    req.cd_key = code;
    // Set before the send, so an answer delivered from within that call would still find the flag
    // and clear it.
    _cdKeySending = true;
    SysNetRsp::ShowWaiting(kRedeemWaitKey, "");
    // Redeeming grants items: a repeated send must not grant twice.
    NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::CdKey, req,
        [this, alive = std::weak_ptr<int>(_alive)](bool isError, const std::string& rspStr) {
            // The lambda holds only a weak reference, so a pending request does not keep _alive
            // going. Once it has expired this object is gone, and the member call must not happen.
            if (!alive.expired()) OnCdKeySvrRsp(isError, rspStr);
        },
        NetMgr::NewIdempotencyKey());
}

void SettingSys::OnCdKeySvrRsp(bool isError, const std::string& rspStr) {
    _cdKeySending = false;
    protocol::CdKeyRsp rsp;
    const bool parsed = !isError && engine::json::FromJsonStrict(rspStr, rsp);
    // Only the server's verdict on the code itself reads as such; a server error, a rate limit
    // or a refused token is a failure like any other request's. The refusal is logged either
    // way (the code the player typed stays out of the log).
    const bool codeRefused =
        parsed && (rsp.code == protocol::NetCode::CdKeyUnknown || rsp.code == protocol::NetCode::CdKeyUsed);
    if (!SysNetRsp::Check(isError, parsed, rsp, kRedeemWaitKey,
                          codeRefused ? SysNetRsp::Mode::Quiet : SysNetRsp::Mode::Shown)) {
        if (codeRefused) {
            SysNetRsp::ShowBubble(localize::LocalizeMgr::Text(
                rsp.code == protocol::NetCode::CdKeyUsed ? kRedeemUsedTextId : kRedeemRefusedTextId));
        }
        return;
    }
    ui::UIWndHelper::DisposeWndClass(_cdKeyPopUp);
    SysNetRsp::ShowBubble(localize::LocalizeMgr::Text(kRedeemedTextId));
    SysNetRsp::SyncBag(rsp.player_source_data);
    if (rsp.award.has_value() && !rsp.award->empty() && fw::EventMgr::IsValidate()) {
        GotAwardEvent award;
        award.IsShowAwardPopUp = true;
        award.AwardItemList = SysNetRsp::ToPropItems(*rsp.award);
        fw::EventMgr::GetInstance()->SendEvent(EventId::GotAward, &award);
    }
}

void SettingSys::ChangeLanguage(const std::string& language) {
    if (!localize::LocalizeMgr::IsValidate()) return;
    localize::LocalizeMgr* texts = localize::LocalizeMgr::GetInstance();
    // Choosing the current language again ends here and causes no reload.
    if (texts->CurLanguage() == language) return;
    // Stored under "GameLanguage" by the reload; every label hears it.
    texts->ChangeLanguage(language);
}

void SettingSys::RestoreLanguage() {
    // The command line's --language wins over the stored choice.
    if (!localize::LocalizeMgr::IsValidate() || engine::CommandLine::Has("--language")) return;
    const std::string stored = engine::Settings::GetString(localize::LocalizeMgr::kLanguageSettingKey, "");
    // Only the two languages the settings window offers are accepted. A missing entry or any other
    // stored text leaves the current language as it is.
    if (stored == UISettingPopUp::kLanguageChinese || stored == UISettingPopUp::kLanguageEnglish) {
        ChangeLanguage(stored);
    }
}

}  // namespace game
