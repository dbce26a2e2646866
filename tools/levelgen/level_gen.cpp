#include "tools/levelgen/level_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tools {

namespace {

// Our own generator, so that every platform and library version makes the same levels.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int Range(int lo, int hi) {
        // Needs lo <= hi. Both ends can come up, so Range(0, 3) gives 0, 1, 2 or 3.
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t _state;
};

// Linear from Start at level From to End at the last level; 0 before From.
int RampCount(const RampParams& ramp, int level, int lastLevel) {
    // A From of 0 or less switches the ramp off for the whole set.
    if (ramp.From <= 0 || level < ramp.From) return 0;
    // Avoids dividing by zero when the ramp starts on the last level.
    if (lastLevel <= ramp.From) return ramp.End;
    const double t = static_cast<double>(level - ramp.From) / (lastLevel - ramp.From);
    // With From 11, Start 2, End 10 and 51 levels, level 31 is halfway: 2 + 8 * 0.5 gives 6.
    return static_cast<int>(std::lround(ramp.Start + (ramp.End - ramp.Start) * t));
}

// Spreads total over the colours round-robin, starting at colour `first` (0-based).
std::vector<int> Spread(int total, int colours, int first) {
    std::vector<int> counts(static_cast<size_t>(colours), 0);
    // The modulo lets callers pass a first beyond the last colour. A total of 7 over 5 colours
    // from first 3 gives 1, 1, 1, 2, 2.
    for (int i = 0; i < total; ++i) ++counts[static_cast<size_t>((first + i) % colours)];
    return counts;
}

// Appends "id#count" texts, the form LevelSim::Play parses back. Index 0 is colour 1, so base 100
// with a first count of 12 gives "101#12". A colour with no cells gets no entry.
void AddElements(std::vector<std::string>& pool, int baseId, const std::vector<int>& counts) {
    for (size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > 0)
            pool.push_back(std::to_string(baseId + static_cast<int>(c) + 1) + "#" +
                           std::to_string(counts[c]));
}

double SkillFactor(const HpParams& hp, int skillId) {
    const auto it = hp.SkillFactor.find(std::to_string(skillId));
    return it != hp.SkillFactor.end() ? it->second : 1.0;
}

// Rounds to the nearest multiple of Round, where anything below 1 counts as 1. With Round 50, 1234
// / 50 is 24.68, which becomes 25 and then 1250.
int RoundHp(const HpParams& hp, double value) {
    const int round = std::max(hp.Round, 1);
    return static_cast<int>(std::lround(value / round)) * round;
}

// An ordinary level's monster: the curve, its chapter's and its skill's factors, and the rise
// through the chapter.
int OrdinaryHp(const HpParams& hp, int level, int chapterIdx, int indexInChapter, int levelsPerChapter,
               int skillId) {
    // The growth term uses level - 1, so with a positive Curve level 1 gets exactly Base. Base
    // 1000, PerLevel 0.1 and Curve 1 give 2000 at level 11.
    double value = hp.Base * (1.0 + hp.PerLevel * std::pow(level - 1, hp.Curve));
    value *= SkillFactor(hp, skillId);
    if (static_cast<size_t>(chapterIdx) < hp.ChapterFactor.size())
        value *= hp.ChapterFactor[static_cast<size_t>(chapterIdx)];
    // Ordinary levels have indexes 0 to levelsPerChapter - 2, so the last of them reaches 1: index
    // 8 of ten levels is 8 / 8. With two levels per chapter the single ordinary level stays at
    // WaveLow.
    const double t =
        levelsPerChapter > 2 ? static_cast<double>(indexInChapter) / (levelsPerChapter - 2) : 0.0;
    value *= hp.WaveLow + (hp.WaveHigh - hp.WaveLow) * std::min(t, 1.0);
    return RoundHp(hp, value);
}

}  // namespace

