// The level flow against the game server (in this process, on its own threads, over loopback):
// the wall time from the moment a won level locks ("DeskLock") to its win window being open,
// that is the report, its answer applied and the window loaded, with frames stepped as fast
// as they go under the virtual clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench/net/in_process_game_server.h"
#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "game/net/net_settings.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/flow/star_logic.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "game/star/star_data.h"
#include "game/test_boot.h"
#include "protocol/api_path.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace {

constexpr int kLevelId = 10001;
using Clock = std::chrono::steady_clock;

void BM_DeskLockToWinWindow(benchmark::State& state) {
    bench::InProcessGameServer srv(std::string(MT_SOURCE_ROOT) + "/content", "mt_flow_bench");
    if (!srv.Ok) {
        state.SkipWithError("the game server did not start");
        return;
    }
    setenv("MT_LOCAL_SERVER", "0", 1);
    game::NetSettings net = game::NetSettings::Defaults();
    net.game_server_url = "http://127.0.0.1:" + std::to_string(srv.Server->Port());
    net.time_server_url = net.game_server_url + std::string(protocol::ApiPath::Time);
    game::NetSettings::SetCurrent(net);
    engine::AppOptions o;
    o.CacheDir = srv.Dir + "/cache";
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    o.Seed = 7;
    engine::App app(o, std::make_unique<engine::HeadlessBackend>());
    game::TestBoot* entry = nullptr;
    app.Begin([&](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<game::TestBoot>();
        entry->TestLvId = kLevelId;
        // A new player's attack, which the test entry gives every level it starts.
        entry->ColorAtt = {10, 10, 10, 10, 10};
        return entry;
    });
    game::StarLogic* logic = game::StarLogic::GetInstance();
    auto winWnd = [] { return ui::UGUIRoot::GetInstance()->GetUnClosedWnd(game::UIStarWinPopUp::kPath); };
    // The test player's login answers while the first level is entered.
    for (int i = 0; i < 600; ++i) app.Frame();
    int wins = 0;
    for (auto _ : state) {
        if (winWnd() != nullptr) winWnd()->Controller->SendAction("GoNext");
        const int entered = logic->EnteredLvCount();
        logic->EnterLv(kLevelId, game::StarLvBufferType::None);
        for (int i = 0; i < 10 && logic->EnteredLvCount() == entered; ++i) app.Frame();
        // Played by its biggest groups until no move is left.
        int frames = 0;
        while (!logic->IsOver() && frames++ < 20000) {
            game::StarGame* game = logic->Game();
            if (game && game->IsLoaded() && game->Desk() && game->Desk()->CanTap)
                if (const auto place = game::StarTapScript::BestPlace(*game))
                    game::StarTapScript::TapPlace(*game, place->first, place->second);
            app.Frame();
        }
        const auto t0 = Clock::now();
        frames = 0;
        while (winWnd() == nullptr && frames++ < 100000) app.Frame();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (winWnd() != nullptr) ++wins;
    }
    state.counters["wins"] = wins;
    app.End();
    game::NetSettings::Reset();
}
BENCHMARK(BM_DeskLockToWinWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
