#include "tools/levelgen/hp_fit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/levelgen/level_gen.h"

namespace tools {

namespace {

int RoundTo(int round, double value) {
    const int r = std::max(round, 1);
    return static_cast<int>(std::lround(value / r)) * r;
}

}  // namespace

double HpFit::TargetWinRate(const LevelGenParams& params, int levelIndex) {
    const TargetParams& t = params.Targets;
    const int perChapter = std::max(params.LevelsPerChapter, 1);
    const int chapter = levelIndex / perChapter;
    const int place = levelIndex % perChapter;
    if (chapter == 0)
        return static_cast<size_t>(place) < t.FirstChapter.size() ? t.FirstChapter[static_cast<size_t>(place)]
                                                                  : 0.0;
    if (place == perChapter - 1) {
        const int later = static_cast<int>(params.Chapters.size()) - 1;
        const double f = later > 1 ? static_cast<double>(chapter - 1) / (later - 1) : 0.0;
        return t.BossFirst + (t.BossLast - t.BossFirst) * f;
    }
    return static_cast<size_t>(place) < t.Shape.size() ? t.Shape[static_cast<size_t>(place)] : 0.0;
}

double HpFit::DamageReachedBy(const std::vector<long long>& risingDamages, double p) {
    if (risingDamages.empty()) return 0.0;
    // The plays from the (1 - p) quantile up reach it.
    const double at = std::clamp(1.0 - p, 0.0, 1.0) * static_cast<double>(risingDamages.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(low + 1, risingDamages.size() - 1);
    const double f = at - static_cast<double>(low);
    return static_cast<double>(risingDamages[low]) * (1.0 - f) + static_cast<double>(risingDamages[high]) * f;
}

int HpFit::Apply(LevelGenParams& params, const MeasuredReport& report, const std::string& policy) {
    // Reports of several seed bases fit as one: every play of the level counts.
    std::map<int, std::vector<long long>> damagesOf;
    for (const MeasuredLevel& level : report.Levels)
        if (level.Policy == policy)
            damagesOf[level.LevelId].insert(damagesOf[level.LevelId].end(), level.Damages.begin(),
                                            level.Damages.end());
    const int perChapter = std::max(params.LevelsPerChapter, 1);
    const double gain = std::max(params.Pool.CellsGain, 0.1);
    int fitted = 0;
    for (size_t c = 0; c < params.Chapters.size(); ++c) {
        std::vector<int>& hp = params.Chapters[c].Hp;
        std::vector<int>& cells = params.Chapters[c].Cells;
        for (int i = 0; i < perChapter; ++i) {
            const size_t at = static_cast<size_t>(i);
            const int index = static_cast<int>(c) * perChapter + i;
            const auto it = damagesOf.find(params.FirstLevelId + index);
            if (it == damagesOf.end() || it->second.empty()) continue;
            std::vector<long long>& damages = it->second;
            std::sort(damages.begin(), damages.end());
            if (hp.size() <= at) hp.resize(at + 1, 0);
            if (cells.size() <= at) cells.resize(at + 1, 0);
            const double reached = DamageReachedBy(damages, TargetWinRate(params, index));
            // The hit points never fall: not below the level before, nor below the same place
            // of the chapter before.
            int floor = i > 0 ? hp[at - 1] : 0;
            if (c > 0 && at < params.Chapters[c - 1].Hp.size())
                floor = std::max(floor, params.Chapters[c - 1].Hp[at]);
            // A level whose target asks for less than the floor gets the plain cells that bring
            // its damage up to it instead; one that no longer needs them gives them back.
            const int base = LevelGen::PoolSize(params, index + 1);
            const double playedWith = base + std::max(cells[at], 0);
            const double wanted = reached > 0 ? playedWith * std::pow(floor / reached, 1.0 / gain) : base;
            const int extra = std::clamp(static_cast<int>(std::lround(wanted)) - base, 0, base);
            const double expected =
                playedWith > 0 ? reached * std::pow((base + extra) / playedWith, gain) : reached;
            cells[at] = extra;
            hp[at] = std::max(floor, RoundTo(params.Hp.Round, expected));
            ++fitted;
        }
    }
    return fitted;
}

std::string HpFit::ParamsText(const LevelGenParams& params) {
    const engine::json::Json all = engine::json::ToJsonValue(params);
    std::string text = "{\n";
    bool first = true;
    for (auto it = all.begin(); it != all.end(); ++it) {
        text += first ? "  \"" : ",\n  \"";
        first = false;
        text += it.key() + "\": ";
        if (it.key() == "Chapters" && it.value().is_array()) {
            text += "[\n";
            for (size_t i = 0; i < it.value().size(); ++i)
                text += "    " + it.value()[i].dump() + (i + 1 < it.value().size() ? ",\n" : "\n");
            text += "  ]";
        } else {
            text += it.value().dump();
        }
    }
    text += "\n}\n";
    return text;
}

}  // namespace tools
