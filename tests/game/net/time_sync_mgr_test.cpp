/*
 * Runs TimeSyncMgr against a loopback HTTP server under a clock that moves a quarter second per
 * frame, so minutes of game time pass without waiting for them. SetUp routes a good answer and the
 * tests replace it where they need a bad one. They pump frames until a synchronisation ends, then
 * check how the server time advances and rounds, what survives a failure, and when the next
 * request goes out.
 */
#include "game/net/time_sync_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/console.h"
#include "frame_pump.h"
#include "framework/base/lum_log.h"
#include "game/net/net_settings.h"
#include "game/net/time_helper.h"
#include "log_capture.h"
#include "loopback_http_server.h"
#include "scratch_dir.h"

namespace {

using game::NetSettings;
using game::TimeSyncMgr;

constexpr int64_t kT = 1700000000;  // 2023-11-14 22:13:20 UTC

class TimeSyncMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetSettings s = NetSettings::Defaults();
        s.time_server_url = server.Url("/time");
        NetSettings::SetCurrent(s);
        Answer("{\"CurrentTime\":" + std::to_string(kT) + "}");
        // Quarter seconds are exact in binary, so the halves below are true halves.
        pump = std::make_unique<nettest::FramePump>(0.25f);
        mgr = TimeSyncMgr::GetInstance();
    }
    void TearDown() override {
        TimeSyncMgr::DestroyInstance();
        pump.reset();
        NetSettings::Reset();
    }
    void Answer(const std::string& body) { server.Route("/time", 200, body, "application/json"); }
    // The result stays empty when no callback came, so comparing it with false demands a reported
    // failure, not merely a missing answer.
    std::optional<bool> Sync() {
        std::optional<bool> ok;
        mgr->DoSyncSvrTime([&](bool r) { ok = r; }, 5);
        pump->PumpUntil([&] { return ok.has_value(); });
        return ok;
    }

    nettest::ScratchDir dir;
    nettest::LoopbackHttpServer server;
    std::unique_ptr<nettest::FramePump> pump;
    TimeSyncMgr* mgr = nullptr;
};

TEST_F(TimeSyncMgrTest, ServerTimeAdvancesWithTheMonotonicClockRoundingHalvesToEven) {
    // Three frames make 0.75 s, which rounds to 1.
    pump->Frames(3);
    // Before any answer: seconds since start.
    EXPECT_EQ(1, mgr->GetCurSvrTimeStamp());
    ASSERT_EQ(true, Sync());
    // After counts seconds since the synchronisation. As kT is even, 0.5 falls back to kT while
    // 1.5 goes up to kT + 2; 12.75 is no half and simply rounds to the nearest, 13.
    const struct {
        double After;
        int64_t Expected;
    } cases[] = {{0.0, kT}, {0.5, kT}, {1.5, kT + 2}, {12.5, kT + 12}, {12.75, kT + 13}, {13.5, kT + 14}};
    double passed = 0.0;
    for (const auto& c : cases) {
        // The clock takes a step, not an offset: from 1.5 to 12.5 it moves on by 11 s.
        pump->Clock().Advance(c.After - passed);
        passed = c.After;
        EXPECT_EQ(c.Expected, mgr->GetCurSvrTimeStamp()) << c.After;
    }
    // The date keeps the half second that the time stamp rounds away.
    const engine::LocalDateTime at = mgr->GetCurSvrDateTime();  // 13.5 s after 22:13:20
    EXPECT_EQ((std::vector<int>{2023, 11, 14, 22, 13, 33, 500}),
              (std::vector<int>{at.year, at.month, at.day, at.hour, at.minute, at.second, at.millisecond}));
    // The device's own clock means nothing here.
    pump->Clock().SetUnixTimeMs(0);
    pump->Clock().SetNow(engine::LocalDateTime::Make(1999, 1, 1));
    EXPECT_EQ(kT + 14, mgr->GetCurSvrTimeStamp());
    EXPECT_DOUBLE_EQ(static_cast<double>(kT), game::TimeHelper::DateTimeToUnixTimeStamp(
                                                  game::TimeHelper::UnixTimeStampToDateTime(kT)));
}

TEST_F(TimeSyncMgrTest, UnusableAnswersFailAndKeepThePreviousTime) {
    ASSERT_EQ(true, Sync());
    for (const std::string body : {"{}", "{\"CurrentTime\":0}", "not json", "{\"CurrentTime\":\"soon\"}"}) {
        Answer(body);
        EXPECT_EQ(false, Sync()) << body;
    }
    server.Route("/time", 500, "down");
    EXPECT_EQ(false, Sync());
    EXPECT_EQ(kT, mgr->CurTimeInfo().SvrTimeStamp);
}

TEST_F(TimeSyncMgrTest, SynchronisesAgainEveryFiveMinutes) {
    nettest::LogCapture log;
    // 4 * 299 quarter-second frames are 299 s, one second short of the interval, so no request may
    // have gone out yet.
    pump->Frames(4 * 299);
    EXPECT_EQ(0, server.Hits("/time"));
    // The answer comes over a real socket, so the wait is for the result and not for a fixed
    // number of frames.
    pump->PumpUntil([&] { return mgr->CurTimeInfo().SvrTimeStamp == kT; });
    EXPECT_EQ(1, server.Hits("/time"));
    EXPECT_TRUE(log.Logged("Sync Svr Time Back:</color>" + std::to_string(kT) +
                           "<color=red>@@@</color>2023-11-14 22:13:20"));
    server.Route("/time", 404, "gone");
    pump->Frames(4 * 300);
    EXPECT_TRUE(pump->PumpUntil([&] { return log.Logged("TimeService Sync Failed!"); }));
    // One hit per interval: the failed request has not been repeated at once.
    EXPECT_EQ(2, server.Hits("/time"));
    EXPECT_EQ(kT, mgr->CurTimeInfo().SvrTimeStamp);
}

}  // namespace
