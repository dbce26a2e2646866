/*
 * Runs two request and answer pairs, one for the calendar and one for the claim, and links them to
 * a single window. The calendar answer is loaded into the shared SignInData first, and only then
 * is the window created or told to refresh, because the window reads that data itself. Taps come
 * back as action keys and become claim requests. Each pair has its own busy flag and waiting key,
 * so one does not block the other.
 */
#include "game/systems/sign_in/sign_in_sys.h"

#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/sign_in_proto.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {

// Null when the data manager is gone or holds no sign-in data; callers must check.
SignInData* Data() { return DataMgr::IsValidate() ? DataMgr::GetInstance()->SignInData.get() : nullptr; }

}  // namespace

void SignInSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::OpenSignInPopUp,
                                                     fw::EventHandler::Of<&SignInSys::OpenSignInPopUp>(this));
}

void SignInSys::OnUninitializeSys() {
    ui::UIWndHelper::DisposeWndClass(_signInPopUp);
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::OpenSignInPopUp, fw::EventHandler::Of<&SignInSys::OpenSignInPopUp>(this));
}

void SignInSys::OpenSignInPopUp(const fw::EventArg*) {
    // The flag is raised only after both checks pass, since nothing but the answer lowers it
    // again.
    if (_loading || !NetMgr::IsValidate()) return;
    _loading = true;
    SysNetRsp::ShowWaiting(kDataWaitKey, kWaitTip);
    protocol::SignInDayListReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::SignRewardList, req,
        [this](bool isError, const std::string& text) { OnSignInDataSvrRsp(isError, text); });
}

void SignInSys::OnSignInDataSvrRsp(bool isError, const std::string& rspStr) {
    // Lowered before the answer is read, so a failed or empty answer still lets the player ask
    // again.
    _loading = false;
    protocol::SignInDayListRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, kDataWaitKey)) return;
    SignInData* data = Data();
    if (!rsp.data.has_value() || data == nullptr) {
        SysNetRsp::ShowBubble(SysNetRsp::kSvrDataEmpty);
        return;
    }
    data->LoadByRsp(rsp);
    // A window that is already open is kept and only refreshed; creation may also yield null,
    // hence the second check below.
    if (!_signInPopUp) {
        _signInPopUp = ui::UIWndHelper::CreateWndClass<UISignInPopUp>(
            [this](const std::string& key, const std::any& param) { OnSignInPopUpAction(key, param); });
    }
    if (_signInPopUp) _signInPopUp->UpdateUI("RefreshSignInData");
}

void SignInSys::SendSignIn(int isSpecial) {
    if (_signing || !NetMgr::IsValidate()) return;
    _signing = true;
    SysNetRsp::ShowWaiting(kSignInWaitKey, kWaitTip);
    protocol::SignInReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    req.is_special = isSpecial;
    NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::SignReward, req,
        [this](bool isError, const std::string& text) { OnSignInSvrRsp(isError, text); });
}

void SignInSys::OnSignInSvrRsp(bool isError, const std::string& rspStr) {
    _signing = false;
    protocol::SignInRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, kSignInWaitKey)) {
        // The window reacts by showing its close button, so the player can leave after a failed
        // claim.
        if (_signInPopUp) _signInPopUp->UpdateUI("SignInFailed");
        return;
    }
    if (rsp.data.has_value() && rsp.data->award.has_value()) {
        GotAwardEvent award;
        award.IsShowAwardPopUp = true;
        // The server sends base counts and one multiplier for all of them: prop_num 5 with
        // multiple 2 is shown as 10.
        for (const protocol::PlayerSourceInfo& source : *rsp.data->award)
            award.AwardItemList.push_back(PropItem{source.prop_id, source.prop_num * rsp.data->multiple});
        // The claim time is stored only when SignInSuccess accepts the change, and it is the
        // server's clock, not the device's.
        if (SignInData* data = Data(); data != nullptr && data->SignInSuccess())
            data->SetLastSignInTime(SysNetRsp::CurSvrSecondTime());
        // The event points at a local object, so it is valid only until this block ends.
        if (fw::EventMgr::IsValidate()) fw::EventMgr::GetInstance()->SendEvent(EventId::GotAward, &award);
        if (_signInPopUp) _signInPopUp->UpdateUI("SignInSuccess");
    }
    // The counts come whether or not the day's award did.
    SysNetRsp::SyncBag(rsp.player_source_data);
}

void SignInSys::OnSignInPopUpAction(const std::string& key, const std::any&) {
    if (key == "ClosePopUp") {
        ui::UIWndHelper::DisposeWndClass(_signInPopUp);
    } else if (key == "SignInBtnClick") {
        SignInToday();
    } else if (key == "DoubleSignInBtnClick") {
        DoubleSignInToday();
    }
}

}  // namespace game
