#include "tools/bot/bot_options.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "game/star/star_lv_buffer_type.h"
#include "protocol/prop_id.h"
#include "protocol/tables/item_text.h"
#include "tools/bot/bot_policy.h"

namespace tools {

namespace {

// Writes to out only on success, so a rejected value leaves the default alone. T is deduced from
// both out and min, which is why an unsigned field needs a bound such as 0u.
template <class T>
bool Number(const std::string& text, T& out, T min) {
    T value{};
    if (!protocol::ItemText::ParseNumber(text, value) || value < min) return false;
    out = value;
    return true;
}

// Empty parts are dropped, so "a,,b" gives a and b, and "," gives an empty list.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

int BotOptions::BonusOf(const std::string& name) {
    if (name == "hp") return static_cast<int>(game::StarLvBufferType::ReduceMonsterHp);
    if (name == "grid") return static_cast<int>(game::StarLvBufferType::AddLvGrid);
    if (name == "attack") return static_cast<int>(game::StarLvBufferType::AddLvAtt);
    return 0;
}

int BotOptions::PropOf(const std::string& name) {
    if (name == "hammer") return protocol::PropId::Hammer;
    if (name == "switch") return protocol::PropId::Switch;
    if (name == "discolor") return protocol::PropId::Discolor;
    return 0;
}

std::optional<BotOptions> BotOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    BotOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto flagOnly = [&](bool& field) {
            field = true;
            return true;
        };
        if (flag == "--help" || flag == "-h") {
            flagOnly(o.Help);
            continue;
        }
        if (flag == "--quiet") {
            flagOnly(o.Quiet);
            continue;
        }
        if (flag == "--no-props") {
            o.PropsEach = 0;
            continue;
        }
        if (flag == "--no-skills") {
            o.Skills = false;
            continue;
        }
        if (flag == "--held-out") {
            o.Seed = S_HeldOutSeed;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = flag.rfind("--", 0) == 0 ? flag + " needs a value" : "unknown argument " + flag;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (flag == "--levels") {
            o.Levels = value;
        } else if (flag == "--policy") {
            o.Policies = Split(value);
            ok = !o.Policies.empty();
            for (const std::string& p : o.Policies) ok = ok && BotPolicy::Make(p) != nullptr;
        } else if (flag == "--runs") {
            ok = Number(value, o.Runs, 1);
        } else if (flag == "--seed") {
            ok = Number(value, o.Seed, 0u);
        } else if (flag == "--attack") {
            o.Progressive = value == "progressive";
            ok = o.Progressive || Number(value, o.Attack, 0);
        } else if (flag == "--progress-policy") {
            o.ProgressPolicy = value;
            ok = BotPolicy::Make(value) != nullptr;
        } else if (flag == "--props") {
            ok = Number(value, o.PropsEach, 0);
        } else if (flag == "--prop-kind") {
            o.PropKind = PropOf(value);
            ok = o.PropKind != 0;
        } else if (flag == "--boss-prop") {
            o.BossProp = PropOf(value);
            ok = o.BossProp != 0;
        } else if (flag == "--replays-per-day") {
            ok = Number(value, o.ReplaysPerDay, 0);
        } else if (flag == "--bases") {
            ok = Number(value, o.Bases, 1);
        } else if (flag == "--jobs") {
            ok = Number(value, o.Jobs, 1);
        } else if (flag == "--dt") {
            try {
                size_t used = 0;
                o.FixedDt = std::stof(value, &used);
                ok = used == value.size() && o.FixedDt > 0.0f && o.FixedDt <= 0.25f;
            } catch (...) {
                ok = false;
            }
        } else if (flag == "--tables") {
            o.TablesDir = value;
        } else if (flag == "--json") {
            o.JsonPath = value;
        } else if (flag == "--plot") {
            o.PlotPath = value;
        } else if (flag == "--targets") {
            o.TargetsPath = value;
        } else if (flag == "--bonus") {
            o.Bonus = BonusOf(value);
            ok = o.Bonus != 0;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!ok) {
            error = flag + ": \"" + value + "\" is not usable";
            if (flag == "--policy" || flag == "--progress-policy")
                error += " (random, greedy, spender, lookahead)";
            if (flag == "--prop-kind" || flag == "--boss-prop") error += " (hammer, switch, discolor)";
            if (flag == "--dt") error += " (a number of seconds above 0, at most 0.25)";
            if (flag == "--bonus") error += " (hp, grid, attack)";
            return std::nullopt;
        }
    }
    return o;
}

std::optional<std::vector<int>> BotOptions::SelectLevels(const std::string& levels,
                                                         const std::vector<int>& table, std::string& error) {
    if (levels.empty()) return table;
    const std::set<int> known(table.begin(), table.end());
    std::set<int> wanted;
    for (const std::string& part : Split(levels)) {
        // The search starts at the second character, so a leading minus is left to the number. In
        // "10001-10010" the dash is found at 5; without one, substr takes the whole part.
        const size_t dash = part.find('-', 1);
        int first = 0, last = 0;
        const bool range = dash != std::string::npos;
        if (!protocol::ItemText::ParseNumber(part.substr(0, dash), first) ||
            (range && !protocol::ItemText::ParseNumber(part.substr(dash + 1), last)) ||
            (range && last < first)) {
            error = "\"" + part + "\" is not a level id or a range of them";
            return std::nullopt;
        }
        if (!range) last = first;
        for (int id = first; id <= last; ++id) {
            // Every id inside a range must exist, so a range across a gap in the table fails at
            // the first missing id.
            if (!known.count(id)) {
                error = "no level " + std::to_string(id) + " in the level table";
                return std::nullopt;
            }
            wanted.insert(id);
        }
    }
    std::vector<int> out;
    // Walking the table instead of the request gives table order, and the set has already merged
    // overlaps: "3,1-3" yields each id once if the table does.
    for (int id : table)
        if (wanted.count(id)) out.push_back(id);
    return out;
}

}  // namespace tools
