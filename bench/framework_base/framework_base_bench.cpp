// Hot paths of the framework's base: a log line end to end, the containers the scheduler and
// request queues use every frame, and a cached resource lookup.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/resources/resources.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/lum_log.h"
#include "framework/base/string_builder_operator.h"
#include "framework/base/varn_obj_dictionary.h"
#include "framework/res/res_mgr.h"

namespace {

namespace fs = std::filesystem;

fs::path ScratchDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One line: prefix built digit by digit, written and flushed to the day's file.
void BM_LogLineToFile(benchmark::State& state) {
    fs::path dir = ScratchDir("mt_bench_log");
    engine::Console::SetMuted(true);
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Debug, dir.string());
    for (auto _ : state) fw::LumLog::LogE("Load resource failed, path:Star/Grid/Grid101");
    fw::LumLog::DestroyInstance();
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    engine::Console::SetMuted(false);
    fs::remove_all(dir);
}
BENCHMARK(BM_LogLineToFile);

// The game's own setting: a line below the threshold must cost next to nothing.
void BM_LogLineFiltered(benchmark::State& state) {
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    for (auto _ : state) fw::LumLog::LogE("Unloading resource [{0}] while its reference count is zero.", 17);
}
BENCHMARK(BM_LogLineFiltered);

void BM_AppendTimePrefix(benchmark::State& state) {
    std::string buffer;
    buffer.reserve(128);
    for (auto _ : state) {
        buffer.clear();
        buffer.push_back('[');
        fw::StringBuilderOperator::AppendInt(buffer, 9, 2);
        buffer.push_back(':');
        fw::StringBuilderOperator::AppendInt(buffer, 5, 2);
        buffer.push_back(':');
        fw::StringBuilderOperator::AppendInt(buffer, 3, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_AppendTimePrefix);

// A frame of timer bookkeeping: 50 entries added, the expired half removed in order.
void BM_ArrayListFrame(benchmark::State& state) {
    fw::LumArrayList<int> timers(50, 0);
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) timers.Add(i);
        for (int i = timers.Count() - 1; i >= 0; i -= 2) timers.RemoveAt(i);
        timers.Clear();
    }
}
BENCHMARK(BM_ArrayListFrame);

void BM_DictionaryLookupIgnoringCase(benchmark::State& state) {
    fw::VarnObjDictionary<std::string, int, fw::OrdinalIgnoreCaseHash, fw::OrdinalIgnoreCaseEqual> paths;
    for (int i = 0; i < 200; ++i) paths.Add("Star/Grid/Grid" + std::to_string(100 + i), i);
    const std::string key = "star/grid/GRID150";
    int value = 0;
    for (auto _ : state) {
        paths.TryGetValue(key, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DictionaryLookupIgnoringCase);

// A holder taking and giving back an already loaded resource.
void BM_CachedResourceGetRelease(benchmark::State& state) {
    fs::path dir = ScratchDir("mt_bench_res");
    fs::create_directories(dir / "Cfgs");
    std::ofstream(dir / "Cfgs" / "LevelCfg.json") << "{}";
    engine::Paths::SetContentDir(dir.string());
    engine::Resources::Rebuild();
    fw::ResObj* held = fw::ResMgr::GetResource("Cfgs/LevelCfg");
    for (auto _ : state) {
        fw::ResObj* res = fw::ResMgr::GetResource("cfgs/levelcfg");
        fw::ResMgr::UnloadResource(res, false);
    }
    fw::ResMgr::UnloadResource(held, true);
    fw::SingletonManager::Clear();
    engine::Paths::SetContentDir("");
    engine::Resources::Rebuild();
    fs::remove_all(dir);
}
BENCHMARK(BM_CachedResourceGetRelease);

}  // namespace

BENCHMARK_MAIN();