std::optional<LevelGenParams> LevelGen::ParseParams(std::string_view text) {
    LevelGenParams params;
    if (!engine::json::FromJson(text, params)) {
        std::fprintf(stderr, "levelgen: the parameters are not a JSON object\n");
        return std::nullopt;
    }
    // Each chapter needs one ordinary level besides its boss, since the boss is measured against
    // it.
    if (params.Chapters.empty() || params.LevelsPerChapter < 2) {
        std::fprintf(stderr, "levelgen: no chapters, or fewer than two levels per chapter\n");
        return std::nullopt;
    }
    for (const auto& chapter : params.Chapters) {
        // Generate takes an index modulo the monster count and subtracts one from the skill count,
        // so neither list may be empty.
        if (chapter.Monsters.empty() || chapter.Skills.empty()) {
            std::fprintf(stderr, "levelgen: chapter \"%s\" has no monsters or no skills\n",
                         chapter.Title.c_str());
            return std::nullopt;
        }
    }
    return params;
}

int LevelGen::PoolSize(const LevelGenParams& params, int level) {
    const int lastLevel = static_cast<int>(params.Chapters.size()) * params.LevelsPerChapter;
    const double t = lastLevel > 1 ? static_cast<double>(level - 1) / (lastLevel - 1) : 0.0;
    return static_cast<int>(
        std::lround(params.Pool.SizeStart + (params.Pool.SizeEnd - params.Pool.SizeStart) * t));
}

