/*
 * Fetches rankings, hands them to the rank data and shows the window on _curRankDataType. Entering
 * the lobby starts quiet background requests, while opening the window or changing its tab uses
 * loaded data at once or falls back to NetPostReq with a waiting indicator. Both request paths
 * share _inFlight, one flag per ranking, and _waitingType lets a background answer finish a wait
 * the player started meanwhile. Answers come back through OnBgRsp or OnRankSvrRsp.
 */
#include "game/systems/rank/rank_sys.h"

#include "engine/core/json_record.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/rank_data.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/net/net_mgr.h"
#include "game/net/net_session.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/rank_proto.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {
// Gives a ranking's place in _inFlight: value 1 is slot 0. A value below 1 would wrap to a huge
// size_t, so a type must be valid before it gets here.
size_t Slot(RankDataType type) { return static_cast<size_t>(static_cast<int>(type) - 1); }

// The rankings read 200 as success too; the shared check knows only 0.
bool ReadRank(bool isError, const std::string& rspStr, protocol::RankRsp& rsp, const std::string& waitKey,
              SysNetRsp::Mode mode) {
    const bool parsed = !isError && engine::json::FromJsonStrict(rspStr, rsp);
    // The code is rewritten before Check runs, so a 200 passes there as success; an answer that
    // did not parse is left to fail.
    if (parsed && rsp.code == RankSys::kAlsoOk) rsp.code = protocol::NetCode::Ok;
    return SysNetRsp::Check(isError, parsed, rsp, waitKey, mode);
}
}  // namespace

std::string_view RankSys::PathOf(RankDataType type) {
    switch (type) {
        case RankDataType::WeekRank:
            return protocol::ApiPath::WeeklyRank;
        case RankDataType::DayRank:
            return protocol::ApiPath::DailyRank;
        case RankDataType::TotalRank:
            break;
    }
    return protocol::ApiPath::TotalRank;
}

RankData* RankSys::Model() {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data != nullptr ? data->RankData.get() : nullptr;
}

void RankSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::OpenRank,
                                                     fw::EventHandler::Of<&RankSys::OpenPopUp>(this));
}

void RankSys::OnUninitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::OpenRank,
                                                        fw::EventHandler::Of<&RankSys::OpenPopUp>(this));
    ui::UIWndHelper::DisposeWndClass(_popUp);
}

void RankSys::OnStateChanged(const std::string&, const std::string& curSt, const std::any&) {
    // Coming back to the lobby runs this again. BgNetPostReq skips rankings already loaded or on
    // their way, so in effect only those that failed or were not asked for yet are requested.
    if (curSt != GConst::StateKey::Lobby) return;
    BgTotalRankNetPostReq();
    BgWeekRankNetPostReq();
    BgDailyRankNetPostReq();
}

void RankSys::BgTotalRankNetPostReq() { BgNetPostReq(RankDataType::TotalRank); }
void RankSys::BgWeekRankNetPostReq() { BgNetPostReq(RankDataType::WeekRank); }
void RankSys::BgDailyRankNetPostReq() { BgNetPostReq(RankDataType::DayRank); }

void RankSys::BgNetPostReq(RankDataType type) {
    RankData* model = Model();
    NetMgr* net = NetMgr::GetInstance();
    if (model == nullptr || model->DataIsInitByType(type) || _inFlight[Slot(type)] || net == nullptr ||
        SysNetRsp::MyPlayerId() < 0)
        return;
    // Set before the send, so that an answer delivered during the call itself would still find the
    // flag set and clear it.
    _inFlight[Slot(type)] = true;
    protocol::RankReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    NetSessionDelegate handler;
    switch (type) {
        case RankDataType::TotalRank:
            handler = [this](bool e, const std::string& s) { OnTotalRankSvrRsp(e, s); };
            break;
        case RankDataType::WeekRank:
            handler = [this](bool e, const std::string& s) { OnWeekRankSvrRsp(e, s); };
            break;
        case RankDataType::DayRank:
            handler = [this](bool e, const std::string& s) { OnDailyRankSvrRsp(e, s); };
            break;
    }
    net->SendNetPostReq(PathOf(type), req, std::move(handler));
}

void RankSys::OnTotalRankSvrRsp(bool isError, const std::string& rspStr) {
    OnBgRsp(RankDataType::TotalRank, isError, rspStr);
}
void RankSys::OnWeekRankSvrRsp(bool isError, const std::string& rspStr) {
    OnBgRsp(RankDataType::WeekRank, isError, rspStr);
}
void RankSys::OnDailyRankSvrRsp(bool isError, const std::string& rspStr) {
    OnBgRsp(RankDataType::DayRank, isError, rspStr);
}

