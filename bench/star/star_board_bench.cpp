// The board: the logic of one turn without animation on a full board, a drawn frame of a
// running level with its effects at 720 x 1280 on one thread, and the heap a level takes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/offscreen_backend.h"
#include "engine/core/random.h"
#include "game/net/net_settings.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/star_data.h"
#include "game/test_boot.h"

namespace {

constexpr int kLevelId = 10003;

engine::AppOptions Options() {
    // No server: a level's end report fails quietly instead of reaching a local one.
    game::NetSettings offline = game::NetSettings::Defaults();
    offline.game_server_url.clear();
    game::NetSettings::SetCurrent(offline);
    engine::AppOptions o;
    o.CacheDir = (std::filesystem::temp_directory_path() / "mt_board_bench_cache").string();
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    o.Seed = 7;
    return o;
}

// A level's cells copied, not shared, so a copy can be played without touching the original.
game::LvInfo DeepCopy(const game::LvInfo& from) {
    game::LvInfo to = from;
    for (auto& row : to.GridInfoArray)
        for (auto& cell : row)
            if (cell) cell = std::make_shared<game::GridInfo>(*cell);
    return to;
}

// The player's pick: the first cell from the bottom left with a same-coloured neighbour.
std::optional<game::Point> FirstPair(const game::LvInfo& lv) {
    for (int r = 0; r < lv.RowCount(); ++r)
        for (int c = 0; c < lv.ColCount(); ++c) {
            const game::GridInfo* g = lv.GetGrid(r, c);
            if (g == nullptr) continue;
            const game::GridInfo* right = lv.GetGrid(r, c + 1);
            const game::GridInfo* up = lv.GetGrid(r + 1, c);
            if ((right && right->CurColor() == g->CurColor()) || (up && up->CurColor() == g->CurColor()))
                return game::Point(r, c, g->CurColor(), g->CurBindCfgInfo.CfgId);
        }
    return std::nullopt;
}

// The entry boots the framework and the tables; the board's logic then runs on a copy.
void BM_TurnLogic(benchmark::State& state) {
    engine::App app(Options(), std::make_unique<engine::HeadlessBackend>());
    app.Begin([](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::TestBoot>(); });
    app.Frame();
    game::StarData* data = game::StarData::GetInstance();
    const game::LvInfo pristine = DeepCopy(*data->LoadLv(kLevelId, game::StarLvBufferType::None));
    auto lv = std::make_shared<game::LvInfo>(DeepCopy(pristine));
    data->PlayingLvInfo = lv;
    game::StarDesk desk;
    desk.Init(nullptr);
    desk.BindLv(lv);
    int64_t turns = 0;
    for (auto _ : state) {
        std::optional<game::Point> tap = FirstPair(*lv);
        if (!tap) {
            state.PauseTiming();
            *lv = DeepCopy(pristine);
            desk.BindLv(lv);
            data->InitStatData(false);
            state.ResumeTiming();
            continue;
        }
        desk.SetCurTapPoint(*tap);
        benchmark::DoNotOptimize(desk.PlayTurnLogic());
        ++turns;
    }
    state.counters["turns"] = static_cast<double>(turns);
    app.End();
}
BENCHMARK(BM_TurnLogic)->Unit(benchmark::kMicrosecond);

// Frames of the table level drawn headless while it is played: falls, crushes, energy, praise.
void BM_LevelFrameWithEffects(benchmark::State& state) {
    setenv("MT_RENDER_THREADS", "1", 1);
    auto backend = std::make_unique<engine::OffscreenBackend>(720, 1280);
    engine::App app(Options(), std::move(backend));
    game::TestBoot* entry = nullptr;
    app.Begin([&](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<game::TestBoot>();
        return entry;
    });
    // The test entry makes the level's game on its first frame and builds the scene over a few.
    for (int i = 0;
         i < 600 && !(entry && entry->Game() && entry->Game()->IsLoaded() && entry->Game()->PlayingLv()); ++i)
        app.Frame();
    if (!entry || !entry->Game() || !entry->Game()->PlayingLv()) {
        state.SkipWithError("the level does not start");
        return;
    }
    game::StarGame& game = *entry->Game();
    for (auto _ : state) {
        if (game.Desk()->CanTap) {
            state.PauseTiming();
            if (const auto place = game::StarTapScript::BestPlace(game)) {
                game::StarTapScript::TapPlace(game, place->first, place->second);
            } else {
                game.EnterLv(kLevelId);
            }
            state.ResumeTiming();
        }
        app.Frame();
    }
    app.End();
}
BENCHMARK(BM_LevelFrameWithEffects)->Unit(benchmark::kMillisecond)->Iterations(600);

// The heap one level takes on screen, and its logic alone.
void BM_MemoryPerLevel(benchmark::State& state) {
    engine::App app(Options(), std::make_unique<engine::HeadlessBackend>());
    game::TestBoot* entry = nullptr;
    app.Begin([&](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<game::TestBoot>();
        return entry;
    });
    for (int i = 0; i < 120; ++i) app.Frame();
    game::StarGame& game = *entry->Game();
    double shown = 0, logic = 0;
    for (auto _ : state) {
        game.QuitLv();
        game::StarData::GetInstance()->PlayingLvInfo.reset();
        for (int i = 0; i < 3; ++i) app.Frame();
        const size_t before = mallinfo2().uordblks;
        game.EnterLv(kLevelId);
        for (int i = 0; i < 120; ++i) app.Frame();
        shown = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        game.QuitLv();
        game::StarData::GetInstance()->PlayingLvInfo.reset();
        for (int i = 0; i < 3; ++i) app.Frame();
        const size_t bare = mallinfo2().uordblks;
        {
            auto lv = game::StarData::GetInstance()->LoadLv(kLevelId, game::StarLvBufferType::None);
            game::StarDesk desk;
            desk.Init(nullptr);
            desk.BindLv(lv);
            logic = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(bare);
        }
        game.EnterLv(kLevelId);
    }
    state.counters["bytes_shown"] = shown;
    state.counters["bytes_logic"] = logic;
    app.End();
}
BENCHMARK(BM_MemoryPerLevel)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
