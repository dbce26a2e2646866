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

#include "bench/meta/meta_bench_client.h"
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

using metabench::BenchClient;
using metabench::WindowCase;

// The client, with the player the windows show, made on first use; one for the whole run.
struct Client {
    // The constructor boots the game and runs one frame before it returns, and only then is the
    // login data put into the DataMgr singleton. Later calls skip the whole block, so any change a
    // window makes to the player's data carries over to the next benchmark.
    static BenchClient& Get() {
        if (!Holder()) {
            Holder() = std::make_unique<BenchClient>("mt_meta1_bench_cache", 1);
            protocol::LoginRspData login;
            login.player_id = 7;
            login.name = "Bench";
            login.player_source_data =
                protocol::PlayerSourceList{{1, 900}, {2, 5}, {11, 2}, {12, 2}, {13, 2}};
            game::DataMgr::GetInstance()->Me->InitByRsp(login);
            game::DataMgr::GetInstance()->BagData->LoadByLogin(login);
        }
        return *Holder();
    }
    // Kept apart from Get() so that main can empty the pointer without building a client when no
    // benchmark asked for one. Returning a reference lets Get() and main change the same pointer.
    static std::unique_ptr<BenchClient>& Holder() {
        static std::unique_ptr<BenchClient> client;
        return client;
    }
    template <class T>
    static T* Sys() {
        // Does not build the client, so Get() must have run first; Open() sees to that before a
        // window's open or close is called.
        return BenchClient::Sys<T>();
    }
};

// Statuses 2, 1 and 0 all occur, and day 4 alone has special set to 1.
const std::string kCalendar = R"({"code":0,"message":"","data":[
  {"day":1,"status":2,"award":[{"prop_id":1,"prop_num":50}],"special":0},
  {"day":2,"status":1,"award":[{"prop_id":13,"prop_num":1}],"special":0},
  {"day":3,"status":0,"award":[{"prop_id":1,"prop_num":100}],"special":0},
  {"day":4,"status":0,"award":[{"prop_id":12,"prop_num":2}],"special":1},
  {"day":5,"status":0,"award":[{"prop_id":1,"prop_num":150}],"special":0},
  {"day":6,"status":0,"award":[{"prop_id":11,"prop_num":2}],"special":0},
  {"day":7,"status":0,"award":[{"prop_id":2,"prop_num":5}],"special":0}]})";
// Both tasks with status 1 have task_num equal to num (6 of 6 and 1 of 1), but task 101 has 3 of 3
// with status 0, so the status cannot be worked out from the counts. Task 301 is the only one with
// two awards.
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

WindowCase Award() {
    return {[] {
                game::GotAwardEvent award;
                award.IsShowAwardPopUp = true;
                award.AwardItemList = {{1, 100}, {13, 2}, {10002, 5}};
                // The event argument lives on the stack and is passed by address, so the pointer
                // is valid only until this lambda returns.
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

// Client::Get() is evaluated before OpenWindow starts its clock, so the boot done by the first
// benchmark is not counted in that window's time.
void Open(benchmark::State& state, const WindowCase& w) {
    metabench::OpenWindow(state, *Client::Get().app, w);
}

void BM_AwardOpenFirst(benchmark::State& s) { Open(s, Award()); }
void BM_CoinAdOpenFirst(benchmark::State& s) { Open(s, CoinAd()); }
void BM_SignInOpenFirst(benchmark::State& s) { Open(s, SignIn()); }
void BM_TaskOpenFirst(benchmark::State& s) { Open(s, Task()); }
// Same body as the first-open version; only the registration differs. If a filter runs a cached
// benchmark alone, its own first pass does the first open.
void BM_AwardOpenCached(benchmark::State& s) { Open(s, Award()); }
void BM_CoinAdOpenCached(benchmark::State& s) { Open(s, CoinAd()); }
void BM_SignInOpenCached(benchmark::State& s) { Open(s, SignIn()); }
void BM_TaskOpenCached(benchmark::State& s) { Open(s, Task()); }

// First opens come first in the run, once each.
BENCHMARK(BM_AwardOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// One iteration only, because a second pass would find the window already opened once. Manual time
// makes the library report the CPU time that OpenWindow sets, which leaves out the close and its
// frame.
BENCHMARK(BM_CoinAdOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignInOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// With no fixed count the library picks the number of passes; OpenWindow closes the window in each
// pass so that the next one has something to open.
BENCHMARK(BM_AwardOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoinAdOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignInOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// A main of its own instead of BENCHMARK_MAIN, so that the client is destroyed after the last
// benchmark but before static destruction. Resetting an empty holder does nothing.
int main(int argc, char** argv) {
    return metabench::RunBenchmarks(argc, argv, [] { Client::Holder().reset(); });
}
