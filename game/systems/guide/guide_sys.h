#pragma once
// The guide's system: event 21 opens the guide window at its first page.

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UIGuidePopUp;

class GuideSys : public fw::SysBase {
public:
    void OpenPopUp(const fw::EventArg* arg);
    void OnPopUpAction(const std::string& key, const std::any& param);

    UIGuidePopUp* PopUp() const { return _popUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    std::shared_ptr<UIGuidePopUp> _popUp;
};

}  // namespace game
