#pragma once
// The server's time, not the device's: one answer of the time server, remembered with the
// moment it arrived on the monotonic clock, plus the monotonic time passed since. Changing
// the device's clock changes nothing here. Synchronised again every five minutes.

#include <cstdint>
#include <functional>

#include "engine/core/clock.h"
#include "engine/core/json_record.h"
#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"

namespace game {

struct SvrTimeInfo {
    // Monotonic seconds since start when the answer arrived.
    double StartupOffset = 0.0;
    engine::LocalDateTime SvrDateTime;  // UTC
    int64_t SvrTimeStamp = 0;           // Unix seconds
};

class TimeSyncMgr : public fw::Singleton<TimeSyncMgr>, public fw::IScheduleHandler {
public:
    static constexpr int kSyncIntervalMs = 300000;
    static constexpr int kSyncTimeoutSeconds = 10;

    bool Initialize() override;
    void Uninitialize() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // The server time in whole seconds (halves to the even neighbour).
    int64_t GetCurSvrTimeStamp() const;
    engine::LocalDateTime GetCurSvrDateTime() const;
    // One synchronisation; callback(true) when it succeeded.
    void DoSyncSvrTime(std::function<void(bool)> callback, int timeout);
    // One synchronisation in the background: failures are logged, not reported.
    void SyncSvrTime();

    const SvrTimeInfo& CurTimeInfo() const { return _curTimeInfo; }

    // Reads a time server's answer; 0 when it has no usable time.
    static int64_t ParseCurrentTime(const std::string& text);

private:
    void Sync(std::function<void(bool)> callback, int timeout, bool periodic);

    SvrTimeInfo _curTimeInfo;
    std::uint32_t _timer = 0;
};

}  // namespace game
