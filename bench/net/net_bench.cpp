// 200 signed requests in flight at once through NetMgr against the game server (in this
// process, on its own threads, over loopback), driven by frames as the game drives them.
// Figures: the wall time until every answer is in, and what the frame pays for NetMgr's
// polling while they are under way (callbacks included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/net/in_process_game_server.h"
#include "engine/core/clock.h"
#include "engine/core/paths.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "http/http_mgr.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "tests/engine/net/loopback_socket.h"

namespace {

constexpr int kInFlight = 200;

using Clock = std::chrono::steady_clock;

// The game server of the benchmark, beside the client.
struct LocalServer : bench::InProcessGameServer {
    LocalServer() : InProcessGameServer(std::string(MT_BENCH_SOURCE_DIR) + "/content", "mt_net_bench") {}
};

// The frame of the game, reduced to what serves the requests.
struct Frames {
    engine::VirtualClock VClock{1.0f / 60.0f};
    Frames() {
        engine::Time::SetClock(&VClock);
        fw::ScheduleMgr::GetInstance();
        fw::CorMgr::GetInstance();
        http::HttpMgr::GetInstance();
        game::TimeSyncMgr::GetInstance();
        game::NetMgr::GetInstance();
    }
    ~Frames() {
        game::NetMgr::DestroyInstance();
        game::TimeSyncMgr::DestroyInstance();
        http::HttpMgr::DestroyInstance();
        fw::CorMgr::DestroyInstance();
        fw::ScheduleMgr::DestroyInstance();
        engine::Time::SetClock(nullptr);
    }
    // The scheduler's part of a frame, which is where NetMgr polls: the main thread's CPU
    // time in us (wall time would count the server's threads taking the core away).
    double Step() {
        VClock.Step();
        const double t0 = ThreadCpuUs();
        fw::ScheduleMgr::GetInstance()->Update(VClock.FixedDelta());
        return ThreadCpuUs() - t0;
    }
    static double ThreadCpuUs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
    }
};

void BM_NetMgr200InFlight(benchmark::State& state) {
    LocalServer srv;
    if (!srv.Ok) {
        state.SkipWithError("the game server did not start");
        return;
    }
    engine::Paths::SetCacheDir(srv.Dir + "/cache");
    game::NetSettings settings = game::NetSettings::Defaults();
    settings.game_server_url = "http://127.0.0.1:" + std::to_string(srv.Server->Port());
    settings.time_server_url = settings.game_server_url + std::string(protocol::ApiPath::Time);
    game::NetSettings::SetCurrent(settings);
    Frames frames;
    game::NetMgr* net = game::NetMgr::GetInstance();
    // Signatures carry the server's time, as in the game after its login state.
    bool synced = false, syncDone = false;
    game::TimeSyncMgr::GetInstance()->DoSyncSvrTime(
        [&](bool ok) {
            synced = ok;
            syncDone = true;
        },
        5);
    while (!syncDone) {
        frames.Step();
        fw::CorMgr::GetInstance()->Step(frames.VClock.FixedDelta());
        http::HttpMgr::GetInstance()->Update();
    }
    if (!synced) {
        state.SkipWithError("no server time");
        return;
    }
    // The server answers the login, so the requests below are real, accepted work.
    {
        protocol::LoginReq login;
        login.account_id = "net-bench";
        login.device_id = "bench";
        std::string answer;
        bool done = false;
        net->SendNetPostReq(protocol::ApiPath::Login, login, [&](bool, const std::string& t) {
            answer = t;
            done = true;
        });
        while (!done) frames.Step();
        protocol::LoginRsp rsp;
        if (!engine::json::FromJson(answer, rsp) || rsp.code != 0 || !rsp.data) {
            state.SkipWithError("login refused");
            return;
        }
        net->AccessToken = rsp.data->login_token;
        protocol::PlayerReq who;
        who.player_id = rsp.data->player_id;
        state.counters["player"] = who.player_id;
    }
    protocol::PlayerReq who;
    who.player_id = static_cast<int>(state.counters["player"]);
    std::vector<double> costs;
    double wallMs = 0, worst = 0, firstFrames = 0;
    int failed = 0, over1ms = 0;
    for (auto _ : state) {
        int answered = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kInFlight; ++i) {
            net->SendNetPostReq(protocol::ApiPath::BoxList, who, [&](bool isError, const std::string&) {
                ++answered;
                failed += isError ? 1 : 0;
            });
        }
        bool first = true;
        while (answered < kInFlight || net->SessionCount() > 0) {
            const double us = frames.Step();
            if (first) firstFrames += us;
            first = false;
            costs.push_back(us);
            worst = std::max(worst, us);
            over1ms += us > 1000.0 ? 1 : 0;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        wallMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(costs.begin(), costs.end());
    const auto pct = [&](double p) {
        return costs.empty() ? 0.0 : costs[static_cast<size_t>(p * (costs.size() - 1))];
    };
    double sum = 0;
    for (double c : costs) sum += c;
    state.counters["wall_ms"] = wallMs / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(costs.size()) / static_cast<double>(state.iterations());
    state.counters["poll_us_mean"] = costs.empty() ? 0.0 : sum / static_cast<double>(costs.size());
    state.counters["poll_us_p50"] = pct(0.5);
    state.counters["poll_us_p99"] = pct(0.99);
    state.counters["poll_us_max"] = worst;
    state.counters["failed"] = failed;
    // The frame right after the 200 sends, where the transfers are set up.
    state.counters["first_frame_us"] = firstFrames / static_cast<double>(state.iterations());
    state.counters["frames_over_1ms"] = over1ms;
    state.counters.erase("player");
    engine::Paths::SetCacheDir("");
}
BENCHMARK(BM_NetMgr200InFlight)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The frame's cost of NetMgr with 200 requests waiting on a server that has not answered yet:
// the polling alone, no callbacks.
void BM_NetMgrPollWith200Waiting(benchmark::State& state) {
    // A listening socket that accepts connections and never answers.
    LocalServer unused;  // keeps the same start-up cost out of the loop below
    int port = 0;
    const int fd = nettest::ListenLoopback(512, port);
    engine::Paths::SetCacheDir(unused.Dir + "/cache");
    game::NetSettings settings = game::NetSettings::Defaults();
    settings.game_server_url = "http://127.0.0.1:" + std::to_string(port);
    game::NetSettings::SetCurrent(settings);
    Frames frames;
    game::NetMgr::S_TimeOutMs = 600000;
    protocol::PlayerReq who;
    for (int i = 0; i < kInFlight; ++i) game::NetMgr::GetInstance()->SendNetPostReq("/wait", who, nullptr);
    for (int i = 0; i < 100; ++i) frames.Step();  // connections made, requests sent
    for (auto _ : state) {
        state.SetIterationTime(frames.Step() / 1e6);
    }
    state.counters["sessions"] = game::NetMgr::GetInstance()->SessionCount();
    game::NetMgr::S_TimeOutMs = 10000;
    ::close(fd);
    engine::Paths::SetCacheDir("");
}
BENCHMARK(BM_NetMgrPollWith200Waiting)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
