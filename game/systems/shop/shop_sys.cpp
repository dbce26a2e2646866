/*
 * Turns two game events into shop work for as long as the system is initialized. A consume event
 * is checked, taken from the bag, announced and then posted, so the local count falls without
 * waiting for the network. The answer returns through a static callback, which needs no ShopSys
 * object and hands the server's counts to SysNetRsp. The coin advert event opens a window whose
 * own actions come back here to dispose of it.
 */
#include "game/systems/shop/shop_sys.h"

#include "framework/base/g_log.h"
#include "framework/event/event_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/award/ui_coin_ad_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/sync_consume_proto.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

void ShopSys::OnInitializeSys() {
    if (!fw::EventMgr::IsValidate()) return;
    fw::EventMgr* bus = fw::EventMgr::GetInstance();
    bus->AddEventHandler(EventId::ShowCoinAdPopUp, fw::EventHandler::Of<&ShopSys::OnShowCoinAdPopUp>(this));
    bus->AddEventHandler(EventId::SyncConsumeProp,
                         fw::EventHandler::Of<&ShopSys::OnSyncConsumePropEvent>(this));
}

// The window goes before the event manager check, so it is disposed of even when that manager is
// already gone. Each removal names the same method and object as the registration it undoes.
void ShopSys::OnUninitializeSys() {
    ui::UIWndHelper::DisposeWndClass(_coinAdPopUp);
    if (!fw::EventMgr::IsValidate()) return;
    fw::EventMgr* bus = fw::EventMgr::GetInstance();
    bus->RemoveEventHandler(EventId::ShowCoinAdPopUp,
                            fw::EventHandler::Of<&ShopSys::OnShowCoinAdPopUp>(this));
    bus->RemoveEventHandler(EventId::SyncConsumeProp,
                            fw::EventHandler::Of<&ShopSys::OnSyncConsumePropEvent>(this));
}

void ShopSys::OnShowCoinAdPopUp(const fw::EventArg*) {
    // The pointer doubles as the open flag: a repeated event does not stack a second window.
    if (_coinAdPopUp) return;
    _coinAdPopUp = ui::UIWndHelper::CreateWndClass<UICoinAdPopUp>(
        [this](const std::string& key, const std::any& param) { OnShowCoinAdPopUpAction(key, param); });
}

void ShopSys::OnShowCoinAdPopUpAction(const std::string& key, const std::any&) {
    if (key == "WatchAd" || key == "Close") ui::UIWndHelper::DisposeWndClass(_coinAdPopUp);
}

void ShopSys::OnSyncConsumePropEvent(const fw::EventArg* arg) {
    // A null argument, or one of another type, casts to null and the event is dropped.
    const auto* consume = dynamic_cast<const SyncConsumePropArg*>(arg);
    if (consume == nullptr) return;
    // Nothing taken is nothing to report: the server would refuse a count below one.
    if (consume->ConsumeCnt <= 0) {
        fw::GLog::LogE("Sync Sonsume Error:no count");
        return;
    }
    // The operation carries the direction, so the count stays positive: taking two items means
    // S_OpSub with 2.
    if (DataMgr::IsValidate() && DataMgr::GetInstance()->BagData != nullptr)
        DataMgr::GetInstance()->BagData->DoBagOp(consume->PropId, BagData::S_OpSub, consume->ConsumeCnt);
    if (fw::EventMgr::IsValidate()) fw::EventMgr::GetInstance()->SendEvent(EventId::BagChanged);
    // Without a net manager the bag stays lowered and no report goes out.
    if (!NetMgr::IsValidate()) return;
    protocol::SyncConsumeReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    req.props.push_back(protocol::PlayerSourceInfo{consume->PropId, consume->ConsumeCnt});
    req.scenes = consume->Source;
    NetMgr::GetInstance()->SendNetPostReq(protocol::ApiPath::StageConsume, req,
                                          &ShopSys::OnSyncConsumeSvrRsp);
}

void ShopSys::OnSyncConsumeSvrRsp(bool isError, const std::string& rspStr) {
    // Nothing reaches the player: the local count stays until the next answer with counts.
    if (isError) {
        fw::GLog::LogE("Sync Sonsume Net Error");
        return;
    }
    protocol::SyncConsumeRsp rsp;
    if (!engine::json::FromJsonStrict(rspStr, rsp)) {
        fw::GLog::LogE("Sync Sonsume Error:unreadable answer");
        return;
    }
    // A readable answer can still be a refusal; only code 0 lets its counts through to the bag.
    if (rsp.code != 0) {
        fw::GLog::LogE("Sync Sonsume Error:" + rsp.message);
        return;
    }
    SysNetRsp::SyncBag(rsp.player_source_data);
}

}  // namespace game
