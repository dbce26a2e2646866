/*
 * Runs the upgrade between window, server and local data. The ShowUserAtt event opens the window,
 * whose actions arrive in OnAttPopUpAction; "DoUpAtt" becomes a network request. Its answer
 * updates the bag and the attribute data first and only then the window, so what is drawn comes
 * from stored values.
 */
#include "game/systems/user_att/user_att_sys.h"

#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/user_att/ui_user_att_item.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/user_att_proto.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

void UserAttSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->AddEventHandler(
            EventId::ShowUserAtt, fw::EventHandler::Of<&UserAttSys::OnShowPopUpEvent>(this));
}

void UserAttSys::OnUninitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::ShowUserAtt, fw::EventHandler::Of<&UserAttSys::OnShowPopUpEvent>(this));
    ui::UIWndHelper::DisposeWndClass(_attPopUp);
}

void UserAttSys::OnShowPopUpEvent(const fw::EventArg*) {
    // One window at a time: a further request is ignored while one is held.
    if (_attPopUp) return;
    _attPopUp = ui::UIWndHelper::CreateWndClass<UIUserAttPopUp>(
        [this](const std::string& key, const std::any& param) { OnAttPopUpAction(key, param); });
}

void UserAttSys::OnAttPopUpAction(const std::string& key, const std::any& param) {
    if (key == "Close") {
        ui::UIWndHelper::DisposeWndClass(_attPopUp);
    } else if (key == "DoUpAtt") {
        // The colour must arrive as an int; another type gives null here and nothing is sent.
        if (const int* colorId = std::any_cast<int>(&param)) SendUpAtt(*colorId);
    }
}

void UserAttSys::SendUpAtt(int colorId) {
    NetMgr* net = NetMgr::GetInstance();
    // A negative player id means that there is no player to upgrade, so neither the waiting
    // display nor the request starts.
    if (net == nullptr || SysNetRsp::MyPlayerId() < 0) return;
    SysNetRsp::ShowWaiting(kWaitingKey, "");
    protocol::UserAttReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    req.color = colorId;
    net->SendNetPostReq(protocol::ApiPath::UpgradeColor, req,
                        [this](bool isError, const std::string& rspStr) { OnUpAttLvRsp(isError, rspStr); });
}

void UserAttSys::OnUpAttLvRsp(bool isError, const std::string& rspStr) {
    protocol::UserAttRsp rsp;
    // A transport error skips the parsing, so rsp keeps its defaults and must not be read as an
    // answer.
    const bool parsed = !isError && engine::json::FromJsonStrict(rspStr, rsp);
    // Handled ahead of the general check to show its own text. Since Check is not reached on this
    // path, the waiting display has to be hidden here.
    if (parsed && rsp.code == protocol::NetCode::NotEnoughItems) {
        SysNetRsp::HideWaiting(kWaitingKey);
        SysNetRsp::ShowBubble(localize::LocalizeMgr::Text(kTextSvrShortage));
        return;
    }
    if (!SysNetRsp::Check(isError, parsed, rsp, kWaitingKey, SysNetRsp::Mode::Shown)) return;
    if (!rsp.data.has_value()) {
        SysNetRsp::ShowBubble(SysNetRsp::kSvrDataEmpty);
        return;
    }
    // Handed over before the attribute data is looked up, so the bag change is not lost when that
    // data is missing.
    SysNetRsp::SyncBag(rsp.player_source_data);
    const protocol::UserAttRspData& d = *rsp.data;
    DataMgr* data = DataMgr::GetInstance();
    if (data == nullptr || data->UserAttData == nullptr) return;
    // Read before SetAttLv overwrites it: with 12 stored and 15 answered, the window can still
    // show "+3".
    const int oldAtt = data->UserAttData->GetAttValue(d.color);
    data->UserAttData->SetAttLv(d.color, d.level, d.attack, d.upgrade_props);
    // The window may have been closed while the request ran; the new level is stored all the same.
    if (!_attPopUp) return;
    // The old level is always the new one minus one: one request raises it by exactly one.
    const UserAttLvUpTable result{{"ColorId", d.color},
                                  {"OldLv", d.level - 1},
                                  {"NewLv", d.level},
                                  {"OldAtt", oldAtt},
                                  {"NewAtt", d.attack}};
    _attPopUp->UpdateUI("OnUpAttLvBack", result);
}

}  // namespace game
