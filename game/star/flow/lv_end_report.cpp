/*
 * Carries one level-end report from sending to a single outcome. Begin stores the request and a
 * key, and DoSendLvEndSession posts them; OnLvEndSrvRsp then either sets a timer for another send
 * or ends the report through OnAccepted or OnGiveUp. The timer comes back through OnScheduleHandle
 * to the same send. _token lives as long as the report is under way, which is how late answers are
 * told apart.
 */
#include "game/star/flow/lv_end_report.h"

#include <utility>

#include "engine/core/json_record.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "game/net/net_mgr.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "ui/common/ui_common.h"

namespace game {

namespace {

// The text of the current language, so an English player is not told in Chinese.
void Bubble(const char* textId) {
    if (!ui::UICommon::IsValidate()) return;
    ui::UICommon::GetInstance()->ShowBubble(localize::LocalizeMgr::IsValidate()
                                                ? localize::LocalizeMgr::GetInstance()->GetTextById(textId)
                                                : std::string(textId));
}

void CleanWaiting() {
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->CleanWaiting();
}

}  // namespace

LvEndReport::~LvEndReport() { Cancel(); }

void LvEndReport::Begin(const protocol::LvEndProto::LvEndReq& req) {
    Cancel();
    _req = req;
    // The key is made once here and not in the send, so every repeat carries the same one.
    _key = NetMgr::NewIdempotencyKey();
    _retryCnt = 0;
    _busy = true;
    _token = std::make_shared<int>(0);
    DoSendLvEndSession();
}

void LvEndReport::Cancel() {
    if (_doSendLvEndSessionTimer != 0) fw::ExtIScheduleHandler::RemoveTimer(this, _doSendLvEndSessionTimer);
    _doSendLvEndSessionTimer = 0;
    _token.reset();
    _busy = false;
}

void LvEndReport::DoSendLvEndSession() {
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->ShowWaiting(S_WaitingKey, true, "");
    NetMgr* net = NetMgr::IsValidate() ? NetMgr::GetInstance() : nullptr;
    if (net == nullptr) {
        // Nobody to send it to is a transport failure like any other.
        OnLvEndSrvRsp(true, std::string());
        return;
    }
    // The callback holds only a weak reference and tests it before touching this. Cancel, which
    // Begin and the destructor also call, drops the token, so an answer to an older request is
    // ignored even when a newer report is already out.
    std::weak_ptr<int> token = _token;
    net->SendNetPostReq(
        protocol::ApiPath::StageComplete, _req,
        [this, token](bool isError, const std::string& rspStr) {
            if (token.expired()) return;
            OnLvEndSrvRsp(isError, rspStr);
        },
        _key);
}

void LvEndReport::OnLvEndSrvRsp(bool isError, const std::string& rspStr) {
    if (isError) {
        Bubble(S_NetErrorTextId);
        CleanWaiting();
        // _retryCnt is 0 at the first failure and 4 at the fifth, so a report is sent five times
        // at most: once, then four repeats.
        if (_retryCnt >= S_MaxRetryCnt) {
            _retryCnt = 0;
            Finish();
            if (OnGiveUp) OnGiveUp();
            return;
        }
        ++_retryCnt;
        _doSendLvEndSessionTimer = fw::ExtIScheduleHandler::AddTimer(this, S_RetryMs, false);
        // Without a scheduler no repeat would ever come: give up now rather than wait forever.
        if (_doSendLvEndSessionTimer == 0) {
            Finish();
            if (OnGiveUp) OnGiveUp();
        }
        return;
    }
    Rsp rsp;
    std::string error;
    if (!engine::json::FromJsonStrict(rspStr, rsp, &error)) {
        // An answer that cannot be read is not an acceptance: nothing is recorded.
        Bubble(S_ServerDataErrorTextId);
        fw::LumLog::LogE("LvEnd: unreadable answer: " + error);
        CleanWaiting();
        Finish();
        if (OnGiveUp) OnGiveUp();
        return;
    }
    // A nonzero code is a final refusal: unlike a transport failure, it is not repeated.
    if (rsp.code != 0) {
        Bubble(S_ServerDataErrorTextId);
        fw::LumLog::LogE("code:" + std::to_string(rsp.code) + "   message:" + rsp.message);
        CleanWaiting();
        Finish();
        if (OnGiveUp) OnGiveUp();
        return;
    }
    _retryCnt = 0;
    CleanWaiting();
    // The report is closed before the callback runs, because the callback may start or cancel a
    // report; closing it afterwards would wipe the new one's token and busy flag.
    Finish();
    if (OnAccepted) OnAccepted(rsp);
}

void LvEndReport::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id == 0 || id != _doSendLvEndSessionTimer) return;
    // Cleared before the send, which can fail at once when there is no NetMgr and set the next
    // timer; clearing it afterwards would lose that timer's id.
    _doSendLvEndSessionTimer = 0;
    DoSendLvEndSession();
}

void LvEndReport::Finish() {
    _busy = false;
    _token.reset();
}

}  // namespace game
