// levelgen: writes LevelCfg.json and ChapterCfg.json from the design parameters.
//   levelgen [--params tools/levelgen/levels.json] [--out content/Cfgs] [--report <plays>]
// --report also plays every level that many times with the tables in the output folder and
// prints how often a greedy player wins at a few attack values, to tune the curve by.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "protocol/tables/table_file.h"
#include "tools/levelgen/level_gen.h"
#include "tools/levelgen/level_sim.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Row>
std::vector<Row> ReadRows(const std::string& path) {
    protocol::TableFile<Row> file;
    engine::json::FromJson(ReadText(path), file);
    return file._entryList;
}

void Report(const tools::LevelSet& set, const std::string& dir, int plays) {
    tools::SimTables tables;
    for (auto& row : ReadRows<protocol::GridCfgEntry>(dir + "/GridCfg.json")) tables.Grids[row.Id] = row;
    for (auto& row : ReadRows<protocol::MonsterSkillCfgEntry>(dir + "/MonsterSkillCfg.json"))
        tables.Skills[row.Id] = row;
    tables.Bombs = ReadRows<protocol::GenBombCfgEntry>(dir + "/GenBombCfg.json");
    const int attacks[] = {10, 14, 20};
    std::printf("level     hp  median@10  win%%@10  win%%@14  win%%@20  stars@10  taps@10\n");
    for (const auto& level : set.Levels) {
        std::printf("%5d %6d", level.Id, level.MonsterHp);
        std::vector<long long> damage;
        int wins[3] = {0, 0, 0};
        long long stars = 0, taps = 0;
        for (int a = 0; a < 3; ++a)
            for (int p = 0; p < plays; ++p) {
                const auto r = tools::LevelSim::Play(
                    tables, level, attacks[a],
                    static_cast<std::uint64_t>(level.Id) * 7919u + static_cast<std::uint64_t>(p));
                wins[a] += r.Won ? 1 : 0;
                if (a == 0) {
                    damage.push_back(r.Damage);
                    stars += r.Stars;
                    taps += r.Taps;
                }
            }
        std::sort(damage.begin(), damage.end());
        std::printf(" %10lld %8d %8d %8d %9.2f %8.1f\n", damage[damage.size() / 2], wins[0] * 100 / plays,
                    wins[1] * 100 / plays, wins[2] * 100 / plays, static_cast<double>(stars) / plays,
                    static_cast<double>(taps) / plays);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string paramsPath = "tools/levelgen/levels.json";
    std::string outDir = "content/Cfgs";
    int reportPlays = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--params")
            paramsPath = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--report")
            reportPlays = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "levelgen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    std::ifstream in(paramsPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", paramsPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto params = tools::LevelGen::ParseParams(text.str());
    if (!params) return 1;
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    if (!WriteText(outDir + "/LevelCfg.json", tools::LevelGen::WriteTable("LevelCfg", "Id", set.Levels)) ||
        !WriteText(outDir + "/ChapterCfg.json",
                   tools::LevelGen::WriteTable("ChapterCfg", "Id", set.Chapters))) {
        std::fprintf(stderr, "levelgen: cannot write the tables into %s\n", outDir.c_str());
        return 1;
    }
    std::printf("levelgen: %zu levels in %zu chapters\n", set.Levels.size(), set.Chapters.size());
    if (reportPlays > 0) {
        // The player reads the cell and skill tables as they are; one that names a missing
        // cell or holds a number that is not one stops the report with a message, not a crash.
        try {
            Report(set, outDir, reportPlays);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "levelgen: the tables in %s cannot be played (%s); run cfgcheck\n",
                         outDir.c_str(), error.what());
            return 1;
        }
    }
    return 0;
}
