// monstertiles-bot: plays levels headless through the client's own level code and reports per
// level and policy the win rate, moves, stars and score over seeded runs (see --help).

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "engine/core/build_info.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "game/star/star_lv_buffer_type.h"
#include "protocol/prop_id.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/table_file.h"
#include "tools/bot/bot_campaign.h"
#include "tools/bot/bot_options.h"
#include "tools/bot/bot_report.h"
#include "tools/bot/bot_worker_pool.h"
#include "tools/bot/win_rate_plot.h"
#include "tools/levelgen/hp_fit.h"
#include "tools/levelgen/level_gen.h"

namespace {

constexpr int kBadUsage = 2;
// The chapters of the level table, for the figures summed per chapter.
constexpr int kLevelsPerChapter = tools::BotCampaign::S_LevelsPerChapter;

bool ReadLevels(const std::string& path, std::vector<protocol::LevelCfgEntry>& levels) {
    const std::optional<std::string> text = engine::ReadFileBytes(path);
    protocol::TableFile<protocol::LevelCfgEntry> file;
    if (!text || !engine::json::FromJson(*text, file) || file._entryList.empty()) return false;
    levels = std::move(file._entryList);
    return true;
}

tools::BotWorkerPool::Progress ProgressLine(bool quiet, const char* what) {
    if (quiet) return nullptr;
    return [what, shown = -1](int done, int total) mutable {
        if (done > total) return;  // the progression's replays, beyond its levels
        const int pct = total > 0 ? done * 100 / total : 100;
        if (pct == shown && done != total) return;
        shown = pct;
        std::fprintf(stderr, "\rmonstertiles-bot: %s %d/%d (%d%%)%s", what, done, total, pct,
                     done == total ? "\n" : "");
        std::fflush(stderr);
    };
}

// The player the levels' targets are set for, and how the plot names their bands.
constexpr const char* kTargetPolicy = "greedy";
constexpr const char* kBandName = "greedy target";

// Each measured level's target win rate p, widened by two standard errors of a rate measured
// over the runs played: where a measurement on boards the fit never saw may fall.
bool TargetBands(const std::string& paramsPath, const tools::BotReportFile& report,
                 std::vector<tools::WinRateBand>& bands) {
    const std::optional<std::string> text = engine::ReadFileBytes(paramsPath);
    if (!text) return false;
    const auto params = tools::LevelGen::ParseParams(*text);
    if (!params) return false;
    for (const auto& row : report.Levels) {
        if (row.Policy != kTargetPolicy || row.Runs == 0) continue;
        const double p = tools::HpFit::TargetWinRate(*params, row.LevelNumber - 1);
        const double spread = 2.0 * std::sqrt(p * (1.0 - p) / row.Runs);
        bands.push_back({row.LevelNumber, std::max(0.0, p - spread), std::min(1.0, p + spread)});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (engine::BuildInfo::PrintIfAsked(argc, argv, "monstertiles-bot")) return 0;
    std::string error;
    const auto options = tools::BotOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "monstertiles-bot: %s\n%s", error.c_str(), tools::BotOptions::S_Usage);
        return kBadUsage;
    }
    if (options->Help) {
        std::fputs(tools::BotOptions::S_Usage, stdout);
        return 0;
    }
    // Tables of --tables replace the packaged ones; the others stay as packaged.
    const std::string packaged = engine::Paths::ContentDir() + "/Cfgs";
    const std::string tablesDir = options->TablesDir.empty() ? packaged : options->TablesDir;
    std::string levelPath = tablesDir + "/LevelCfg.json";
    if (!std::filesystem::exists(levelPath)) levelPath = packaged + "/LevelCfg.json";
    std::vector<protocol::LevelCfgEntry> table;
    if (!ReadLevels(levelPath, table)) {
        std::fprintf(stderr, "monstertiles-bot: cannot read the level table %s\n", levelPath.c_str());
        return 1;
    }
    std::vector<int> tableIds;
    std::map<int, size_t> indexOf;
    for (size_t i = 0; i < table.size(); ++i) {
        tableIds.push_back(table[i].Id);
        indexOf[table[i].Id] = i;
    }
    const auto levels = tools::BotOptions::SelectLevels(options->Levels, tableIds, error);
    if (!levels) {
        std::fprintf(stderr, "monstertiles-bot: %s\n", error.c_str());
        return kBadUsage;
    }