LevelSet LevelGen::Generate(const LevelGenParams& params) {
    LevelSet set;
    const int perChapter = params.LevelsPerChapter;
    const int lastLevel = static_cast<int>(params.Chapters.size()) * perChapter;
    const PoolParams& pool = params.Pool;

    for (size_t ci = 0; ci < params.Chapters.size(); ++ci) {
        const ChapterParams& chapter = params.Chapters[ci];
        const int c = static_cast<int>(ci) + 1;
        protocol::ChapterCfgEntry chapterRow;
        chapterRow.Id = c;
        chapterRow.ChapterName = params.ChapterNameBase + c;
        int strongest = 0;  // the chapter's ordinary monster with the most hit points so far
        int lastSkill = 0;

        for (int i = 0; i < perChapter; ++i) {
            const int level = static_cast<int>(ci) * perChapter + i + 1;
            const bool boss = i == perChapter - 1;
            SplitMix rng(static_cast<std::uint64_t>(params.Seed) * 1000003ull +
                         static_cast<std::uint64_t>(level));

            protocol::LevelCfgEntry row;
            row.Id = params.FirstLevelId + level - 1;
            row.Name = chapter.Title + " " + std::to_string(c) + "-" + std::to_string(i + 1);
            row.CostHeart = params.CostHeart;
            row.MonsterId =
                boss ? chapter.Boss : chapter.Monsters[static_cast<size_t>(i) % chapter.Monsters.size()];
            // Skills come in blocks, not in turn, so the difficulty does not swing from one level
            // to the next.
            const size_t skillIdx = static_cast<size_t>(i) * chapter.Skills.size() /
                                    static_cast<size_t>(std::max(perChapter - 1, 1));
            row.MonsterSkillId =
                boss ? chapter.BossSkill : chapter.Skills[std::min(skillIdx, chapter.Skills.size() - 1)];
            const bool fitted = static_cast<size_t>(i) < chapter.Hp.size();
            if (boss) {
                // A boss skill milder than its chapter's last one gets hit points to match.
                const double skill =
                    SkillFactor(params.Hp, row.MonsterSkillId) / SkillFactor(params.Hp, lastSkill);
                const int curve =
                    fitted ? chapter.Hp[static_cast<size_t>(i)]
                           : RoundHp(params.Hp, strongest * params.Hp.BossFactor * std::max(skill, 1.0));
                row.MonsterHp = std::max(curve, strongest + std::max(params.Hp.Round, 1));
            } else {
                row.MonsterHp = fitted ? chapter.Hp[static_cast<size_t>(i)]
                                       : OrdinaryHp(params.Hp, level, static_cast<int>(ci), i, perChapter,
                                                    row.MonsterSkillId);
                strongest = std::max(strongest, row.MonsterHp);
                lastSkill = row.MonsterSkillId;
            }
            const int firstAwardBase =
                boss && params.BossFirstAwardBase > 0 ? params.BossFirstAwardBase : params.FirstAwardBase;
            row.FirstAward = {std::to_string(firstAwardBase + c)};
            row.RepeatAward = {std::to_string(params.RepeatAwardBase + c)};

            // Pool: the special cells first take their share, plain cells fill the rest.
            const int extra =
                static_cast<size_t>(i) < chapter.Cells.size() ? chapter.Cells[static_cast<size_t>(i)] : 0;
            const int size = PoolSize(params, level) + std::max(extra, 0);
            const int colours = level <= pool.FourColourLevels ? 4 : 5;
            const int tough2 = RampCount(pool.Tough2, level, lastLevel);
            const int tough3 = RampCount(pool.Tough3, level, lastLevel);
            const int random2 = RampCount(pool.Random2, level, lastLevel);
            const int random3 = RampCount(pool.Random3, level, lastLevel);
            const int stone = RampCount(pool.Untappable, level, lastLevel);
            const int stars = pool.StarCells;
            const int plain = std::max(size - tough2 - tough3 - random2 - random3 - stone - stars, colours);

            // Uneven colour shares make some big groups; the jitter keeps levels apart.
            std::vector<int> weights(static_cast<size_t>(colours));
            for (auto& w : weights) w = 100 + rng.Range(-pool.ColourJitter, pool.ColourJitter);
            const int first = rng.Range(0, colours - 1);
            const bool oneStarColour =
                pool.StarColourWeight > 0 && pool.StarColourFrom > 0 && level >= pool.StarColourFrom;
            if (oneStarColour) weights[static_cast<size_t>(first)] = pool.StarColourWeight;
            int weightSum = 0;
            for (int w : weights) weightSum += w;
            std::vector<int> plainCounts(static_cast<size_t>(colours));
            int assigned = 0;
            for (int k = 0; k < colours; ++k) {
                plainCounts[static_cast<size_t>(k)] =
                    std::max(1, plain * weights[static_cast<size_t>(k)] / weightSum);
                assigned += plainCounts[static_cast<size_t>(k)];
            }
            for (int k = 0; assigned < plain; k = (k + 1) % colours, ++assigned)
                ++plainCounts[static_cast<size_t>(k)];

            std::vector<std::string>& elements = row.GenGridCfg;
            AddElements(elements, 100, plainCounts);
            // The tougher cells keep off a star colour, which stays rare.
            const auto spread = [&](int total, int start) {
                if (!oneStarColour) return Spread(total, colours, start);
                const std::vector<int> others = Spread(total, colours - 1, start);
                std::vector<int> counts(static_cast<size_t>(colours), 0);
                for (int k = 0; k + 1 < colours; ++k)
                    counts[static_cast<size_t>((first + 1 + k) % colours)] = others[static_cast<size_t>(k)];
                return counts;
            };
            AddElements(elements, 200, spread(tough2, first));
            AddElements(elements, 300, spread(tough3, first + 1));
            AddElements(elements, 400, spread(random2, first + 2));
            AddElements(elements, 410, spread(random3, first + 3));
            std::vector<int> starCounts = Spread(stars, colours, first + 4);
            if (oneStarColour) {
                starCounts.assign(static_cast<size_t>(colours), 0);
                starCounts[static_cast<size_t>(first)] = stars;
            }
            AddElements(elements, 500, starCounts);
            if (stone > 0) elements.push_back("1301#" + std::to_string(stone));

            chapterRow.LevelIdList.push_back(row.Id);
            set.Levels.push_back(std::move(row));
        }
        set.Chapters.push_back(std::move(chapterRow));
    }
    return set;
}

}  // namespace tools
