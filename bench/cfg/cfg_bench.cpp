// Table loading and lookups: the first GetCfg of the level table happens inside the first
// level start, so its parse time is part of that frame.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/cfg/grid_cfg.h"
#include "game/cfg/level_cfg.h"
#include "tools/cfgcheck/cfg_checker.h"

namespace {

// Binary mode keeps the bytes as they are on disk, so text.size() is the file's true length. A
// file that cannot be opened gives an empty string, not an error.
std::string Packaged(const std::string& name) {
    std::ifstream in(std::string(MT_SOURCE_ROOT) + "/content/Cfgs/" + name + ".json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_LoadLevelCfg(benchmark::State& state) {
    const std::string text = Packaged("LevelCfg");
    // The file is read once before the loop, so a pass times a new table's construction, parse,
    // mapping and destruction but no disk access.
    for (auto _ : state) {
        game::LevelCfg table;
        table.LoadFromJson(text);
        table.DoMapEntry();
        benchmark::DoNotOptimize(table.GetEntryCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadLevelCfg);

void BM_GridCfgLookup(benchmark::State& state) {
    game::GridCfg table;
    table.LoadFromJson(Packaged("GridCfg"));
    table.DoMapEntry();
    int id = 0;
    for (auto _ : state) {
        // Ids cycle from 101 to 105: id 0 asks for 101, id 4 for 105 and id 5 for 101 again.
        benchmark::DoNotOptimize(table.GetEntryByKey(101 + (id++ % 5)));
    }
}
BENCHMARK(BM_GridCfgLookup);

void BM_CheckPackagedTables(benchmark::State& state) {
    const std::string dir = std::string(MT_SOURCE_ROOT) + "/content/Cfgs";
    for (auto _ : state) benchmark::DoNotOptimize(tools::CfgChecker::CheckDir(dir).size());
}
BENCHMARK(BM_CheckPackagedTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
