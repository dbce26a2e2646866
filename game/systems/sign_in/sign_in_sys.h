#pragma once
// The daily sign-in: the calendar fetched when the player opens the window (event 8), today's
// day claimed on a tap, the granted items shown through the bag system and the bag updated from
// the server's counts.

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UISignInPopUp;

class SignInSys : public fw::SysBase {
public:
    static constexpr const char* kDataWaitKey = "SignInData";
    static constexpr const char* kSignInWaitKey = "SignIn";
    static constexpr const char* kWaitTip = "Get SignInData From Server!";

    void OpenSignInPopUp(const fw::EventArg* arg);
    void OnSignInDataSvrRsp(bool isError, const std::string& rspStr);
    void OnSignInSvrRsp(bool isError, const std::string& rspStr);
    void SignInToday() { SendSignIn(0); }
    void DoubleSignInToday() { SendSignIn(1); }
    void OnSignInPopUpAction(const std::string& key, const std::any& param);

    UISignInPopUp* PopUp() const { return _signInPopUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void SendSignIn(int isSpecial);

    std::shared_ptr<UISignInPopUp> _signInPopUp;
    // One calendar request and one sign-in at a time: a second tap while waiting sends nothing.
    bool _loading = false;
    bool _signing = false;
};

}  // namespace game
