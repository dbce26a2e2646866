#pragma once
// The star boxes: asks the server for the three boxes of the bar when the lobby opens the
// window, claims the box whose threshold the stars have reached, and refreshes the open window
// once the award window closes.

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UIStarBoxPopUp;

class StarBoxSys : public fw::SysBase {
public:
    static constexpr const char* kOpenWaitingKey = "OpenStarBox";
    static constexpr const char* kClaimWaitingKey = "ClaimStarBox";
    static constexpr const char* kUpdateWaitingKey = "UpdateStarBoxData";

    void OpenPopUp(const fw::EventArg* arg);
    void ClaimReward();
    void UpdateStarBoxData();
    void OnStarBoxSvrRsp(bool isError, const std::string& rspStr);
    void OnStarBoxClaimSvrRsp(bool isError, const std::string& rspStr);
    void OnPopUpAction(const std::string& key, const std::any& param);

    UIStarBoxPopUp* PopUp() const { return _popUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void RequestBoxList(const char* waitingKey);

    std::shared_ptr<UIStarBoxPopUp> _popUp;
    // The key of the box list request in flight, whose waiting indicator its answer clears.
    std::string _listWaitingKey;
};

}  // namespace game
