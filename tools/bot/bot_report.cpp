#include "tools/bot/bot_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/file_io.h"

namespace tools {

void BotReport::Add(BotLevelFigures& row, const BotJobResult& run) {
    ++row.Runs;
    row.Taps += run.Taps;
    row.PropsUsed += run.PropsUsed;
    const int stars = std::clamp(run.Stars, 0, 3);
    row.Stars += stars;
    row.Score += run.Score;
    const double damage = static_cast<double>(run.Damage);
    row.Damage += damage;
    row.DamageSd += damage * damage;  // squares until Finish
    row.Damages.push_back(run.Damage);
    if (!run.Won) return;
    ++row.Wins;
    ++row.WinsByStars[static_cast<size_t>(stars)];
    row.FirstKillTap += run.FirstKillTap;
    if (row.MonsterHp > 0) row.Overkill += damage / row.MonsterHp - 1.0;
}

void BotReport::Finish(BotLevelFigures& row) {
    std::sort(row.Damages.begin(), row.Damages.end());
    if (row.Wins > 0) {
        row.FirstKillTap /= row.Wins;
        row.Overkill /= row.Wins;
    }
    if (row.Runs == 0) return;
    row.WinRate = static_cast<double>(row.Wins) / row.Runs;
    row.Taps /= row.Runs;
    row.PropsUsed /= row.Runs;
    row.Stars /= row.Runs;
    row.Score /= row.Runs;
    row.Damage /= row.Runs;
    row.DamageSd = std::sqrt(std::max(0.0, row.DamageSd / row.Runs - row.Damage * row.Damage));
}

std::vector<BotChapterFigures> BotReport::Chapters(const std::vector<BotLevelFigures>& rows,
                                                   int levelsPerChapter) {
    struct Sums {
        BotChapterFigures Figures;
        int Levels = 0;
        int Wins = 0, ThreeStars = 0;
    };
    std::map<std::pair<std::string, int>, Sums> sums;
    for (const BotLevelFigures& r : rows) {
        if (r.Runs == 0) continue;
        const int chapter = (r.LevelNumber - 1) / std::max(levelsPerChapter, 1) + 1;
        Sums& s = sums[{r.Policy, chapter}];
        s.Figures.Chapter = chapter;
        s.Figures.Policy = r.Policy;
        s.Figures.WinRate += r.WinRate;
        // Playing until the first win takes 1/p plays, of which all but one are lost.
        s.Figures.ExpectedLosses += r.WinRate > 0 ? (1.0 - r.WinRate) / r.WinRate : S_LossesOfALostLevel;
        ++s.Levels;
        s.Wins += r.Wins;
        s.ThreeStars += r.WinsByStars[3];
    }
    std::vector<BotChapterFigures> out;
    for (auto& [key, s] : sums) {
        s.Figures.WinRate /= s.Levels;
        s.Figures.ThreeStarShare = s.Wins > 0 ? static_cast<double>(s.ThreeStars) / s.Wins : 0.0;
        out.push_back(s.Figures);
    }
    std::stable_sort(out.begin(), out.end(), [](const BotChapterFigures& a, const BotChapterFigures& b) {
        return a.Chapter < b.Chapter;
    });
    return out;
}

std::string BotReport::Table(const std::vector<BotLevelFigures>& rows) {
    std::string out =
        "level  no.  policy     runs   win%   taps  props  stars  3star%  kill@  over%    score   damage  "
        "monster  "
        "attack\n";
    char line[320];
    for (const BotLevelFigures& r : rows) {
        std::string attack;
        for (size_t i = 0; i < r.Attack.size(); ++i) attack += (i ? "/" : "") + std::to_string(r.Attack[i]);
        std::snprintf(line, sizeof line,
                      "%5d %4d  %-9s %5d %6.1f %6.1f %6.2f %6.2f %7.1f %6.1f %6.1f %8.0f %8.0f %8d  %s%s\n",
                      r.LevelId, r.LevelNumber, r.Policy.c_str(), r.Runs, r.WinRate * 100.0, r.Taps,
                      r.PropsUsed, r.Stars, r.ThreeStarShare() * 100.0, r.FirstKillTap, r.Overkill * 100.0,
                      r.Score, r.Damage, r.MonsterHp, attack.c_str(),
                      r.Failed > 0 ? ("  (" + std::to_string(r.Failed) + " not played)").c_str() : "");
        out += line;
    }
    return out;
}

std::string BotReport::ChapterTable(const std::vector<BotChapterFigures>& chapters) {
    std::string out = "chapter  policy      win%  expected losses  3star% of wins\n";
    char line[160];
    for (const BotChapterFigures& c : chapters) {
        std::snprintf(line, sizeof line, "%7d  %-9s %6.1f  %15.2f  %14.1f\n", c.Chapter, c.Policy.c_str(),
                      c.WinRate * 100.0, c.ExpectedLosses, c.ThreeStarShare * 100.0);
        out += line;
    }
    return out;
}

bool BotReport::WriteJson(const std::string& path, const BotReportFile& report) {
    return engine::WriteFileAtomic(path, engine::json::ToJson(report) + '\n');
}

}  // namespace tools