    tools::BotWorkerSettings settings;
    const unsigned cores = std::thread::hardware_concurrency();
    settings.Workers = options->Jobs > 0 ? options->Jobs : static_cast<int>(cores > 0 ? cores : 1);
    settings.FixedDt = options->FixedDt;
    settings.TablesDir = options->TablesDir;
    const std::filesystem::path cacheRoot =
        std::filesystem::temp_directory_path() / ("monstertiles-bot-" + std::to_string(getpid()));
    settings.CacheRoot = cacheRoot.string();
    const int props = options->PropsEach;

    // The attack on reaching each level: the levels up to the last one asked for, once each, in
    // a campaign of each seed base's own.
    const int bases = options->Bases;
    std::vector<std::map<int, std::vector<int>>> attackOf(static_cast<size_t>(bases));
    if (options->Progressive) {
        tools::BotProgressionTables economy;
        if (!economy.Load(tablesDir, packaged, error)) {
            std::fprintf(stderr, "monstertiles-bot: %s\n", error.c_str());
            return 1;
        }
        for (int b = 0; b < bases; ++b) {
            tools::BotCampaignSettings campaign;
            campaign.Seed = options->Seed + static_cast<unsigned>(b);
            campaign.Policy = options->ProgressPolicy;
            campaign.BossProp = options->BossProp;
            campaign.ReplaysPerDay = options->ReplaysPerDay;
            const tools::BotCampaignResult lived =
                tools::BotCampaign::Play(table, indexOf[levels->back()], economy, campaign, settings,
                                         ProgressLine(options->Quiet, "progression"));
            attackOf[static_cast<size_t>(b)] = lived.AttackOf;
            if (options->Quiet) continue;
            std::fprintf(
                stderr,
                "monstertiles-bot: seed base %u: the progression played %d plays in %d days, %d of "
                "them revives, %d replays (%d won); its next upgrade waited for coins after %d plays, "
                "for materials after %d; before its last play it held %lld coins and %lld hammers\n",
                campaign.Seed, lived.Plays, lived.Days, lived.Revives, lived.Replays, lived.ReplayWins,
                lived.Waits.Coins, lived.Waits.Materials, lived.Coins, lived.Hammers);
            if (campaign.BossProp != 0)
                std::fprintf(stderr,
                             "monstertiles-bot: seed base %u: it bought %d props for %lld coins, used %d on "
                             "bosses and won %d of %d bosses at their first play\n",
                             campaign.Seed, lived.PropsBought, lived.PropCoins, lived.PropsUsed,
                             lived.BossWins, lived.Bosses);
        }
    }

    // --prop-kind keeps the other two kinds out of the bag.
    const auto propsOf = [&](int propId) {
        return options->PropKind == 0 || options->PropKind == propId ? props : 0;
    };
    std::vector<tools::BotJob> jobs;
    for (const std::string& policy : options->Policies)
        for (int id : *levels)
            for (int b = 0; b < bases; ++b)
                for (int run = 0; run < options->Runs; ++run) {
                    tools::BotJob job;
                    job.LevelId = id;
                    job.Policy = policy;
                    job.Seed = tools::BotCampaign::SeedOf(options->Seed + static_cast<unsigned>(b), id, run);
                    job.Attack = options->Progressive ? attackOf[static_cast<size_t>(b)][id]
                                                      : std::vector<int>(5, options->Attack);
                    job.Hammer = propsOf(protocol::PropId::Hammer);
                    job.Switch = propsOf(protocol::PropId::Switch);
                    job.Discolor = propsOf(protocol::PropId::Discolor);
                    job.Skills = options->Skills;
                    job.Bonus = options->Bonus;
                    jobs.push_back(job);
                }
    const std::vector<tools::BotJobResult> results =
        tools::BotWorkerPool::Run(jobs, settings, ProgressLine(options->Quiet, "plays"));
    std::error_code ec;
    std::filesystem::remove_all(cacheRoot, ec);

