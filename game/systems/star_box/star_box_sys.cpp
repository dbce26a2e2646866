/*
 * Fetches the box list, loads it into the shared StarBoxData and then shows or refreshes the
 * window, which reads that data. Opening and updating differ only in their waiting key and share
 * one request path and one answer handler. A claim is a separate request; once its award has been
 * shown, the list is fetched again, so the boxes' new states come from the server and are not
 * worked out here. The window reports back by action key.
 */
#include "game/systems/star_box/star_box_sys.h"

#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/star_box_data.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/star_box/ui_star_box_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/star_box_proto.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

// The open event leads to a request, not straight to a window, which appears only after a good
// answer.
void StarBoxSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::OpenStarBox,
                                                     fw::EventHandler::Of<&StarBoxSys::OpenPopUp>(this));
}

void StarBoxSys::OnUninitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::OpenStarBox,
                                                        fw::EventHandler::Of<&StarBoxSys::OpenPopUp>(this));
    ui::UIWndHelper::DisposeWndClass(_popUp);
}

void StarBoxSys::OpenPopUp(const fw::EventArg*) { RequestBoxList(kOpenWaitingKey); }

void StarBoxSys::UpdateStarBoxData() { RequestBoxList(kUpdateWaitingKey); }

// The key is both the name of the waiting indicator and the busy flag, so it must not be empty.
// With "OpenStarBox" the tip reads "Get OpenStarBox From Server!".
void StarBoxSys::RequestBoxList(const char* waitingKey) {
    NetMgr* net = NetMgr::GetInstance();
    // A negative player id stops the request before any indicator is shown.
    if (net == nullptr || SysNetRsp::MyPlayerId() < 0) return;
    // One list request at a time: a second tap while the first is out asks nothing more.
    if (!_listWaitingKey.empty()) return;
    _listWaitingKey = waitingKey;
    SysNetRsp::ShowWaiting(_listWaitingKey, "Get " + _listWaitingKey + " From Server!");
    protocol::StarBoxReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    net->SendNetPostReq(protocol::ApiPath::BoxList, req, [this](bool isError, const std::string& rspStr) {
        OnStarBoxSvrRsp(isError, rspStr);
    });
}

void StarBoxSys::OnStarBoxSvrRsp(bool isError, const std::string& rspStr) {
    // The key is taken out before anything can return, so a failed answer does not block later
    // requests. A moved-from string has no guaranteed content; the explicit clear is what makes
    // the busy check read empty.
    const std::string waitingKey = std::move(_listWaitingKey);
    _listWaitingKey.clear();
    protocol::StarBoxListRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, waitingKey)) return;
    DataMgr* data = DataMgr::GetInstance();
    // Loading needs the level data and the player data beside the box data, so all three must
    // exist.
    if (data == nullptr || data->StarBoxData == nullptr || data->UserLvData == nullptr || data->Me == nullptr)
        return;
    // The window is reached only after a successful load, so a bad list leaves an open window as
    // it is.
    if (!data->StarBoxData->Load(rsp, *data->UserLvData, *data->Me)) {
        SysNetRsp::ShowBubble(SysNetRsp::kSvrDataEmpty);
        return;
    }
    // An update finds the window open and reuses it, which keeps the player's page and filter.
    if (!_popUp) {
        _popUp = ui::UIWndHelper::CreateWndClass<UIStarBoxPopUp>(
            [this](const std::string& key, const std::any& param) { OnPopUpAction(key, param); });
        if (!_popUp) return;
    }
    _popUp->UpdateUI("RefreshData");
}

void StarBoxSys::ClaimReward() {
    NetMgr* net = NetMgr::GetInstance();
    if (net == nullptr || SysNetRsp::MyPlayerId() < 0) return;
    SysNetRsp::ShowWaiting(kClaimWaitingKey, "Get ClaimStarBox From Server!");
    protocol::StarBoxReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    net->SendNetPostReq(protocol::ApiPath::Box, req, [this](bool isError, const std::string& rspStr) {
        OnStarBoxClaimSvrRsp(isError, rspStr);
    });
}

void StarBoxSys::OnStarBoxClaimSvrRsp(bool isError, const std::string& rspStr) {
    protocol::StarBoxRewardRsp rsp;
    // Read gets the key that ClaimReward showed its indicator with; the two must stay the same.
    if (!SysNetRsp::Read(isError, rspStr, rsp, kClaimWaitingKey)) return;
    // The award is optional at two levels, and both are checked before either is dereferenced.
    const bool hasAward = rsp.data.has_value() && rsp.data->award.has_value();
    if (hasAward && fw::EventMgr::IsValidate()) {
        GotAwardEvent award;
        award.AwardItemList = SysNetRsp::ToPropItems(*rsp.data->award);
        award.IsShowAwardPopUp = true;
        // The refresh is handed to the award window and runs when that closes, so the boxes do not
        // change behind it.
        award.CloseHander = [this] { UpdateStarBoxData(); };
        fw::EventMgr::GetInstance()->SendEvent(EventId::GotAward, &award);
    }
    // The bag is synced with or without an award, since the counts travel outside the award data.
    SysNetRsp::SyncBag(rsp.player_source_data);
    // A box opened without an award has no award window to close: refresh at once.
    if (!hasAward) UpdateStarBoxData();
}

void StarBoxSys::OnPopUpAction(const std::string& key, const std::any&) {
    if (key == "ClosePopUp") {
        ui::UIWndHelper::DisposeWndClass(_popUp);
    } else if (key == "ClaimReward") {
        ClaimReward();
    }
}

}  // namespace game
