// The award, coin-advert, sign-in and task windows in the whole client frame, drawn at 720 x 1280
// by the software renderer on one thread: each window opened the first time in the process (its
// layout read, its sprites drawn) and again from the cache. The windows open from their events or
// from the server's answers as they arrive; nothing is asked of a server.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/offscreen_backend.h"
#include "framework/boot/engine_boot.h"
#include "framework/event/event_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/event_args.h"
#include "game/net/net_settings.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/award/ui_coin_ad_pop_up.h"
#include "game/systems/bag/bag_sys.h"
#include "game/systems/shop/shop_sys.h"
#include "game/systems/sign_in/sign_in_sys.h"
#include "game/systems/task/task_sys.h"

namespace {

class Entry : public engine::Component {
public:
    void Start() override {
        game::Boot::StartFramework(*this);
        game::Boot().InitLogic(true);
    }
    void Update() override { game::Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        game::Boot().InitLogic(false);
        fw::EngineBoot::Over();
    }
};

// One client for the whole run, so the first opens really are the first.
struct Client {
    Client() {
        game::NetSettings s = game::NetSettings::Defaults();
        s.game_server_url = "http://127.0.0.1:9";  // nothing is asked of a server
        game::NetSettings::SetCurrent(s);
        engine::AppOptions o;
        o.CacheDir = (std::filesystem::temp_directory_path() / "mt_meta1_bench_cache").string();
        o.Headless = true;
        o.Backend = "offscreen";
        o.VirtualClock = true;
        o.Seed = 1;
        app = std::make_unique<engine::App>(o, std::make_unique<engine::OffscreenBackend>());
        app->Begin([](engine::GameObject& go) -> engine::Component* { return go.AddComponent<Entry>(); });
        app->Frame();
        protocol::LoginRspData login;
        login.player_id = 7;
        login.name = "Bench";
        login.player_source_data = protocol::PlayerSourceList{{1, 900}, {2, 5}, {11, 2}, {12, 2}, {13, 2}};
        game::DataMgr::GetInstance()->Me->InitByRsp(login);
        game::DataMgr::GetInstance()->BagData->LoadByLogin(login);
    }
    template <class T>
    static T* Sys() {
        return fw::SysMgr::GetInstance()->GetSys<T>();
    }
    static Client& Get() {
        static Client client;
        return client;
    }
    std::unique_ptr<engine::App> app;
};

const std::string kCalendar = R"({"code":0,"message":"","data":[
  {"day":1,"status":2,"award":[{"prop_id":1,"prop_num":50}],"special":0},
  {"day":2,"status":1,"award":[{"prop_id":13,"prop_num":1}],"special":0},
  {"day":3,"status":0,"award":[{"prop_id":1,"prop_num":100}],"special":0},
  {"day":4,"status":0,"award":[{"prop_id":12,"prop_num":2}],"special":1},
  {"day":5,"status":0,"award":[{"prop_id":1,"prop_num":150}],"special":0},
  {"day":6,"status":0,"award":[{"prop_id":11,"prop_num":2}],"special":0},
  {"day":7,"status":0,"award":[{"prop_id":2,"prop_num":5}],"special":0}]})";
const std::string kTasks = R"({"code":0,"message":"","data":{"task_list":{"task_list":[
  {"task_id":101,"task_num":3,"num":3,"status":0,"award":[{"prop_id":1,"prop_num":50}]},
  {"task_id":201,"task_num":1,"num":2,"status":0,"award":[{"prop_id":1,"prop_num":60}]},
  {"task_id":301,"task_num":120,"num":200,"status":0,"award":[{"prop_id":1,"prop_num":30},{"prop_id":13,"prop_num":1}]},
  {"task_id":401,"task_num":2,"num":5,"status":0,"award":[{"prop_id":12,"prop_num":1}]},
  {"task_id":501,"task_num":0,"num":1,"status":0,"award":[{"prop_id":11,"prop_num":1}]},
  {"task_id":601,"task_num":6,"num":6,"status":1,"award":[{"prop_id":1,"prop_num":40}]},
  {"task_id":701,"task_num":800,"num":5000,"status":0,"award":[{"prop_id":1,"prop_num":80}]},
  {"task_id":801,"task_num":1,"num":1,"status":1,"award":[{"prop_id":1,"prop_num":20}]}]},
  "achievement_list":{"achievement_list":[
  {"achievement_id":1,"achievement_level":2,"achievement_total":50,"num":50,"award":[{"prop_id":10001,"prop_num":3}]},
  {"achievement_id":3,"achievement_level":1,"achievement_total":420,"num":1000,"award":[{"prop_id":10003,"prop_num":2}]}]}}})";

struct WindowCase {
    std::function<void()> open;
    std::function<void()> close;
};

WindowCase Award() {
    return {[] {
                game::GotAwardEvent award;
                award.IsShowAwardPopUp = true;
                award.AwardItemList = {{1, 100}, {13, 2}, {10002, 5}};
                fw::EventMgr::GetInstance()->SendEvent(game::EventId::GotAward, &award);
            },
            [] { Client::Sys<game::BagSys>()->AwardPopUp()->Action("ClaimBtn"); }};
}
WindowCase CoinAd() {
    return {[] { fw::EventMgr::GetInstance()->SendEvent(game::EventId::ShowCoinAdPopUp); },
            [] { Client::Sys<game::ShopSys>()->OnShowCoinAdPopUpAction("Close", {}); }};
}
WindowCase SignIn() {
    // The calendar's answer as it arrives: the window opens from it.
    return {[] { Client::Sys<game::SignInSys>()->OnSignInDataSvrRsp(false, kCalendar); },
            [] { Client::Sys<game::SignInSys>()->OnSignInPopUpAction("ClosePopUp", {}); }};
}
WindowCase Task() {
    return {[] { Client::Sys<game::TaskSys>()->OnTaskSvrRsp(false, kTasks); },
            [] { Client::Sys<game::TaskSys>()->OnPopUpAction("ClosePopUp", {}); }};
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The open and its first drawn frame, in the main thread's CPU time (the build machine is shared,
// so its wall time says more about the neighbours); the close and its frame are not counted.
void Open(benchmark::State& state, const WindowCase& w) {
    Client& c = Client::Get();
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        w.open();
        c.app->Frame();
        state.SetIterationTime(ThreadCpuSeconds() - c0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        w.close();
        c.app->Frame();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000 / static_cast<double>(state.iterations()));
}

void BM_AwardOpenFirst(benchmark::State& s) { Open(s, Award()); }
void BM_CoinAdOpenFirst(benchmark::State& s) { Open(s, CoinAd()); }
void BM_SignInOpenFirst(benchmark::State& s) { Open(s, SignIn()); }
void BM_TaskOpenFirst(benchmark::State& s) { Open(s, Task()); }
void BM_AwardOpenCached(benchmark::State& s) { Open(s, Award()); }
void BM_CoinAdOpenCached(benchmark::State& s) { Open(s, CoinAd()); }
void BM_SignInOpenCached(benchmark::State& s) { Open(s, SignIn()); }
void BM_TaskOpenCached(benchmark::State& s) { Open(s, Task()); }

// First opens come first in the run, once each.
BENCHMARK(BM_AwardOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoinAdOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignInOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AwardOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoinAdOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignInOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
