// The level's hot paths: making a level at each start and revive, the lock test after every
// turn, and the scoring of one crush.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "game/cfg/cfg_mgr.h"
#include "game/star/lv_info.h"
#include "game/star/star_data.h"
#include "game/star/star_lv_maker.h"

namespace {

// The packaged tables, read straight from the source tree; no override can interfere.
void UsePackagedTables() {
    static bool done = false;
    if (done) return;
    done = true;
    const auto cache = std::filesystem::temp_directory_path() / "mt_star_bench_cache";
    std::filesystem::create_directories(cache);
    engine::Paths::SetCacheDir(cache.string());
    game::CfgMgr::S_PackagedTextReader = [](const std::string& resPath) -> std::optional<std::string> {
        std::ifstream in(std::string(MT_SOURCE_ROOT) + "/content/" + resPath + ".json", std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
}

void BM_MakeLvInfo(benchmark::State& state) {
    UsePackagedTables();
    engine::Random::InitState(1);
    game::StarLvMaker maker;
    maker.Init();
    const int lvId = 10001 + static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto lv = maker.MakeLvInfo(lvId, game::StarLvBufferType::None);
        benchmark::DoNotOptimize(lv.get());
    }
}
BENCHMARK(BM_MakeLvInfo)->Arg(0)->Arg(49)->Arg(99);

// A full board with no pair anywhere: the test must look at every cell in both passes.
void BM_CheckIsLockFullBoard(benchmark::State& state) {
    game::LvInfo lv;
    lv.CreateGrid(10, 10);
    int gid = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            auto cell = std::make_shared<game::GridInfo>();
            const int color = (r * 2 + c) % 5 + 1;
            cell->CurBindCfgInfo.CfgId = 100 + color;
            cell->CurBindCfgInfo.CfgColorId = color;
            cell->GId = ++gid;
            lv.GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)] = std::move(cell);
        }
    for (auto _ : state) benchmark::DoNotOptimize(lv.CheckIsLock());
}
BENCHMARK(BM_CheckIsLockFullBoard);

// A one-colour group of 20: scoring, the crush record and the bomb it generates.
void BM_TriggerStatCrush20(benchmark::State& state) {
    UsePackagedTables();
    game::StarData* data = game::StarData::GetInstance();
    data->FillTestData({10, 20, 30, 40, 50}, 2);
    data->PlayMode = game::StarGameMode::Normal;
    const std::vector<std::pair<int, int>> colors{{3, 20}};
    int n = 0;
    for (auto _ : state) {
        game::OneCrushOpResult result = data->TriggerStatCrush(colors, 20, false);
        benchmark::DoNotOptimize(result.GenedBombGridInfo.get());
        // Keep the per-level record list at a level's size.
        if (++n == 200) {
            state.PauseTiming();
            data->InitStatData(false);
            n = 0;
            state.ResumeTiming();
        }
    }
    game::StarData::DestroyInstance();
}
BENCHMARK(BM_TriggerStatCrush20);

}  // namespace

BENCHMARK_MAIN();