void RankSys::OnBgRsp(RankDataType type, bool isError, const std::string& rspStr) {
    // Cleared first because the NetPostReq below returns without sending while this flag is set.
    _inFlight[Slot(type)] = false;
    // Silent: the player asked for nothing, and an on-demand request can still ask again.
    bool loaded = false;
    protocol::RankRsp rsp;
    if (!isError && engine::json::FromJson(rspStr, rsp) &&
        (rsp.code == protocol::NetCode::Ok || rsp.code == kAlsoOk)) {
        if (RankData* model = Model()) loaded = model->Load(rsp, type);
    }
    // The player chose this ranking while it was on its way in the background.
    if (_waitingType != type) return;
    if (!loaded) {
        // The background try failed but the player is waiting, so the ranking is asked for again
        // on the on-demand path, where a failure is shown to the player. _waitingType is left set
        // for NetPostReq to renew.
        NetPostReq();
        return;
    }
    _waitingType.reset();
    SysNetRsp::HideWaiting(kWaitingKey);
    // If the player has moved to another ranking since, the data is kept but the view is not
    // pulled back to this one.
    if (_curRankDataType == type) ShopPopUp();
}

void RankSys::OpenPopUp(const fw::EventArg*) {
    _curRankDataType = RankDataType::TotalRank;
    RankData* model = Model();
    if (model != nullptr && model->DataIsInitByType(_curRankDataType)) {
        ShopPopUp();
    } else {
        NetPostReq();
    }
}

void RankSys::ShopPopUp() {
    if (!_popUp) {
        _popUp = ui::UIWndHelper::CreateWndClass<UIRankPopUp>(
            [this](const std::string& key, const std::any& param) { OnPopUpAction(key, param); });
        if (!_popUp) return;
    }
    // The type travels in a std::any and must be exactly a RankDataType; with any other type the
    // cast in the window's OnUpdateUI gives null and nothing is redrawn.
    _popUp->UpdateUI("RefreshData", _curRankDataType);
}

void RankSys::NetPostReq() {
    NetMgr* net = NetMgr::GetInstance();
    if (net == nullptr || SysNetRsp::MyPlayerId() < 0) return;
    SysNetRsp::ShowWaiting(kWaitingKey, "Get RankData From Server!");
    // Recorded before the in-flight test. If the weekly ranking is already loading in the
    // background, this method returns without sending; OnBgRsp then finds the match, hides the
    // indicator and shows the window.
    _waitingType = _curRankDataType;
    // A background request for it is already out: its answer serves this one too.
    if (_inFlight[Slot(_curRankDataType)]) return;
    _inFlight[Slot(_curRankDataType)] = true;
    _requestedType = _curRankDataType;
    protocol::RankReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    net->SendNetPostReq(PathOf(_curRankDataType), req,
                        [this](bool isError, const std::string& rspStr) { OnRankSvrRsp(isError, rspStr); });
}

void RankSys::OnRankSvrRsp(bool isError, const std::string& rspStr) {
    const RankDataType type = _requestedType;
    _inFlight[Slot(type)] = false;
    _waitingType.reset();
    protocol::RankRsp rsp;
    // The waiting key is let go on success and failure alike, so the early return leaves no
    // indicator on screen.
    if (!ReadRank(isError, rspStr, rsp, kWaitingKey, SysNetRsp::Mode::Shown)) return;
    RankData* model = Model();
    if (model == nullptr || !model->Load(rsp, type)) {
        SysNetRsp::ShowBubble(SysNetRsp::kSvrDataEmpty);
        return;
    }
    if (_curRankDataType == type) ShopPopUp();
}

void RankSys::OnPopUpAction(const std::string& key, const std::any& param) {
    if (key == "ClosePopUp") {
        ui::UIWndHelper::DisposeWndClass(_popUp);
    } else if (key == "ChangeType") {
        const auto* type = std::any_cast<RankDataType>(&param);
        // Checked before the type becomes current, since Slot turns the current type into an array
        // index without a check of its own.
        if (type == nullptr || !RankData::IsValidType(*type)) return;
        _curRankDataType = *type;
        RankData* model = Model();
        if (model != nullptr && model->DataIsInitByType(_curRankDataType)) {
            ShopPopUp();
        } else {
            NetPostReq();
        }
    }
}

}  // namespace game
