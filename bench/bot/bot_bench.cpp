// Levels the bot plays per second on one core, through the client's own level code at virtual
// time (0.1 s a frame): the greedy player over the whole level table, the look-ahead player
// without props over a sample. One iteration is one level from its start to "DeskLock".

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "framework/base/lum_log.h"
#include "tools/bot/bot_entry.h"
#include "tools/bot/bot_player.h"
#include "tools/bot/bot_policy.h"

namespace {

constexpr int kFirstLevel = 10001;

void PlayLevels(benchmark::State& state, const char* policyName, int levelCount, int attack) {
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    engine::App app(tools::BotEntry::Options(
                        (std::filesystem::temp_directory_path() / "mt_bot_bench_cache").string(), 0.1f),
                    std::make_unique<engine::HeadlessBackend>());
    tools::BotEntry* entry = tools::BotEntry::Begin(app);
    if (entry == nullptr || entry->Game() == nullptr) {
        state.SkipWithError("the bot cannot start");
        return;
    }
    tools::BotPlayer player(app, *entry);
    const auto policy = tools::BotPolicy::Make(policyName);
    int level = 0;
    int64_t taps = 0, failed = 0;
    for (auto _ : state) {
        tools::BotRun run;
        run.LevelId = kFirstLevel + level;
        run.Seed = static_cast<std::uint32_t>(state.iterations());
        run.Attack.fill(attack);
        const tools::BotRunResult r = player.Play(run, *policy);
        taps += r.Taps;
        failed += r.Ok ? 0 : 1;
        level = (level + 1) % levelCount;
    }
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["taps_per_level"] = static_cast<double>(taps) / static_cast<double>(state.iterations());
    state.counters["not_played"] = static_cast<double>(failed);
    app.End();
}

void BM_GreedyLevels(benchmark::State& state) { PlayLevels(state, "greedy", 100, 16); }
BENCHMARK(BM_GreedyLevels)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

void BM_LookAheadLevels(benchmark::State& state) { PlayLevels(state, "lookahead", 100, 16); }
BENCHMARK(BM_LookAheadLevels)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
