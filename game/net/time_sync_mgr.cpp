/*
 * Estimates the server's time from the last good answer plus the monotonic seconds since it
 * arrived. The timer goes through SyncSvrTime and other callers through DoSyncSvrTime; both end in
 * Sync, which fetches the text, parses it and stores the new time. A failed answer leaves the
 * previous time in place, so the estimate runs on from the last success. Before the first success
 * GetCurSvrTimeStamp gives only the seconds since start.
 */
#include "game/net/time_sync_mgr.h"

#include <cmath>
#include <cstdio>

#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "game/net/net_settings.h"
#include "game/net/time_helper.h"
#include "http/http_mgr.h"
#include "protocol/time_sync_proto.h"

namespace game {

namespace {

std::string DateText(const engine::LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

}  // namespace

bool TimeSyncMgr::Initialize() {
    _curTimeInfo = SvrTimeInfo{};
    _timer = fw::ExtIScheduleHandler::AddTimer(this, kSyncIntervalMs, true);
    return true;
}

void TimeSyncMgr::Uninitialize() {
    fw::ExtIScheduleHandler::RemoveTimer(this);
    _timer = 0;
}

void TimeSyncMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type == fw::ScheduleType::Timer && id == _timer) SyncSvrTime();
}

// A stamp of 1000 stored at 20.0 s reads 1002 at 22.5 s and 1004 at 23.5 s.
int64_t TimeSyncMgr::GetCurSvrTimeStamp() const {
    const double passed = engine::Time::RealtimeSinceStartup() - _curTimeInfo.StartupOffset;
    // The default rounding mode takes halves to the even neighbour.
    return _curTimeInfo.SvrTimeStamp + static_cast<int64_t>(std::nearbyint(passed));
}

engine::LocalDateTime TimeSyncMgr::GetCurSvrDateTime() const {
    const double passed = engine::Time::RealtimeSinceStartup() - _curTimeInfo.StartupOffset;
    // Works in ticks to keep fractions of a second, so it can differ from the whole-second stamp
    // by up to half a second.
    const auto ticks = static_cast<int64_t>(std::llround(passed * engine::LocalDateTime::kTicksPerSecond));
    return engine::LocalDateTime::FromTicks(_curTimeInfo.SvrDateTime.Ticks + ticks);
}

int64_t TimeSyncMgr::ParseCurrentTime(const std::string& text) {
    protocol::TimeSycRsp rsp;
    // Zero doubles as the failure value, which is why Sync treats it as no answer.
    if (!engine::json::FromJson(text, rsp)) return 0;
    return rsp.CurrentTime;
}

void TimeSyncMgr::DoSyncSvrTime(std::function<void(bool)> callback, int timeout) {
    Sync(std::move(callback), timeout, false);
}

void TimeSyncMgr::SyncSvrTime() { Sync(nullptr, kSyncTimeoutSeconds, true); }

void TimeSyncMgr::Sync(std::function<void(bool)> callback, int timeout, bool periodic) {
    auto onText = [callback = std::move(callback), periodic](const std::string& text) {
        // The manager may have gone while the answer was under way.
        if (!TimeSyncMgr::IsValidate()) return;
        TimeSyncMgr* self = TimeSyncMgr::GetInstance();
        bool ok = false;
        if (text.empty() || text == http::HttpMgr::kErrorText) {
            if (periodic) fw::LumLog::LogE("TimeService Sync Failed!");
        } else if (const int64_t now = ParseCurrentTime(text); now != 0) {
            self->_curTimeInfo.SvrDateTime = TimeHelper::UnixTimeStampToDateTime(static_cast<double>(now));
            self->_curTimeInfo.SvrTimeStamp = now;
            // Must be taken together with the stamp: both getters add the time passed since this
            // moment to it.
            self->_curTimeInfo.StartupOffset = engine::Time::RealtimeSinceStartup();
            ok = true;
            if (periodic) {
                fw::LumLog::LogD("<color=yellow>Sync Svr Time Back:</color>" + std::to_string(now) +
                                 "<color=red>@@@</color>" + DateText(self->_curTimeInfo.SvrDateTime));
            }
        }
        // Runs after a failure too, but not when the manager has gone.
        if (callback) callback(ok);
    };
    // Without the HTTP manager the failure is reported at once, so the callback can run before
    // Sync returns.
    if (!http::HttpMgr::IsValidate()) {
        onText(http::HttpMgr::kErrorText);
        return;
    }
    http::HttpMgr::GetInstance()->AsyncGetText(NetSettings::Current().time_server_url, std::move(onText),
                                               timeout);
}

}  // namespace game
