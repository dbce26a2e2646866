#include "tools/bot/bot_worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "framework/base/lum_log.h"
#include "tools/bot/bot_entry.h"
#include "tools/bot/bot_player.h"
#include "tools/bot/bot_policy.h"

namespace tools {

namespace {

// Replacement tables go where the game looks for overrides: <cache>/CfgCache/<Name>.cfg.
bool InstallTables(const std::string& tablesDir, const std::string& cacheDir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::path(cacheDir) / "CfgCache";
    fs::create_directories(target, ec);
    // If the directory cannot be opened, the loop body never runs and ec carries the error to the
    // check below.
    for (const auto& entry : fs::directory_iterator(tablesDir, ec)) {
        if (entry.path().extension() != ".json") continue;
        fs::copy_file(entry.path(), target / (entry.path().stem().string() + ".cfg"),
                      fs::copy_options::overwrite_existing, ec);
        // A later successful copy would clear ec and hide this failure.
        if (ec) break;
    }
    if (ec) error = "cannot use the tables in " + tablesDir + ": " + ec.message();
    return !ec;
}

// A pipe may accept only part of the text, so the rest is sent in further rounds. An interrupted
// call is repeated; other errors give up.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// An Fd of -1 means no open pipe, a Pid of -1 no process. Pending keeps the start of a line whose
// end has not arrived.
struct Worker {
    pid_t Pid = -1;
    int Fd = -1;
    std::string Pending;
};

// Forks one process per job source and hands every result line they send to take.
void RunForked(const std::vector<BotWorkerPool::NextJob>& sources, const BotWorkerSettings& settings,
               const std::function<void(const BotJobResult&)>& take) {
    std::vector<Worker> workers(sources.size());
    // Text still buffered at the fork would be copied into each child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    for (size_t w = 0; w < workers.size(); ++w) {
        int fds[2];
        // A source without a pipe or process is passed over, and its jobs produce no results.
        if (pipe(fds) != 0) continue;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // The table is the parent's alone on stdout; the game's start-up lines go nowhere.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
                dup2(null, STDOUT_FILENO);
                close(null);
            }
            // The child inherits the read ends of workers started earlier and has no use for them.
            for (size_t k = 0; k < workers.size(); ++k)
                if (workers[k].Fd >= 0) close(workers[k].Fd);
            const std::string cacheDir = settings.CacheRoot + "/worker" + std::to_string(w);
            // This runs on the child's copy of the source, so whatever the source changes or
            // remembers is not seen by the parent.
            BotWorkerPool::RunInProcess(sources[w], settings, cacheDir, [fd = fds[1]](const BotJobResult& r) {
                WriteAll(fd, engine::json::ToJson(r) + "\n");
            });
            close(fds[1]);
            std::fflush(stdout);
            std::fflush(stderr);
            // Leaves without running the exit handlers and static destructors inherited from the
            // parent, which is why the streams are flushed by hand.
            _exit(0);
        }
        // The parent must drop its write end, or the read would never report the end of the pipe.
        // Doing so before the next fork also keeps it out of later children.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            continue;
        }
        workers[w].Pid = pid;
        workers[w].Fd = fds[0];
    }
    std::vector<size_t> open;
    for (size_t w = 0; w < workers.size(); ++w)
        if (workers[w].Fd >= 0) open.push_back(w);
    while (!open.empty()) {
        std::vector<pollfd> fds;
        for (size_t w : open) fds.push_back({workers[w].Fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Positions in open and fds must match during the pass, so the survivors are gathered in a
        // second list.
        std::vector<size_t> still;
        for (size_t k = 0; k < open.size(); ++k) {
            Worker& worker = workers[open[k]];
            // A hang-up can leave unread data behind, so it also leads to a read; only a read of
            // zero or an error closes the pipe.
            if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                still.push_back(open[k]);
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(worker.Fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                still.push_back(open[k]);
                continue;
            }
            if (n <= 0) {
                close(worker.Fd);
                worker.Fd = -1;
                continue;
            }
            worker.Pending.append(buffer, static_cast<size_t>(n));
            // One read may bring several lines or a part of one. Two and a half lines yield two
            // results, and the half waits for the next read. A line that does not parse is
            // dropped.
            for (size_t nl; (nl = worker.Pending.find('\n')) != std::string::npos;) {
                BotJobResult r;
                if (engine::json::FromJson(std::string_view(worker.Pending).substr(0, nl), r)) take(r);
                worker.Pending.erase(0, nl + 1);
            }
            still.push_back(open[k]);
        }
        open = std::move(still);
    }
    // Waiting for each child collects its exit status, so no zombie processes remain.
    for (Worker& worker : workers) {
        if (worker.Pid <= 0) continue;
        int status = 0;
        while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

void BotWorkerPool::RunInProcess(const NextJob& next, const BotWorkerSettings& settings,
                                 const std::string& cacheDir, const Emit& emit) {
    auto failAll = [&](const std::string& why) {
        for (std::optional<BotJob> job = next(nullptr); job;) {
            BotJobResult r;
            r.Index = job->Index;
            r.Attack = job->Attack;
            r.Economy = job->Economy;
            r.Error = why;
            emit(r);
            job = next(&r);
        }
    };
    std::string error;
    if (!settings.TablesDir.empty() && !InstallTables(settings.TablesDir, cacheDir, error)) {
        failAll(error);
        return;
    }
    // The game's own log lines would drown the bot's table; errors still reach stderr.
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    engine::App app(BotEntry::Options(cacheDir, settings.FixedDt),
                    std::make_unique<engine::HeadlessBackend>());
    BotEntry* entry = BotEntry::Begin(app);
    if (entry == nullptr || entry->Game() == nullptr) {
        failAll(entry ? entry->Error() : "the frame loop cannot start");
        app.End();
        return;
    }
    BotPlayer player(app, *entry);
    std::string lastPolicy;
    std::unique_ptr<BotPolicy> policy;
    BotJobResult out;
    for (std::optional<BotJob> job = next(nullptr); job; job = next(&out)) {
        out = BotJobResult{};
        out.Index = job->Index;
        out.Attack = job->Attack;
        out.Economy = job->Economy;
        if (!policy || job->Policy != lastPolicy) {
            policy = BotPolicy::Make(job->Policy);
            lastPolicy = job->Policy;
        }
        if (!policy) {
            out.Error = "no policy \"" + job->Policy + "\"";
            emit(out);
            continue;
        }
        BotRun run;
        run.LevelId = job->LevelId;
        run.Seed = job->Seed;
        for (size_t i = 0; i < run.Attack.size() && i < job->Attack.size(); ++i)
            run.Attack[i] = job->Attack[i];
        run.Props = {job->Hammer, job->Switch, job->Discolor};
        run.Skills = job->Skills;
        run.Bonus = job->Bonus;
        const BotRunResult r = player.Play(run, *policy);
        out.Ok = r.Ok;
        out.Won = r.Won;
        out.Taps = r.Taps;
        out.PropsUsed = r.PropsUsed;
        out.FirstKillTap = r.FirstKillTap;
        out.Stars = r.Stars;
        out.Score = r.Score;
        out.Damage = r.Damage;
        out.Cells = r.Cells;
        out.Bombs = r.Bombs;
        out.ColourExp.assign(r.ColourExp.begin(), r.ColourExp.end());
        out.Error = r.Error;
        emit(out);
    }
    app.End();
}

std::vector<BotJobResult> BotWorkerPool::Run(const std::vector<BotJob>& jobs,
                                             const BotWorkerSettings& settings, const Progress& progress) {
    std::vector<BotJobResult> results(jobs.size());
    // Each entry starts as a failure and is replaced when its result arrives, so a job without one
    // keeps this error.
    for (size_t i = 0; i < jobs.size(); ++i) {
        results[i].Index = static_cast<int>(i);
        results[i].Attack = jobs[i].Attack;
        results[i].Error = "its worker ended before playing it";
    }
    // Never more workers than jobs: 8 workers for 3 jobs become 3. No jobs still give one worker,
    // whose source ends at once.
    const size_t count =
        static_cast<size_t>(std::max(1, std::min<int>(settings.Workers, static_cast<int>(jobs.size()))));
    // Jobs in turn, so every worker gets a share of easy and hard levels.
    std::vector<BotWorkerPool::NextJob> sources;
    for (size_t w = 0; w < count; ++w) {
        // With 10 jobs and 4 workers, the source that starts at 1 hands out jobs 1, 5 and 9. The
        // index is set to the job's position, where the parent files the result.
        sources.push_back([&jobs, count, at = w](const BotJobResult*) mutable -> std::optional<BotJob> {
            if (at >= jobs.size()) return std::nullopt;
            BotJob job = jobs[at];
            job.Index = static_cast<int>(at);
            at += count;
            return job;
        });
    }
    int done = 0;
    const int total = static_cast<int>(jobs.size());
    if (progress) progress(0, total);
    RunForked(sources, settings, [&](const BotJobResult& r) {
        if (r.Index < 0 || static_cast<size_t>(r.Index) >= results.size()) return;
        results[static_cast<size_t>(r.Index)] = r;
        // Counts results received, so the total is not reached when a worker ends early.
        if (progress) progress(++done, total);
    });
    return results;
}

std::vector<BotJobResult> BotWorkerPool::RunSequence(const NextJob& next, int expected,
                                                     const BotWorkerSettings& settings,
                                                     const Progress& progress) {
    std::vector<BotJobResult> results;
    if (progress) progress(0, expected);
    // With one worker the results arrive in the order played. If it ends early the list is simply
    // shorter, with no entries for unplayed jobs.
    RunForked({next}, settings, [&](const BotJobResult& r) {
        results.push_back(r);
        if (progress) progress(static_cast<int>(results.size()), expected);
    });
    return results;
}

}  // namespace tools
