// levelgen: writes LevelCfg.json and ChapterCfg.json from the design parameters.
//   levelgen [--params tools/levelgen/levels.json] [--out content/Cfgs] [--fit REPORT[,REPORT...]]
//            [--report <plays>] [--bot PATH]
// --fit first sets every level's hit points (and the extra cells that keep them from falling)
// to its target win rate from the damage of the bot's JSON reports (their greedy rows, every
// report's plays of a level together) and writes them into the parameters; --report then has
// the level bot play every level that many times with the tables just written (--bot names
// the bot's program where the build does not know it).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/build_info.h"
#include "engine/core/file_io.h"
#include "tools/levelgen/hp_fit.h"
#include "tools/levelgen/level_gen.h"

namespace {

// The player the levels are fitted for: the plain one.
constexpr const char* kFitPolicy = "greedy";

// Plays the tables just written with the level bot (the game's own board rules), at the
// attack a player has on reaching each level, and lets it print its table.
int Report(const std::string& bot, const std::string& dir, int plays) {
    const std::string runs = std::to_string(plays);
    const char* args[] = {bot.c_str(), "--tables",         dir.c_str(), "--runs",      runs.c_str(),
                          "--policy",  "greedy,lookahead", "--attack",  "progressive", "--no-props",
                          nullptr};
    std::fflush(stdout);
    pid_t pid = -1;
    if (posix_spawn(&pid, bot.c_str(), nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) {
        std::fprintf(stderr, "levelgen: cannot start the level bot %s\n", bot.c_str());
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (engine::BuildInfo::PrintIfAsked(argc, argv, "levelgen")) return 0;
    std::string paramsPath = "tools/levelgen/levels.json";
    std::string outDir = "content/Cfgs";
    std::string fitPath;
    int reportPlays = 0;
#ifdef MT_BOT_BINARY
    std::string bot = MT_BOT_BINARY;
#else
    std::string bot;
#endif
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--params")
            paramsPath = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--fit")
            fitPath = argv[i + 1];
        else if (flag == "--bot")
            bot = argv[i + 1];
        else if (flag == "--report")
            reportPlays = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "levelgen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    const std::optional<std::string> text = engine::ReadFileBytes(paramsPath);
    if (!text) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", paramsPath.c_str());
        return 1;
    }
    auto params = tools::LevelGen::ParseParams(*text);
    if (!params) return 1;
    if (!fitPath.empty()) {
        tools::MeasuredReport measured;
        std::stringstream paths(fitPath);
        for (std::string path; std::getline(paths, path, ',');) {
            tools::MeasuredReport one;
            const std::optional<std::string> report = engine::ReadFileBytes(path);
            if (!report || !engine::json::FromJson(*report, one)) {
                std::fprintf(stderr, "levelgen: cannot read the bot's report %s\n", path.c_str());
                return 1;
            }
            measured.Levels.insert(measured.Levels.end(), one.Levels.begin(), one.Levels.end());
        }
        const int fitted = tools::HpFit::Apply(*params, measured, kFitPolicy);
        if (fitted == 0 || !engine::WriteFileAtomic(paramsPath, tools::HpFit::ParamsText(*params))) {
            std::fprintf(stderr, "levelgen: no level fitted, or %s cannot be written\n", paramsPath.c_str());
            return 1;
        }
        std::printf("levelgen: fitted the hit points of %d levels\n", fitted);
    }
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    if (!engine::WriteFileAtomic(outDir + "/LevelCfg.json",
                                 tools::LevelGen::WriteTable("LevelCfg", "Id", set.Levels)) ||
        !engine::WriteFileAtomic(outDir + "/ChapterCfg.json",
                                 tools::LevelGen::WriteTable("ChapterCfg", "Id", set.Chapters))) {
        std::fprintf(stderr, "levelgen: cannot write the tables into %s\n", outDir.c_str());
        return 1;
    }
    std::printf("levelgen: %zu levels in %zu chapters\n", set.Levels.size(), set.Chapters.size());
    if (reportPlays > 0) {
        if (bot.empty()) {
            std::fprintf(stderr,
                         "levelgen: this build has no level bot (it needs the drawing libraries); "
                         "name one with --bot PATH\n");
            return 1;
        }
        return Report(bot, outDir, reportPlays);
    }
    return 0;
}
