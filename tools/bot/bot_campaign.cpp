#include "tools/bot/bot_campaign.h"

#include <array>
#include <optional>

#include "game/star/star_lv_buffer_type.h"
#include "protocol/prop_id.h"

namespace tools {

namespace {

// What BotJob::Economy carries back from the worker, in this order.
enum EconomyFigure : size_t {
    kDays,
    kWaitCoins,
    kWaitMaterials,
    kCoins,
    kHammers,
    kRevives,
    kPropsBought,
    kPropCoins,
    kEconomyFigures
};

long long PriceOf(const BotProgressionTables& economy, int propId) {
    for (const auto& row : economy.Props)
        if (row.Id == propId) return row.CoinPrice;
    return 0;
}

// Replays play boards apart from the measured runs and the campaign's own tries.
constexpr int kReplayRunBase = 1000;

bool IsBoss(size_t index) {
    return index % BotCampaign::S_LevelsPerChapter == BotCampaign::S_LevelsPerChapter - 1;
}

}  // namespace

std::uint32_t BotCampaign::SeedOf(unsigned base, int levelId, int run) {
    return static_cast<std::uint32_t>(base * 1000003u + static_cast<unsigned>(levelId) * 101u +
                                      static_cast<unsigned>(run));
}

BotCampaignResult BotCampaign::Play(const std::vector<protocol::LevelCfgEntry>& table, size_t upTo,
                                    const BotProgressionTables& economy, const BotCampaignSettings& campaign,
                                    const BotWorkerSettings& settings,
                                    const BotWorkerPool::Progress& progress) {
    BotProgression player(economy);
    BotRewards rewards(economy.Rewards, S_PlaysPerDay);
    const long long propPrice = PriceOf(economy, campaign.BossProp);
    size_t next = 0;
    int tries = 0;
    bool revive = false;       // the next play is a revive
    bool revivedHere = false;  // one revive a level, on its first loss
    int revives = 0, bought = 0;
    long long propCoins = 0;
    int takenIn = 0;    // props the play in progress was given
    int replayOf = -1;  // the level index the play in progress replays
    const auto figures = [&] {
        std::vector<long long> f(kEconomyFigures, 0);
        f[kDays] = rewards.Days();
        f[kWaitCoins] = player.Waits().Coins;
        f[kWaitMaterials] = player.Waits().Materials;
        f[kCoins] = player.Owned(protocol::PropId::Coins);
        f[kHammers] = player.Owned(protocol::PropId::Hammer);
        f[kRevives] = revives;
        f[kPropsBought] = bought;
        f[kPropCoins] = propCoins;
        return f;
    };
    int replays = 0, replaysToday = 0, replayDay = -1;
    // A play's tasks, achievements, star boxes, awards and colour experience; true when won.
    const auto credit = [&](const protocol::LevelCfgEntry& level, const BotJobResult& last) {
        std::array<long long, 5> exp{};
        for (size_t i = 0; i < exp.size() && i < last.ColourExp.size(); ++i) exp[i] = last.ColourExp[i];
        const bool won = last.Ok && last.Won;
        player.Grant(rewards.AfterPlay(
            {level.Id, won, last.Stars, last.Cells, last.Bombs, last.PropsUsed, last.Score}));
        player.AfterPlay(level, won, exp);
        return won;
    };
    // A play of a level at the attack the player holds now.
    const auto playOf = [&](int index, int levelId, int run) {
        BotJob job;
        job.Index = index;
        job.LevelId = levelId;
        job.Policy = campaign.Policy;
        job.Seed = SeedOf(campaign.Seed, levelId, run);
        const auto attack = player.Attack();
        job.Attack.assign(attack.begin(), attack.end());
        return job;
    };
    auto nextJob = [&](const BotJobResult* last) -> std::optional<BotJob> {
        if (last != nullptr && replayOf >= 0) {
            credit(table[static_cast<size_t>(replayOf)], *last);
            replayOf = -1;
        } else if (last != nullptr) {
            if (takenIn > 0 && last->PropsUsed > 0) player.Spend(campaign.BossProp, last->PropsUsed);
            const bool won = credit(table[next], *last);
            // A player plays a level again until it is won, as the campaign asks; the first
            // loss is revived with the hit-point bonus when the coins allow.
            revive = false;
            if (won || ++tries >= S_PlaysUntilWon) {
                ++next;
                tries = 0;
                revivedHere = false;
            } else if (!revivedHere && player.Spend(protocol::PropId::Coins, S_RevivePrice)) {
                revive = revivedHere = true;
                ++revives;
            }
        }
        if (next > upTo) return std::nullopt;
        player.Grant(rewards.BeforePlay());
        if (rewards.Days() != replayDay) {
            replayDay = rewards.Days();
            replaysToday = 0;
        }
        // Between levels, not amid a level's tries.
        if (replaysToday < campaign.ReplaysPerDay && tries == 0) {
            for (size_t i = 0; i < next; ++i) {
                if (rewards.BestStars(table[i].Id) >= BotRewards::S_MaxStars ||
                    rewards.BestStars(table[i].Id) == 0)
                    continue;
                replayOf = static_cast<int>(i);
                ++replaysToday;
                BotJob job = playOf(-1 - replayOf, table[i].Id, kReplayRunBase + replays++);
                job.Economy = figures();
                return job;
            }
        }
        BotJob job = playOf(static_cast<int>(next), table[next].Id, tries);
        // A boss is played with one prop, bought when the bag has none and the coins leave a
        // revive's price.
        takenIn = 0;
        if (campaign.BossProp != 0 && IsBoss(next)) {
            if (player.Owned(campaign.BossProp) == 0 &&
                player.Owned(protocol::PropId::Coins) >= propPrice + S_RevivePrice &&
                player.Spend(protocol::PropId::Coins, propPrice)) {
                player.Grant({{}, {std::to_string(campaign.BossProp) + "#1"}});
                ++bought;
                propCoins += propPrice;
            }
            takenIn = player.Owned(campaign.BossProp) > 0 ? 1 : 0;
        }
        job.Hammer = campaign.BossProp == protocol::PropId::Hammer ? takenIn : 0;
        job.Switch = campaign.BossProp == protocol::PropId::Switch ? takenIn : 0;
        job.Discolor = campaign.BossProp == protocol::PropId::Discolor ? takenIn : 0;
        // The attack earned with the skills on, so that switching them off measures the
        // skill alone at the same attack.
        job.Skills = true;
        job.Bonus = revive ? static_cast<int>(game::StarLvBufferType::ReduceMonsterHp) : 0;
        job.Economy = figures();
        return job;
    };
    // The worker keeps its own copy of the player; the attacks and the economy come back with
    // the results.
    BotCampaignResult out;
    int lastIndex = -1;
    for (const BotJobResult& r :
         BotWorkerPool::RunSequence(nextJob, static_cast<int>(upTo + 1), settings, progress)) {
        ++out.Plays;
        if (r.Index < 0) {  // a replay
            ++out.Replays;
            out.ReplayWins += r.Ok && r.Won ? 1 : 0;
        } else if (static_cast<size_t>(r.Index) < table.size()) {
            const bool first = r.Index != lastIndex;
            lastIndex = r.Index;
            out.AttackOf.try_emplace(table[static_cast<size_t>(r.Index)].Id, r.Attack);  // its first play's
            if (IsBoss(static_cast<size_t>(r.Index))) {
                out.PropsUsed += r.PropsUsed;
                if (first) {
                    ++out.Bosses;
                    out.BossWins += r.Ok && r.Won ? 1 : 0;
                }
            }
        }
        if (r.Economy.size() >= kEconomyFigures) {
            out.Days = static_cast<int>(r.Economy[kDays]);
            out.Waits = {static_cast<int>(r.Economy[kWaitCoins]),
                         static_cast<int>(r.Economy[kWaitMaterials])};
            out.Coins = r.Economy[kCoins];
            out.Hammers = r.Economy[kHammers];
            out.Revives = static_cast<int>(r.Economy[kRevives]);
            out.PropsBought = static_cast<int>(r.Economy[kPropsBought]);
            out.PropCoins = r.Economy[kPropCoins];
        }
    }
    return out;
}

}  // namespace tools
