#pragma once
// The shop's system: a consumption (event 22) lowers the bag at once, is announced (event 19)
// and reported to the server, whose absolute counts then win (event 18). It also owns the
// coin-advert window (event 20).

#include <any>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"

namespace game {

class UICoinAdPopUp;

class ShopSys : public fw::SysBase {
public:
    void OnShowCoinAdPopUp(const fw::EventArg* arg);
    void OnShowCoinAdPopUpAction(const std::string& key, const std::any& param);
    void OnSyncConsumePropEvent(const fw::EventArg* arg);

    UICoinAdPopUp* CoinAdPopUp() const { return _coinAdPopUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    static void OnSyncConsumeSvrRsp(bool isError, const std::string& rspStr);

    std::shared_ptr<UICoinAdPopUp> _coinAdPopUp;
};

}  // namespace game
