/*
 * Runs the fail window from opening to the player's choice. The window reports back through a
 * callback, which either returns to the lobby or checks the coins, reports their consumption and
 * asks the visit for a replay. Init must come before a choice can reach the visit; after UnInit,
 * choices no longer do.
 */
#include "game/star/result/star_lv_fail_logic.h"

#include <cmath>

#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"
#include "game/star/result/star_lv_root.h"
#include "game/star/result/ui_star_fail_pop_up.h"
#include "game/star/star_const.h"
#include "game/star/star_lv_buffer_type.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {

constexpr const char* kPercentField = "{0:0%}";
constexpr const char* kAttAddPattern = "Atk+{0:0%}";
constexpr const char* kGridAddPattern = "Num+{0:0%}";
constexpr const char* kHpSubPattern = "HP-{0:0%}";

// Without player data the count is 0, so a revive is refused.
int CoinNum() {
    const DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data && data->Me ? data->Me->GetCoinNum() : 0;
}

}  // namespace

StarLvFailLogic::StarLvFailLogic() = default;
// The window's callback holds a bare this pointer, so the window is closed before this object
// goes.
StarLvFailLogic::~StarLvFailLogic() { UnInit(); }

void StarLvFailLogic::Init(StarLvRoot& root) { _rootLogic = &root; }

void StarLvFailLogic::UnInit() {
    _rootLogic = nullptr;
    CloseFailPopUp();
}

// With "HP-{0:0%}" and 0.125, 12.5 rounds to 13 and the result is "HP-13%". Only the first field
// is replaced, and a pattern without one comes back unchanged.
std::string StarLvFailLogic::FormatPercent(const std::string& pattern, float fraction) {
    // A whole percentage, halves away from zero.
    const long percent = std::lround(static_cast<double>(fraction) * 100.0);
    std::string out = pattern;
    const std::string field = kPercentField;
    if (const size_t at = out.find(field); at != std::string::npos)
        out.replace(at, field.size(), std::to_string(percent) + "%");
    return out;
}

StarFailUIInfo StarLvFailLogic::MakeFailUIInfo() {
    StarFailUIInfo info;
    info.AttAddDesc = FormatPercent(kAttAddPattern, StarConst::GetAttackAddCfgValue());
    info.GridAddDesc = FormatPercent(kGridAddPattern, StarConst::GetGridAddCfgValue());
    info.HpSubDesc = FormatPercent(kHpSubPattern, StarConst::GetHpReduceCfgValue());
    return info;
}

void StarLvFailLogic::DoFail() {
    StarFailUIInfo info = MakeFailUIInfo();
    // A second failure report while the window is open must not replace it or restart its
    // countdown.
    if (_failPopUp) return;
    _failPopUp = ui::UIWndHelper::CreateWndClass<UIStarFailPopUp>(
        [this](const std::string& key, const std::any& param) { OnFailPopUpAction(key, param); }, info,
        false);
}

void StarLvFailLogic::OnFailPopUpAction(const std::string& key, const std::any& param) {
    StarLvRoot* root = _rootLogic;
    if (key == "GoLobby") {
        CloseFailPopUp();
        if (root) root->DoOverBack();
        return;
    }
    if (key != "Revive") return;
    // The pointer form of any_cast gives null for a wrong type instead of throwing, so a revive
    // without a valid bonus is ignored before any coins are touched.
    const auto* buffer = std::any_cast<StarLvBufferType>(&param);
    if (buffer == nullptr) return;
    if (CoinNum() < StarFailUIInfo::kReviveCoinCnt) {
        // The window stays and its countdown goes on.
        if (ui::UICommon::IsValidate() && localize::LocalizeMgr::IsValidate())
            ui::UICommon::GetInstance()->ShowBubble(
                localize::LocalizeMgr::GetInstance()->GetTextById(kNoCoinTipTextId));
        return;
    }
    // Copied while param is certainly alive, since the steps below close the window that reported
    // it.
    const StarLvBufferType chosen = *buffer;
    if (fw::EventMgr::IsValidate()) {
        SyncConsumePropArg arg;
        arg.PropId = protocol::PropId::Coins;
        arg.ConsumeCnt = StarFailUIInfo::kReviveCoinCnt;
        arg.Source = kReviveConsumeSource;
        fw::EventMgr::GetInstance()->SendEvent(EventId::SyncConsumeProp, &arg);
    }
    // Closed before the replay starts, because DoFail opens nothing while a window is still held.
    CloseFailPopUp();
    if (root) root->DoRePlay(chosen);
}

void StarLvFailLogic::CloseFailPopUp() { ui::UIWndHelper::DisposeWndClass(_failPopUp); }

}  // namespace game
