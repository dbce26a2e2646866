#include "http/http_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "frame_pump.h"
#include "framework/base/lum_log.h"
#include "http/http_file_session.h"
#include "log_capture.h"
#include "loopback_http_server.h"
#include "scratch_dir.h"

namespace {

using http::HttpMgr;
using nettest::FramePump;
using nettest::LoopbackHttpServer;

// One call of the download callback, with the fields in the order of its arguments.
struct Report {
    bool IsError = false;
    std::uint32_t Id = 0;
    bool IsEnd = false;
    float Progress = 0.0f;
};

class HttpMgrTest : public ::testing::Test {
protected:
    // A test may shorten the download limit; the next one finds it as it was, even after a
    // failed assertion ended the test early.
    ~HttpMgrTest() override { http::HttpFileSession::TimeOut = _timeOut; }
    bool Logged(std::string_view text) const { return log.Logged(text); }

    nettest::ScratchDir dir;
    LoopbackHttpServer server;
    nettest::LogCapture log;

private:
    const int _timeOut = http::HttpFileSession::TimeOut;
};

TEST_F(HttpMgrTest, TextRequestsAnswerTheBodyOrError) {
    FramePump pump;
    HttpMgr* mgr = HttpMgr::GetInstance();
    server.Route("/time", 200, "{\"CurrentTime\":5}", "application/json");
    struct Case {
        bool Post;
        std::string Url;
        std::string Expected;
    };
    const Case cases[] = {
        {false, server.Url("/time"), "{\"CurrentTime\":5}"},
        {false, server.Url("/status/404"), "error"},
        {false, server.Url("/truncated"), "error"},
        {false, "", "error"},
        {true, server.Url("/time"), "{\"CurrentTime\":5}"},
        {true, server.Url("/status/500"), "error"},
        {true, server.Url("/status/204"), "error"},  // only a 200 counts for a POST
        {true, "", "error"},
    };
    // An empty optional means not answered yet, which an empty string could not tell apart from an
    // empty body.
    std::vector<std::optional<std::string>> got(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the callback may run after the loop has moved on.
        auto note = [&got, i](const std::string& text) { got[i] = text; };
        if (cases[i].Post) {
            mgr->AsyncGetTextByPostUrl(cases[i].Url, "{\"a\":1}", note);
        } else {
            mgr->AsyncGetText(cases[i].Url, note, 5);
        }
    }
    pump.PumpUntil([&] {
        for (const auto& g : got) {
            if (!g) return false;
        }
        return true;
    });
    // A request that was never answered compares as "?" and fails here with its index.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].Expected, got[i].value_or("?")) << i;
    EXPECT_TRUE(Logged("HTTP GetTextByPostUrl Net Error:" + server.Url("/status/500")));
    int posts = 0;
    for (const auto& seen : server.Requests()) {
        if (seen.Method != "POST") continue;
        ++posts;
        EXPECT_EQ("application/json",
                  seen.Headers.count("content-type") ? seen.Headers.at("content-type") : "");
        EXPECT_EQ("{\"a\":1}", seen.Body);
    }
    // Four POST cases are listed, but the one with an empty address never reaches the server.
    EXPECT_EQ(3, posts);

    // The blocking GET trims the body; an empty address answers "error".
    server.Route("/padded", 200, "  hello \n");
    EXPECT_EQ("hello", mgr->SyncGetText(server.Url("/padded")));
    // A failed blocking GET gives an empty string, unlike the asynchronous calls, which answer
    // "error".
    EXPECT_EQ("", mgr->SyncGetText(server.Url("/status/500")));
    EXPECT_EQ("error", mgr->SyncGetText(""));
}

TEST_F(HttpMgrTest, DownloadReportsProgressPerReadThenTheEndOnTheNextTick) {
    FramePump pump(0.05f);  // one download tick per frame
    HttpMgr* mgr = HttpMgr::GetInstance();
    constexpr size_t kSize = 1000000;
    const std::string target = dir.File("out/file.bin");
    std::vector<Report> reports;
    // No scheme: "http://" is put in front.
    const std::string bare =
        server.Url("/bytes/" + std::to_string(kSize)).substr(std::string("http://").size());
    const std::uint32_t id =
        mgr->RegisteFileHttpDownload(bare, target, [&](bool e, std::uint32_t s, bool end, float p) {
            reports.push_back({e, s, end, p});
        });
    EXPECT_EQ(1u, id);
    pump.PumpUntil([&] { return !reports.empty() && reports.back().IsEnd; });
    // A read adds at most 409600 bytes, so 1000000 bytes take at least three reads, for instance
    // 0.4096, 0.8192 and 1.0. The separate end report makes four.
    ASSERT_GE(reports.size(), 4u);
    float last = 0.0f;
    // The last report is the end and is checked on its own below. Each earlier one must grow by no
    // more than one read, with a little room for float rounding.
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_FALSE(reports[i].IsError);
        EXPECT_FALSE(reports[i].IsEnd);
        EXPECT_GT(reports[i].Progress, last);
        EXPECT_LE(reports[i].Progress - last, 409600.0f / kSize + 1e-4f);
        last = reports[i].Progress;
    }
    EXPECT_FLOAT_EQ(1.0f, last);
    const Report end = reports.back();
    EXPECT_FALSE(end.IsError);
    EXPECT_EQ(id, end.Id);
    EXPECT_FLOAT_EQ(1.0f, end.Progress);
    EXPECT_EQ(LoopbackHttpServer::Pattern(kSize), engine::ReadFileBytes(target).value_or(""));
    // By the time the end is reported, the temporary file is already gone and the target is
    // complete.
    EXPECT_TRUE(engine::ListFiles(HttpMgr::TempDir()).empty());
    // The finished session is counted out only after one more frame.
    pump.Frame();
    EXPECT_EQ(0, mgr->SessionCount());
}

