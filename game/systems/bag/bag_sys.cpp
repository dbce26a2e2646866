/*
 * Connects award and bag-sync events to the award window and the bag data. A shown award opens or
 * refreshes the single window held in _awardPopUp, and its CloseHander waits until the window
 * sends "ClaimBtnClick"; a silent award runs the handler at once. Server item counts go straight
 * to the bag data, followed by BagChanged. Handlers added at initialization are removed at
 * uninitialization with the same method and object.
 */
#include "game/systems/bag/bag_sys.h"

#include "framework/event/event_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

void BagSys::OnInitializeSys() {
    if (!fw::EventMgr::IsValidate()) return;
    fw::EventMgr* bus = fw::EventMgr::GetInstance();
    bus->AddEventHandler(EventId::GotAward, fw::EventHandler::Of<&BagSys::GetAward>(this));
    bus->AddEventHandler(EventId::SyncBagDataBySvr, fw::EventHandler::Of<&BagSys::SyncBagDataBySvr>(this));
}

void BagSys::OnUninitializeSys() {
    ui::UIWndHelper::DisposeWndClass(_awardPopUp);
    if (!fw::EventMgr::IsValidate()) return;
    fw::EventMgr* bus = fw::EventMgr::GetInstance();
    bus->RemoveEventHandler(EventId::GotAward, fw::EventHandler::Of<&BagSys::GetAward>(this));
    bus->RemoveEventHandler(EventId::SyncBagDataBySvr, fw::EventHandler::Of<&BagSys::SyncBagDataBySvr>(this));
}

void BagSys::GetAward(const fw::EventArg* arg) {
    // The cast gives null for a null argument as well as for another event type, so both are
    // ignored.
    const auto* award = dynamic_cast<const GotAwardEvent*>(arg);
    if (award == nullptr) return;
    if (!award->IsShowAwardPopUp) {
        if (award->CloseHander) award->CloseHander();
        return;
    }
    // A second award while the window is open replaces what it shows and the pending handler.
    if (!_awardPopUp) {
        _awardPopUp = ui::UIWndHelper::CreateWndClass<UIAwardPopUp>(
            [this](const std::string& key, const std::any& param) { OnAwardPopUpAction(key, param); });
    }
    if (_awardPopUp) _awardPopUp->UpdateUI("RefreshAwardData", *award);
}

void BagSys::OnAwardPopUpAction(const std::string& key, const std::any& param) {
    if (key != "ClaimBtnClick" || !_awardPopUp) return;
    // The window is disposed before the handler runs, so that an award granted from inside the
    // handler does not land in the window being closed.
    ui::UIWndHelper::DisposeWndClass(_awardPopUp);
    if (const auto* award = std::any_cast<GotAwardEvent>(&param); award != nullptr && award->CloseHander) {
        // A copy: the handler may grant again and so replace what the window held.
        const std::function<void()> handler = award->CloseHander;
        handler();
    }
}

void BagSys::SyncBagDataBySvr(const fw::EventArg* arg) {
    const auto* sync = dynamic_cast<const SyncBagDataBySvrEvent*>(arg);
    if (sync == nullptr || sync->ItemList.empty()) return;
    if (!DataMgr::IsValidate() || DataMgr::GetInstance()->BagData == nullptr) return;
    // The counts go into the bag before BagChanged is sent, so a listener that reads the bag on
    // that event sees the new values.
    DataMgr::GetInstance()->BagData->SyncBySvrChange(sync->ItemList);
    if (fw::EventMgr::IsValidate()) fw::EventMgr::GetInstance()->SendEvent(EventId::BagChanged);
}

}  // namespace game
