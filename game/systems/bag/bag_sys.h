#pragma once
// The bag's system: shows what the player was granted (the award window, event 9) and takes
// the server's absolute item counts into the bag (event 18), then tells everyone the bag
// changed (event 19).

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UIAwardPopUp;

class BagSys : public fw::SysBase {
public:
    void GetAward(const fw::EventArg* arg);
    void SyncBagDataBySvr(const fw::EventArg* arg);
    void OnAwardPopUpAction(const std::string& key, const std::any& param);

    UIAwardPopUp* AwardPopUp() const { return _awardPopUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    std::shared_ptr<UIAwardPopUp> _awardPopUp;
};

}  // namespace game
