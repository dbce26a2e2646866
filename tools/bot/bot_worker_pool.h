#pragma once
// Runs the bot's jobs on every core. The client's level code is single-threaded and keeps its
// state in singletons, so each worker is a process of its own (forked before any of that
// state exists) with its own frame loop, level and cache folder; results come back as JSON
// lines over a pipe. A worker that dies leaves its unfinished jobs marked as failed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/bot/bot_job.h"

namespace tools {

struct BotWorkerSettings {
    int Workers = 1;
    float FixedDt = 0.1f;   // virtual seconds per frame
    std::string TablesDir;  // table files that replace the packaged ones; empty: none
    std::string CacheRoot;  // each worker's cache folder is made below it
};

class BotWorkerPool {
public:
    using Progress = std::function<void(int done, int total)>;
    // Hands out a worker's next job, seeing the result of the one before (none at the start);
    // nullopt ends the worker.
    using NextJob = std::function<std::optional<BotJob>(const BotJobResult* last)>;
    using Emit = std::function<void(const BotJobResult&)>;

    // One result per job, in job order, the jobs spread over the workers.
    static std::vector<BotJobResult> Run(const std::vector<BotJob>& jobs, const BotWorkerSettings& settings,
                                         const Progress& progress);
    // One worker playing a sequence in which each job may depend on the results before it;
    // expected is only for the progress shown.
    static std::vector<BotJobResult> RunSequence(const NextJob& next, int expected,
                                                 const BotWorkerSettings& settings, const Progress& progress);
    // A worker's body, also for tests and one-process use: the frame loop up, then the jobs
    // next hands out, each result handed to emit as it ends.
    static void RunInProcess(const NextJob& next, const BotWorkerSettings& settings,
                             const std::string& cacheDir, const Emit& emit);
};

}  // namespace tools
