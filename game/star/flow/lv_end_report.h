#pragma once
// Sends one level's end report to the server and sees it through: the waiting indicator
// "LvEnd" while it is out, up to four repeats 2.5 s apart after transport failures, all of them
// under one idempotency key so the server applies the report at most once, and one outcome:
// the accepted answer, or given up (the player goes back to the lobby and nothing is recorded).
// Cancel() makes any answer or repeat still to come a no-op.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/schedule/i_schedule_handler.h"
#include "protocol/lv_end_proto.h"

namespace game {

class LvEndReport : public fw::IScheduleHandler {
public:
    using Rsp = protocol::LvEndProto::LvEndRsp;
    static constexpr const char* S_WaitingKey = "LvEnd";
    static constexpr int S_MaxRetryCnt = 4;
    static constexpr int S_RetryMs = 2500;
    // Shown when a request fails in transport.
    static constexpr const char* S_NetErrorTextId = "10501";
    // Shown when the server refuses the report or its answer cannot be read.
    static constexpr const char* S_ServerDataErrorTextId = "11508";

    // The server accepted the report.
    std::function<void(const Rsp&)> OnAccepted;
    // Refused (an error code, an unreadable answer) or never answered after every repeat.
    std::function<void()> OnGiveUp;

    LvEndReport() = default;
    ~LvEndReport() override;
    LvEndReport(const LvEndReport&) = delete;
    LvEndReport& operator=(const LvEndReport&) = delete;

    // A new report with a fresh key; one still under way is cancelled first.
    void Begin(const protocol::LvEndProto::LvEndReq& req);
    void Cancel();
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    bool IsBusy() const { return _busy; }
    int RetryCnt() const { return _retryCnt; }
    const std::string& IdempotencyKey() const { return _key; }

private:
    void DoSendLvEndSession();
    void OnLvEndSrvRsp(bool isError, const std::string& rspStr);
    void Finish();

    protocol::LvEndProto::LvEndReq _req;
    std::string _key;
    int _retryCnt = 0;
    std::uint32_t _doSendLvEndSessionTimer = 0;
    bool _busy = false;
    // Answers of a cancelled report find their token gone.
    std::shared_ptr<int> _token;
};

}  // namespace game
