#include "game/states/login_state.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/device.h"
#include "engine/core/json_record.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "framework/base/lum_log.h"
#include "framework/res/file_util.h"
#include "framework/schedule/schedule_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "game/states/switch/switch_mgr.h"
#if MT_HAS_GAME_STAR_FLOW
#include "game/star/flow/star_logic.h"
#endif
#include "game/version_info.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "protocol/net_code.h"
#if MT_HAS_UI
#include "game/states/login/ui_login_wnd.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"
#else
namespace game {
// Stand-in so the window pointer has a complete type in builds without windows.
class UILoginWnd {};
}  // namespace game
#endif

namespace game {

LoginState::LoginState() : AppState(GConst::StateKey::Login) {}

LoginState::~LoginState() {
    // The timers were added with this object as their handler, so they must be gone before it is.
    RemoveTimers();
    CloseForm();
}

std::string LoginState::LastLoginInfoFilePath() {
    return S_LastLoginInfoFilePath.empty() ? LastLoginInfo::FilePath() : S_LastLoginInfoFilePath;
}

void LoginState::InitializeState() { RemoveTimers(); }

void LoginState::UninitializeState() {
    // Leaving a second time, or without an entry, does no harm: it raises the visit number and
    // clears what is already clear.
    OnStateLeave();
    _lastLoginInfo.reset();
}

bool LoginState::CheckIsFirstInstall() {
    const std::string& version = VersionInfo::GetAppVersion();
    if (engine::Settings::HasKey(kAppMainVersionKey) &&
        engine::Settings::GetString(kAppMainVersionKey) == version)
        return false;
    // Files extracted by an older version may not fit this one.
    const std::string extract = fw::FileUtil::GetIFSExtractPath();
    // The directory is cleared before the version is stored. If the start is cut short in between,
    // the next one still sees the old version and clears again.
    if (fw::FileUtil::IsDirectoryExist(extract)) fw::FileUtil::ClearDirectory(extract);
    engine::Settings::SetString(kAppMainVersionKey, version);
    engine::Settings::Save();
    return true;
}

void LoginState::OnStateEnter(const std::any&) {
    ++_visit;
    _loginAttempts = 0;
    _accountRefusals = 0;
    _useGuest = false;
    CheckIsFirstInstall();
#if MT_HAS_UI
    if (!_loginForm && asset::AssetMgr::IsValidate()) {
        _loginForm = ui::UIWndHelper::CreateWndClass<UILoginWnd>(nullptr);
        if (!_loginForm)
            fw::LumLog::LogE("LoginState: failed to open the progress window - Fixed/UIUpdateWnd");
    }
#endif
    if (!_uiParam) _uiParam = LoginProgress{kTipCheckNet, RandomProgress(0.3f, 0.4f)};
    ShowProgress(_uiParam->Tip, _uiParam->Progress, true);
    DoNetCheck();
}

void LoginState::OnStateLeave() {
    ++_visit;
    _step = Step::Idle;
    RemoveTimers();
    CloseForm();
}

// Cuts the host out of the address piece by piece: what follows the scheme, up to the path, query
// or fragment, without user name and port. "me@LocalHost:8080/x" becomes "me@LocalHost:8080", then
// "LocalHost:8080", "LocalHost" and at last "localhost", which matches. An address without "://"
// is not taken for loopback.
bool LoginState::IsLoopbackUrl(const std::string& url) {
    const std::string::size_type scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
        // An IPv6 host has colons of its own, so the brackets mark its end and not the last colon.
        // In "[::1]:80" the closing bracket is at index 4, and 3 characters from index 1 give
        // "::1".
        host = host.substr(1, host.find(']') == std::string::npos ? std::string::npos : host.find(']') - 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    // Taking each character as unsigned matters: tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8, written as a dotted address (not a name that merely starts with 127.).
    const bool dotted = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return dotted && host.rfind("127.", 0) == 0;
}

bool LoginState::IsNetReachable() {
    if (engine::Device::InternetReachability() != engine::NetReachability::NotReachable) return true;
    return IsLoopbackUrl(NetSettings::Current().game_server_url);
}

void LoginState::DoNetCheck() {
    _step = Step::NetCheck;
    if (IsNetReachable()) {
        ShowProgress(kTipSyncTime, RandomProgress(0.6f, 0.7f), true);
        DoTimeSyncCheck();
        return;
    }
    ShowProgress(kTipWaitNet, 0.0f, false);
    ReplaceTimer(_netCheckTimer, kNetCheckRetryMs);
}

void LoginState::DoTimeSyncCheck() {
    _step = Step::SyncTime;
    std::weak_ptr<int> life = _life;
    const int visit = _visit;
    TimeSyncMgr::GetInstance()->DoSyncSvrTime(
        [this, life, visit](bool ok) {
            // The life test has to come first, since _visit and _step are read through this, which
            // may be gone. The step test drops an answer that comes when the login has already
            // moved on.
            if (life.expired() || visit != _visit || _step != Step::SyncTime) return;
            if (ok) {
                ShowProgress(kTipLogin, RandomProgress(0.9f, 1.0f), true);
                DoLogin();
                return;
            }
            ShowProgress(kTipSyncTimeRetry, 0.7f, false);
            ReplaceTimer(_syncTimeTimer, kSyncTimeRetryMs);
        },
        kSyncTimeTimeoutSeconds);
}

void LoginState::DoLogin() {
    _step = Step::Login;
    const std::string deviceId = engine::Device::UniqueIdentifier();
    _lastLoginInfo.reset();
    if (!_useGuest) _lastLoginInfo = LastLoginInfo::Read(LastLoginInfoFilePath(), deviceId);
    _accountFromFile = _lastLoginInfo.has_value();
    if (!_lastLoginInfo) {
        std::string avatarBase;
        avatarBase = NetSettings::Current().avatar_base_url;
        _lastLoginInfo = LastLoginInfo::NewGuest(deviceId, avatarBase);
    }
    DoLoginSession();
}

protocol::LoginReq LoginState::MakeLoginReq() const {
    protocol::LoginReq req;
    req.account_id = _lastLoginInfo->AccountId;
    req.device_id = engine::Device::UniqueIdentifier();
    req.account_type = _lastLoginInfo->AccountType;
    req.avatar = _lastLoginInfo->AvatarUrl;
    req.name = _lastLoginInfo->PlayerName;
    req.player_type = 0;
    req.os = 0;
    return req;
}

void LoginState::DoLoginSession() {
    if (!_lastLoginInfo) return;
    const protocol::LoginReq req = MakeLoginReq();
    ++_loginAttempts;
    std::weak_ptr<int> life = _life;
    const int visit = _visit;
    NetMgr::GetInstance()->SendNetPostReq(protocol::ApiPath::Login, req,
                                          [this, life, visit](bool isError, const std::string& rsp) {
                                              if (life.expired() || visit != _visit) return;
                                              OnLoginSvrRsp(isError, rsp);
                                          });
}

void LoginState::OnLoginSvrRsp(bool isError, const std::string& rspStr) {
    if (_step != Step::Login) return;
    // A lost answer is asked again quietly; the server may be starting.
    if (isError) {
        ReplaceTimer(_loginRetryTimer, kLoginRetryMs);
        return;
    }
    protocol::LoginRsp rsp;
    std::string error;
    const bool read = engine::json::FromJsonStrict(rspStr, rsp, &error);
    // An answer without a player or a token logs nobody in: it is retried like a refusal.
    if (!read || !NetMgr::NamesPlayer(rsp)) {
        if (!read) {
            fw::LumLog::LogE("LoginState: the login answer cannot be read (" + error + ")");
        } else if (rsp.code != protocol::NetCode::Ok) {
            fw::LumLog::LogE("code:" + std::to_string(rsp.code) + "   message:" + rsp.message);
        } else {
            fw::LumLog::LogE("LoginState: the login answer names no player");
        }
#if MT_HAS_UI
        if (ui::UICommon::IsValidate()) {
            ui::UICommon* common = ui::UICommon::GetInstance();
            common->ShowBubble(localize::LocalizeMgr::Text(kServerDataErrorTextId));
            common->CleanWaiting();
        }
#endif
        if (read) OnAccountRefused(rsp.code);
        ReplaceTimer(_loginRetryTimer, kLoginRetryMs);
        return;
    }
    const protocol::LoginRspData& data = *rsp.data;
    NetMgr::GetInstance()->AccessToken = data.login_token;
    // The same login renews the token should the server refuse it later.
    NetMgr::GetInstance()->RememberLogin(MakeLoginReq(), data.player_id);
    if (DataMgr::IsValidate() && DataMgr::GetInstance()->Me) {
        UserInfo& me = *DataMgr::GetInstance()->Me;
        me.AccountId = _lastLoginInfo->AccountId;
        me.AccountType = _lastLoginInfo->AccountType;
        me.InitByRsp(data);
        _lastLoginInfo->PlayerId = me.PlayerId;
    } else {
        _lastLoginInfo->PlayerId = data.player_id;
    }
    // The name and avatar stay as they were sent: the same guest every start.
    if (!_lastLoginInfo->Write(LastLoginInfoFilePath()))
        fw::LumLog::LogE("LoginState: the account could not be remembered in " + LastLoginInfoFilePath());
    LoginPostSession(data);
}

void LoginState::OnAccountRefused(int code) {
    // Only the fields of a remembered account can make a bad request of the login; anything
    // else (the server's storage, its limits) is waited out.
    if (code != protocol::NetCode::BadRequest || !_accountFromFile) {
        _accountRefusals = 0;
        return;
    }
    if (++_accountRefusals < kRefusedAccountTries) return;
    _accountRefusals = 0;
    _useGuest = true;
    const std::string path = LastLoginInfoFilePath();
    const std::string aside = LastLoginInfo::SetAside(path);
    fw::LumLog::LogE("LoginState: the server refused the remembered account " +
                     std::to_string(kRefusedAccountTries) +
                     " times, logging in as a guest of this device; the account is kept in " +
                     (aside.empty() ? path : aside));
#if MT_HAS_UI
    if (ui::UICommon::IsValidate())
        ui::UICommon::GetInstance()->ShowBubble(localize::LocalizeMgr::Text(kAccountSetAsideTextId));
#endif
}

void LoginState::LoginPostSession(const protocol::LoginRspData& data) {
    if (DataMgr::IsValidate()) {
        DataMgr* mgr = DataMgr::GetInstance();
        if (mgr->BagData) mgr->BagData->LoadByLogin(data);
        if (mgr->UserLvData) mgr->UserLvData->LoadByLogin(data);
        if (mgr->UserAttData) mgr->UserAttData->LoadByLogin(data);
    }
#if MT_HAS_UI
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->CleanWaiting();
#endif
#if MT_HAS_GAME_STAR_FLOW
    // Results an outage kept from an earlier run are the player's: they go out now.
    StarLogic::GetInstance()->SendKeptReports();
#endif
    _step = Step::Done;
    SwitchMgr::GetInstance()->OpenPopUp(SwitchMgrArg{GConst::StateKey::Lobby, {}});
}

void LoginState::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    // Zero marks a field with no timer pending, so an id of 0 would match an idle field.
    if (type != fw::ScheduleType::Timer || id == 0) return;
    if (id == _netCheckTimer) {
        // Cleared before the step runs, because the step may store a new timer in the same field;
        // clearing afterwards would lose that id.
        _netCheckTimer = 0;
        DoNetCheck();
    } else if (id == _syncTimeTimer) {
        _syncTimeTimer = 0;
        DoTimeSyncCheck();
    } else if (id == _loginRetryTimer) {
        _loginRetryTimer = 0;
        DoLogin();
    }
}

void LoginState::ShowProgress(std::string tip, float progress, bool animate) {
    if (!_uiParam) _uiParam = LoginProgress{};
    _uiParam->Tip = std::move(tip);
    // Waiting keeps the bar where it is; only the table remembers the step's value.
    _uiParam->Progress = progress;
#if MT_HAS_UI
    if (_loginForm)
        _loginForm->UpdateUI(animate ? UILoginWnd::kShowProgress : UILoginWnd::kWaitProgress, *_uiParam);
#else
    (void)animate;
#endif
}

// Keeps at most one timer pending per field: the old one is removed before its id is overwritten.
// Without a scheduler no timer is set, and the step is not tried again by itself.
void LoginState::ReplaceTimer(std::uint32_t& timer, int ms) {
    if (!fw::ScheduleMgr::IsValidate()) return;
    fw::ScheduleMgr* schedule = fw::ScheduleMgr::GetInstance();
    if (timer != 0) schedule->RemoveTimer(timer);
    timer = schedule->AddTimer(ms, false, this);
}

void LoginState::RemoveTimers() {
    // Removes by handler, not by id, so it takes all three timers at once. The fields are zeroed
    // even when the scheduler is already gone.
    if (fw::ScheduleMgr::IsValidate()) fw::ScheduleMgr::GetInstance()->RemoveTimer(this);
    _netCheckTimer = _syncTimeTimer = _loginRetryTimer = 0;
}

void LoginState::CloseForm() {
#if MT_HAS_UI
    ui::UIWndHelper::DisposeWndClass(_loginForm);
#else
    _loginForm.reset();
#endif
}

float LoginState::RandomProgress(float from, float to) { return engine::Random::Range(from, to); }

}  // namespace game
