#pragma once
// Sees every level-end report through to the server. A report is kept on disk with its
// idempotency key from the moment it is made (see LvEndOutbox), and the kept reports go out
// one at a time, oldest first, so an earlier level reaches the server before the next one and
// the server applies each at most once. While the player waits on a report: the waiting
// indicator "LvEnd", up to four repeats 2.5 s apart after a failed try, then the player is told
// the result is kept and goes on; kept reports are tried again every few seconds until the
// server answers. A failed try is a transport failure, an answer that cannot be read (the
// server may have applied it: the repeat under the same key gets its kept answer), a token
// that could not be renewed or a timestamp the server finds stale. Only the server's refusal
// of the report itself drops it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/schedule/i_schedule_handler.h"
#include "game/star/flow/lv_end_outbox.h"
#include "protocol/lv_end_proto.h"

namespace game {

class LvEndReport : public fw::IScheduleHandler {
public:
    using Req = protocol::LvEndProto::LvEndReq;
    using Rsp = protocol::LvEndProto::LvEndRsp;
    static constexpr const char* S_WaitingKey = "LvEnd";
    static constexpr int S_MaxRetryCnt = 4;
    static constexpr int S_RetryMs = 2500;
    // The pause between tries of kept reports nobody waits on.
    static constexpr int S_KeptRetryMs = 5000;
    // Shown when a request fails in transport.
    static constexpr const char* S_NetErrorTextId = "10501";
    // Shown when the server refuses the report.
    static constexpr const char* S_ServerDataErrorTextId = "11508";
    // Shown when the player stops waiting: the result is kept and sent later.
    static constexpr const char* S_KeptTextId = "11520";

    // The server accepted a report; waited: it is the one the player waits on (else an earlier
    // one, or one left behind by leaving the level).
    std::function<void(const Req&, const Rsp&, bool waited)> OnAccepted;
    // The server refused the report the player waits on: nothing is recorded.
    std::function<void()> OnGiveUp;
    // The report the player waits on got no answer after every repeat: it is kept for later.
    std::function<void()> OnKept;

    LvEndReport() = default;
    ~LvEndReport() override;
    LvEndReport(const LvEndReport&) = delete;
    LvEndReport& operator=(const LvEndReport&) = delete;

    // A new report with a fresh key, kept and sent after the reports kept before it.
    void Begin(const Req& req);
    // Sends what is kept for the player logged in now (after a login).
    void SendKept();
    // Nobody waits on the report any more; it is still kept and sent.
    void Cancel();
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // The player waits on a report.
    bool IsBusy() const { return !_waitedKey.empty(); }
    int RetryCnt() const { return _retryCnt; }
    // The key of the last report begun.
    const std::string& IdempotencyKey() const { return _key; }
    int KeptCount() { return _outbox.Count(); }

private:
    void SendNext();
    void OnLvEndSrvRsp(bool isError, const std::string& rspStr);
    // A try that got no usable answer.
    void OnNoAnswer();
    void StartTimer(int ms);
    void StopTimer();

    LvEndOutbox _outbox;
    // The report out now, as it was sent.
    LvEndOutboxEntry _sent;
    bool _sending = false;
    std::string _waitedKey;
    std::string _key;
    int _retryCnt = 0;
    std::uint32_t _doSendLvEndSessionTimer = 0;
    // Answers that outlive the report find it gone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace game