TEST_F(HttpMgrTest, FailedDownloadsReportOnceAndLeaveTheTargetAlone) {
    FramePump pump(0.05f);
    HttpMgr* mgr = HttpMgr::GetInstance();
    http::HttpFileSession::TimeOut = 10000;
    struct Case {
        std::string Path;
        std::string Logged;
    };
    const Case cases[] = {
        {"/status/404", "HttpFileSession--->Error:404"},
        {"/truncated", "HttpFileSession Read Exception :"},
        {"/loop", "HttpFileSession Exception Or Error Finaly:"},
        // Never answered: 30 s of ticks on the virtual clock (the wall clock: the test below).
        {"/silent", "等待响应超时！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::string target = dir.File("keep.bin");
        // The old content is written anew for each case, so finding it afterwards proves that the
        // failed download did not touch the target.
        ASSERT_TRUE(engine::WriteFileAtomic(target, "old"));
        std::vector<Report> reports;
        const double start = pump.Clock().RealtimeSinceStartup();
        double endedAfter = 0.0;
        mgr->RegisteFileHttpDownload(server.Url(c.Path), target,
                                     [&](bool e, std::uint32_t s, bool end, float p) {
                                         reports.push_back({e, s, end, p});
                                         // Every report overwrites the time, so the value that
                                         // remains belongs to the last one, the end.
                                         endedAfter = pump.Clock().RealtimeSinceStartup() - start;
                                     });
        pump.PumpUntil([&] { return !reports.empty() && reports.back().IsEnd; });
        // Extra frames give a wrongly repeated end report the chance to appear, and let the
        // session be removed before it is counted.
        pump.Frames(3);
        // What arrived before the failure may have been reported as progress; the end once.
        EXPECT_EQ(1, std::count_if(reports.begin(), reports.end(), [](const Report& r) { return r.IsEnd; }));
        EXPECT_TRUE(reports.back().IsError);
        EXPECT_EQ(0.0f, reports.back().Progress);
        EXPECT_TRUE(Logged(c.Logged));
        EXPECT_EQ("old", engine::ReadFileBytes(target).value_or(""));
        EXPECT_EQ(0, mgr->SessionCount());
        // Never answered: the end comes after 30 s on the game's clock, reported a tick later.
        if (c.Path == "/silent") {
            // 30 s are 600 ticks of 0.05 s, and the report one tick later gives 30.05. The
            // tolerance allows about one tick either way.
            EXPECT_NEAR(30.05, endedAfter, 0.06);
        }
    }
    EXPECT_TRUE(engine::ListFiles(HttpMgr::TempDir()).empty());
    // Id 0 means that nothing was registered. A missing address and a missing target path are both
    // refused this way.
    EXPECT_EQ(0u, mgr->RegisteFileHttpDownload("", dir.File("x"), nullptr));
    EXPECT_EQ(0u, mgr->RegisteFileHttpDownload(server.Url("/bytes/1"), "", nullptr));
    EXPECT_TRUE(Logged("RegisteFileHttpDownload:Arg Error"));
}

TEST_F(HttpMgrTest, OnTheWallClockASilentServerEndsAfterThreeLimitsAndAStalledBodyAfterOne) {
    FramePump pump(nettest::kRealTime);
    HttpMgr* mgr = HttpMgr::GetInstance();
    // A short limit, in real time. The transfer engine's own limits on silence count whole
    // seconds: one of them would end the silent server's download after 1 s instead of 1.8 s.
    http::HttpFileSession::TimeOut = 600;
    struct Case {
        std::string Path;
        std::string Logged;
        double AtLeastSeconds;
    };
    const Case cases[] = {
        {"/silent", "等待响应超时！", 1.8},
        {"/stall", "HttpFileSession Read Exception :", 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        std::vector<Report> reports;
        const auto start = std::chrono::steady_clock::now();
        mgr->RegisteFileHttpDownload(server.Url(c.Path), dir.File("never.bin"),
                                     [&](bool e, std::uint32_t s, bool end, float p) {
                                         reports.push_back({e, s, end, p});
                                     });
        ASSERT_TRUE(pump.PumpUntil([&] { return !reports.empty() && reports.back().IsEnd; }));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(reports.back().IsError);
        EXPECT_TRUE(Logged(c.Logged));
        EXPECT_GE(seconds, c.AtLeastSeconds);
        EXPECT_FALSE(engine::FileExists(dir.File("never.bin")));
    }
}

TEST_F(HttpMgrTest, AtMostTenDownloadsRunAndAnUnregisteredOneIsNeverReported) {
    FramePump pump(0.05f);
    HttpMgr* mgr = HttpMgr::GetInstance();
    int reported = 0;
    std::vector<std::uint32_t> ids;
    // The silent address never answers, so the first ten downloads keep their places and the other
    // two have to wait.
    for (int i = 0; i < 12; ++i) {
        ids.push_back(mgr->RegisteFileHttpDownload(server.Url("/silent"), dir.File("f" + std::to_string(i)),
                                                   [&](bool, std::uint32_t, bool, float) { ++reported; }));
    }
    pump.PumpUntil([&] { return server.Hits("/silent") >= 10; });
    // Reaching ten hits is not enough. These frames would let an eleventh request show itself if
    // the limit did not hold.
    pump.Frames(5);
    EXPECT_EQ(10, server.Hits("/silent"));
    // Removing a running download frees its place: 12 - 1 = 11 sessions remain, and one of the two
    // waiting ones starts, which brings the hits to 11.
    mgr->UnRegisteFileHttpDownload(ids[0]);
    EXPECT_EQ(11, mgr->SessionCount());
    pump.PumpUntil([&] { return server.Hits("/silent") >= 11; });
    pump.Frames(5);
    EXPECT_EQ(11, server.Hits("/silent"));
    EXPECT_EQ(0, reported);
}

TEST_F(HttpMgrTest, TheTemporaryDirectoryIsEmptiedAtStartAndAtTheEnd) {
    // The stale file is planted before the pump exists, so only the manager's start can have
    // removed it.
    ASSERT_TRUE(engine::WriteFileAtomic(engine::Paths::Join(HttpMgr::TempDir(), "7.temp"), "stale"));
    {
        FramePump pump;
        EXPECT_TRUE(engine::DirExists(HttpMgr::TempDir()));
        EXPECT_TRUE(engine::ListFiles(HttpMgr::TempDir()).empty());
    }
    // The pump's destructor has destroyed the manager at the end of the block, and the directory
    // itself goes with it.
    EXPECT_FALSE(engine::DirExists(HttpMgr::TempDir()));
}

}  // namespace
