#include "tools/levelgen/hp_fit.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    std::map<int, const MeasuredLevel*> byId;
    for (const MeasuredLevel& level : report.Levels)
        if (level.Policy == policy && !level.Damages.empty()) byId[level.LevelId] = &level;
    const int perChapter = std::max(params.LevelsPerChapter, 1);
    int fitted = 0;
    for (size_t c = 0; c < params.Chapters.size(); ++c) {
        std::vector<int>& hp = params.Chapters[c].Hp;
        for (int i = 0; i < perChapter; ++i) {
            const int index = static_cast<int>(c) * perChapter + i;
            const auto it = byId.find(params.FirstLevelId + index);
            if (it == byId.end()) continue;
            if (hp.size() <= static_cast<size_t>(i)) hp.resize(static_cast<size_t>(i) + 1, 0);
            const double p = TargetWinRate(params, index);
            hp[static_cast<size_t>(i)] = RoundTo(params.Hp.Round, DamageReachedBy(it->second->Damages, p));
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
