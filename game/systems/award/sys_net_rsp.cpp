/*
 * Gives server answers one common treatment: Check decides whether an answer can be used and
 * reports it if not, and the helpers turn its items into a bag update. What needs a manager tests
 * first that it exists, so without one the interface calls and the bag update do nothing and the
 * queries fall back to a default.
 */
#include "game/systems/award/sys_net_rsp.h"

#include "framework/base/g_log.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "game/data/user_info.h"
#include "game/event_args.h"
#include "game/net/time_sync_mgr.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"

namespace game {

bool SysNetRsp::Check(bool isError, bool parsed, const protocol::NetRsp& rsp, const std::string& waitKey,
                      Mode mode) {
    // Done before any test, so the waiting display for this key also ends when the answer is a
    // failure.
    if (!waitKey.empty()) HideWaiting(waitKey);
    const bool shown = mode == Mode::Shown;
    // Tested first, so a network error is never reported as an unreadable answer. It shows a
    // bubble in Shown mode but writes no log here.
    if (isError) {
        if (shown) ShowBubble(localize::LocalizeMgr::Text(kNetErrorTextId));
        return false;
    }
    if (!parsed || rsp.code != 0) {
        // An answer that is not the record is as unusable as a refusal.
        const int code = parsed ? rsp.code : -1;
        const std::string message = parsed ? rsp.message : std::string("unreadable answer");
        fw::GLog::LogE("code:" + std::to_string(code) + "   message:" + message);
        if (shown) ShowBubble(kSvrDataError);
        return false;
    }
    return true;
}

void SysNetRsp::ShowWaiting(const std::string& key, const std::string& tip) {
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->ShowWaiting(key, true, tip);
}

void SysNetRsp::HideWaiting(const std::string& key) {
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->ShowWaiting(key, false);
}

void SysNetRsp::ShowBubble(const std::string& text) {
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->ShowBubble(text);
}

std::vector<PropItem> SysNetRsp::ToPropItems(const protocol::PlayerSourceList& list) {
    std::vector<PropItem> items;
    items.reserve(list.size());
    for (const protocol::PlayerSourceInfo& source : list)
        items.push_back(PropItem{source.prop_id, source.prop_num});
    return items;
}

void SysNetRsp::SyncBag(const std::optional<protocol::PlayerSourceList>& list) {
    // A missing list sends nothing, while an empty one is still sent as an event with no items.
    if (!list.has_value() || !fw::EventMgr::IsValidate()) return;
    SyncBagDataBySvrEvent arg;
    arg.ItemList = ToPropItems(*list);
    // The argument lives on this stack frame, so a handler must copy what it wants to keep.
    fw::EventMgr::GetInstance()->SendEvent(EventId::SyncBagDataBySvr, &arg);
}

int SysNetRsp::MyPlayerId() {
    // Returns -1 while no player data exists.
    if (!DataMgr::IsValidate() || DataMgr::GetInstance()->Me == nullptr) return -1;
    return DataMgr::GetInstance()->Me->PlayerId;
}

int SysNetRsp::CurSvrSecondTime() {
    // Without the time manager the seconds are worked out from time 0.
    const int64_t now = TimeSyncMgr::IsValidate() ? TimeSyncMgr::GetInstance()->GetCurSvrTimeStamp() : 0;
    return SignInData::SecondsLeftInDay(now);
}

}  // namespace game