    tools::BotReportFile report;
    report.RunsPerLevel = options->Runs * bases;
    report.AttackMode = options->Progressive ? "progressive" : std::to_string(options->Attack);
    report.Props = props > 0;
    report.Skills = options->Skills;
    report.Bonus = options->Bonus;
    report.Seed = options->Seed;
    report.Bases = bases;
    std::map<std::pair<std::string, int>, size_t> rowOf;
    int failed = 0;
    std::string firstError;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const tools::BotJob& job = jobs[i];
        const tools::BotJobResult& r = results[i];
        auto [it, added] = rowOf.try_emplace({job.Policy, job.LevelId}, report.Levels.size());
        if (added) {
            tools::BotLevelFigures row;
            row.LevelId = job.LevelId;
            row.LevelNumber = static_cast<int>(indexOf[job.LevelId]) + 1;
            row.Policy = job.Policy;
            row.MonsterHp = table[indexOf[job.LevelId]].MonsterHp;
            row.Attack = job.Attack;
            report.Levels.push_back(row);
        }
        tools::BotLevelFigures& row = report.Levels[it->second];
        if (!r.Ok) {
            ++row.Failed;
            ++failed;
            if (firstError.empty()) firstError = r.Error;
            continue;
        }
        tools::BotReport::Add(row, r);
    }
    for (tools::BotLevelFigures& row : report.Levels) tools::BotReport::Finish(row);
    report.Chapters = tools::BotReport::Chapters(report.Levels, kLevelsPerChapter);
    std::fputs(tools::BotReport::Table(report.Levels).c_str(), stdout);
    std::fputs(tools::BotReport::ChapterTable(report.Chapters).c_str(), stdout);
    int status = 0;
    if (!options->JsonPath.empty() && !tools::BotReport::WriteJson(options->JsonPath, report)) {
        std::fprintf(stderr, "monstertiles-bot: cannot write %s\n", options->JsonPath.c_str());
        status = 1;
    }
    if (!options->PlotPath.empty()) {
        std::vector<tools::WinRateSeries> series;
        for (const std::string& policy : options->Policies) {
            tools::WinRateSeries s;
            s.Name = policy;
            for (const auto& row : report.Levels)
                if (row.Policy == policy && row.Runs > 0) s.Points.emplace_back(row.LevelNumber, row.WinRate);
            series.push_back(std::move(s));
        }
        const std::string title =
            "win rate, " + std::to_string(options->Runs * bases) + " runs a level, attack " +
            report.AttackMode + (props > 0 ? ", props" : ", no props") +
            (options->Skills ? "" : ", no skills") +
            (options->Bonus != 0 ? ", revive bonus " + std::to_string(options->Bonus) : "") +
            (options->Seed >= tools::BotOptions::S_HeldOutSeed ? ", held-out boards" : "") +
            (bases > 1 ? ", " + std::to_string(bases) + " seed bases" : "");
        std::vector<tools::WinRateBand> bands;
        if (!options->TargetsPath.empty() && !TargetBands(options->TargetsPath, report, bands)) {
            std::fprintf(stderr, "monstertiles-bot: cannot read the targets of %s\n",
                         options->TargetsPath.c_str());
            status = 1;
        }
        if (!tools::WinRatePlot::Write(options->PlotPath, title, series, bands, kBandName, error)) {
            std::fprintf(stderr, "monstertiles-bot: %s\n", error.c_str());
            status = 1;
        }
    }
    if (failed > 0) {
        std::fprintf(stderr, "monstertiles-bot: %d plays could not be made, the first: %s\n", failed,
                     firstError.c_str());
        status = 1;
    }
    return status;
}
