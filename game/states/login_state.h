#pragma once
// From the launch screen to the lobby behind a progress window: the network check, the
// server time, then the login with the account remembered on the device (a new guest on the
// first start). The answer fills the player's data; the curtain then opens on the lobby.
// Every step that fails is tried again after a pause; the login never gives up.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/schedule/i_schedule_handler.h"
#include "game/g_const.h"
#include "game/states/app_state.h"
#include "game/states/login/last_login_info.h"
#include "game/states/login/login_progress.h"

namespace protocol {
struct LoginReq;
struct LoginRspData;
}  // namespace protocol

namespace game {

class UILoginWnd;

class LoginState : public AppState, public fw::IScheduleHandler {
public:
    // Stored setting: the application version seen at the last start.
    static constexpr const char* kAppMainVersionKey = "APP_Main_Version";
    static constexpr int kNetCheckRetryMs = 2000;
    static constexpr int kSyncTimeRetryMs = 2000;
    static constexpr int kSyncTimeTimeoutSeconds = 5;
    static constexpr int kLoginRetryMs = 1000;
    static constexpr const char* kTipCheckNet = "Check Network Reachable !";
    static constexpr const char* kTipWaitNet = "Waiting Net Connect....";
    static constexpr const char* kTipSyncTime = "Sync Server Time....";
    static constexpr const char* kTipSyncTimeRetry = "Sync Server Time Retry....";
    static constexpr const char* kTipLogin = "Update Game Cfg....";
    // The bubble of an answer with an error code.
    static constexpr const char* kServerDataErrorTextId = "11508";
    // Refusals of the remembered account's fields (the answer code of a bad request) before it
    // is set aside for a guest of this device, and the bubble that says so.
    static constexpr int kRefusedAccountTries = 3;
    static constexpr const char* kAccountSetAsideTextId = "11521";

    enum class Step { Idle, NetCheck, SyncTime, Login, Done };

    LoginState();
    ~LoginState() override;

    void InitializeState() override;
    void UninitializeState() override;
    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // Empties the extracted-files directory when the application's version differs from the
    // one stored at the last start, and stores it; true when that happened.
    static bool CheckIsFirstInstall();
    // The device has a network, or the game server is on this machine (a machine whose only
    // interface is loopback still reaches it).
    static bool IsNetReachable();
    static bool IsLoopbackUrl(const std::string& url);

    void DoNetCheck();
    void DoTimeSyncCheck();
    void DoLogin();
    void DoLoginSession();
    void OnLoginSvrRsp(bool isError, const std::string& rspStr);
    void LoginPostSession(const protocol::LoginRspData& data);

    Step CurStep() const { return _step; }
    // Logins sent since the state was entered (the retries included).
    int LoginAttempts() const { return _loginAttempts; }
    const std::optional<LastLoginInfo>& CurLoginInfo() const { return _lastLoginInfo; }
    const std::optional<LoginProgress>& UiParam() const { return _uiParam; }
    UILoginWnd* LoginForm() const { return _loginForm.get(); }

    // The cache directory's "last_login.bytes" unless a test set another path.
    inline static std::string S_LastLoginInfoFilePath;
    static std::string LastLoginInfoFilePath();

private:
    protocol::LoginReq MakeLoginReq() const;
    // Counts a refusal of the remembered account; once there are enough, it is set aside.
    void OnAccountRefused(int code);
    void ShowProgress(std::string tip, float progress, bool animate);
    void ReplaceTimer(std::uint32_t& timer, int ms);
    void RemoveTimers();
    void CloseForm();
    static float RandomProgress(float from, float to);

    std::shared_ptr<UILoginWnd> _loginForm;
    std::optional<LoginProgress> _uiParam;
    std::uint32_t _netCheckTimer = 0;
    std::uint32_t _syncTimeTimer = 0;
    std::uint32_t _loginRetryTimer = 0;
    std::optional<LastLoginInfo> _lastLoginInfo;
    Step _step = Step::Idle;
    int _loginAttempts = 0;
    // The account of this login came from the file; refusals of it in a row.
    bool _accountFromFile = false;
    int _accountRefusals = 0;
    // The file's account was set aside in this visit: a guest of this device logs in.
    bool _useGuest = false;
    // Each entry is one visit; answers of an earlier visit are dropped.
    int _visit = 0;
    // Lets answers that outlive the state do nothing.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace game
