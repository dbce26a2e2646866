#pragma once
// The colour upgrades: opens the upgrade window on the lobby's request, sends the upgrade of
// one colour after the window's local cost check, and stores the server's answer.

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UIUserAttPopUp;

class UserAttSys : public fw::SysBase {
public:
    static constexpr const char* kWaitingKey = "UserAtt";
    // "道具不足!": the server found the bag short after all.
    static constexpr const char* kTextSvrShortage = "11213";

    void OnShowPopUpEvent(const fw::EventArg* arg);
    void OnAttPopUpAction(const std::string& key, const std::any& param);
    void OnUpAttLvRsp(bool isError, const std::string& rspStr);

    UIUserAttPopUp* PopUp() const { return _attPopUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void SendUpAtt(int colorId);

    std::shared_ptr<UIUserAttPopUp> _attPopUp;
};

}  // namespace game
