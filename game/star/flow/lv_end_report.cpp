#include "game/star/flow/lv_end_report.h"

#include <utility>

#include "engine/core/json_record.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "game/net/net_mgr.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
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

void ShowWaiting() {
    if (ui::UICommon::IsValidate())
        ui::UICommon::GetInstance()->ShowWaiting(LvEndReport::S_WaitingKey, true, "");
}

}  // namespace

LvEndReport::~LvEndReport() {
    StopTimer();
    _life.reset();
}

void LvEndReport::Begin(const Req& req) {
    _key = NetMgr::NewIdempotencyKey();
    _outbox.Add(LvEndOutboxEntry{_key, req});
    _waitedKey = _key;
    _retryCnt = 0;
    ShowWaiting();
    // One already out sends this one after its answer.
    if (!_sending) SendNext();
}

void LvEndReport::SendKept() {
    if (!_sending) SendNext();
}

void LvEndReport::Cancel() {
    _waitedKey.clear();
    _retryCnt = 0;
}

void LvEndReport::SendNext() {
    StopTimer();
    const LvEndOutboxEntry* next = _outbox.Front();
    if (next == nullptr) return;
    if (IsBusy()) ShowWaiting();
    NetMgr* net = NetMgr::IsValidate() ? NetMgr::GetInstance() : nullptr;
    if (net == nullptr) {
        // Nobody to send it to is a transport failure like any other.
        OnNoAnswer();
        return;
    }
    _sent = *next;
    _sending = true;
    std::weak_ptr<int> life = _life;
    net->SendNetPostReq(
        protocol::ApiPath::StageComplete, _sent.Req,
        [this, life](bool isError, const std::string& rspStr) {
            if (life.expired()) return;
            OnLvEndSrvRsp(isError, rspStr);
        },
        _sent.Key);
}

void LvEndReport::OnLvEndSrvRsp(bool isError, const std::string& rspStr) {
    _sending = false;
    if (isError) {
        OnNoAnswer();
        return;
    }
    Rsp rsp;
    std::string error;
    if (!engine::json::FromJsonStrict(rspStr, rsp, &error)) {
        fw::LumLog::LogE("LvEnd: unreadable answer: " + error);
        OnNoAnswer();
        return;
    }
    if (rsp.code == protocol::NetCode::BadToken || rsp.code == protocol::NetCode::StaleTimestamp) {
        // Not a judgement of the report: it waits for a token the server takes, or for the
        // server time to be synchronised again.
        fw::LumLog::LogE("code:" + std::to_string(rsp.code) + "   message:" + rsp.message);
        OnNoAnswer();
        return;
    }
    const LvEndOutboxEntry sent = std::move(_sent);
    _outbox.Remove(sent.Key);
    const bool waited = sent.Key == _waitedKey;
    if (waited) {
        _waitedKey.clear();
        _retryCnt = 0;
        CleanWaiting();
    }
    if (rsp.code != protocol::NetCode::Ok) {
        // Refused: sent again it would be refused again.
        fw::LumLog::LogE("code:" + std::to_string(rsp.code) + "   message:" + rsp.message);
        if (waited) {
            Bubble(S_ServerDataErrorTextId);
            if (OnGiveUp) OnGiveUp();
        }
    } else if (OnAccepted) {
        OnAccepted(sent.Req, rsp, waited);
    }
    if (!_sending) SendNext();
}

void LvEndReport::OnNoAnswer() {
    if (!IsBusy()) {
        StartTimer(S_KeptRetryMs);
        return;
    }
    CleanWaiting();
    if (_retryCnt < S_MaxRetryCnt) {
        Bubble(S_NetErrorTextId);
        ++_retryCnt;
        StartTimer(S_RetryMs);
        // Without a scheduler no repeat would ever come: the player goes on now.
        if (_doSendLvEndSessionTimer != 0) return;
    }
    _retryCnt = 0;
    _waitedKey.clear();
    Bubble(S_KeptTextId);
    StartTimer(S_KeptRetryMs);
    if (OnKept) OnKept();
}

void LvEndReport::StartTimer(int ms) {
    StopTimer();
    _doSendLvEndSessionTimer = fw::ExtIScheduleHandler::AddTimer(this, ms, false);
}

void LvEndReport::StopTimer() {
    if (_doSendLvEndSessionTimer != 0) fw::ExtIScheduleHandler::RemoveTimer(this, _doSendLvEndSessionTimer);
    _doSendLvEndSessionTimer = 0;
}

void LvEndReport::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id == 0 || id != _doSendLvEndSessionTimer) return;
    _doSendLvEndSessionTimer = 0;
    if (!_sending) SendNext();
}

}  // namespace game
