/*
 * Formats the per-level figures as a fixed-width text table and saves the full report as JSON.
 */
#include "tools/bot/bot_report.h"

#include <cstdio>
#include <fstream>

namespace tools {

std::string BotReport::Table(const std::vector<BotLevelFigures>& rows) {
    std::string out =
        "level  no.  policy     runs   win%   taps  props  stars    score   damage  monster  attack\n";
    char line[256];
    for (const BotLevelFigures& r : rows) {
        std::string attack;
        // Joins the attacks with slashes, as in 10/12/10.
        for (size_t i = 0; i < r.Attack.size(); ++i) attack += (i ? "/" : "") + std::to_string(r.Attack[i]);
        // WinRate is a fraction, so 0.25 prints as 25.0. The last column stays empty unless some
        // runs failed.
        std::snprintf(line, sizeof line, "%5d %4d  %-9s %5d %6.1f %6.1f %6.2f %6.2f %8.0f %8.0f %8d  %s%s\n",
                      r.LevelId, r.LevelNumber, r.Policy.c_str(), r.Runs, r.WinRate * 100.0, r.Taps,
                      r.PropsUsed, r.Stars, r.Score, r.Damage, r.MonsterHp, attack.c_str(),
                      r.Failed > 0 ? ("  (" + std::to_string(r.Failed) + " not played)").c_str() : "");
        out += line;
    }
    return out;
}

bool BotReport::WriteJson(const std::string& path, const BotReportFile& report) {
    const std::string temp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so only a fully written file takes
        // the final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << engine::json::ToJson(report) << '\n') || !out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace tools
