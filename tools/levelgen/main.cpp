// levelgen: writes LevelCfg.json and ChapterCfg.json from the design parameters.
//   levelgen [--params tools/levelgen/levels.json] [--out content/Cfgs]

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/levelgen/level_gen.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string paramsPath = "tools/levelgen/levels.json";
    std::string outDir = "content/Cfgs";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--params") paramsPath = argv[i + 1];
        else if (flag == "--out") outDir = argv[i + 1];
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
        !WriteText(outDir + "/ChapterCfg.json", tools::LevelGen::WriteTable("ChapterCfg", "Id", set.Chapters))) {
        std::fprintf(stderr, "levelgen: cannot write the tables into %s\n", outDir.c_str());
        return 1;
    }
    std::printf("levelgen: %zu levels in %zu chapters\n", set.Levels.size(), set.Chapters.size());
    return 0;
}
