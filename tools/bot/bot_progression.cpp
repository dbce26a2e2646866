#include "tools/bot/bot_progression.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/prop_id.h"
#include "protocol/tables/item_text.h"
#include "protocol/tables/table_file.h"

namespace tools {

namespace {

template <class Row>
bool ReadTable(const std::string& dir, const std::string& fallback, const std::string& name,
               std::vector<Row>& rows, std::string& error) {
    std::string path = dir + "/" + name;
    // The choice is made per file, so a directory holding one changed table takes the others from
    // the fallback.
    if (!std::filesystem::exists(path)) path = fallback + "/" + name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    protocol::TableFile<Row> file;
    // An empty table counts as a failure too, and rows is left untouched on each failure.
    if (!in || !engine::json::FromJson(text.str(), file) || file._entryList.empty()) {
        error = "cannot read the table " + path;
        return false;
    }
    rows = std::move(file._entryList);
    return true;
}

// Unreadable text gives 0. Levels here start at 1, so such a row is never the current one.
int LevelOf(const std::string& text) {
    int level = 0;
    return protocol::ItemText::ParseNumber(text, level, protocol::TextForm::Loose) ? level : 0;
}

}  // namespace

bool BotProgressionTables::Load(const std::string& dir, const std::string& fallback, std::string& error) {
    return ReadTable(dir, fallback, "AttCfg.json", Att, error) &&
           ReadTable(dir, fallback, "MagicCfg.json", Magic, error) &&
           ReadTable(dir, fallback, "AwardCfg.json", Awards, error) &&
           ReadTable(dir, fallback, "PropCfg.json", Props, error) &&
           ReadTable(dir, fallback, "SignInCfg.json", Rewards.SignIn, error) &&
           ReadTable(dir, fallback, "TaskCfg.json", Rewards.Tasks, error) &&
           ReadTable(dir, fallback, "AchievementCfg.json", Rewards.Achievements, error) &&
           ReadTable(dir, fallback, "TreasureCfg.json", Rewards.Boxes, error);
}

// Only a reference to the tables is kept, so they must outlive this object.
BotProgression::BotProgression(const BotProgressionTables& tables) : _t(tables) {
    for (const auto& prop : _t.Props) _bag[prop.Id] += prop.InitNum;
}

// The pointer leads into the table itself and holds only while its rows stay in place. The first
// matching row wins.
const protocol::AttCfgEntry* BotProgression::AttRow(int colour, int level) const {
    for (const auto& row : _t.Att)
        if (row.ColorId == colour && LevelOf(row.Level) == level) return &row;
    return nullptr;
}

std::array<int, 5> BotProgression::Attack() const {
    std::array<int, 5> attack{};
    for (int c = 1; c <= 5; ++c) {
        const protocol::AttCfgEntry* row = AttRow(c, ColourLevel(c));
        attack[static_cast<size_t>(c - 1)] = row ? row->AttValue : 0;
    }
    return attack;
}

long long BotProgression::Owned(int propId) const {
    const auto it = _bag.find(propId);
    return it == _bag.end() ? 0 : it->second;
}

// A times of -1 takes the items out of the bag, which is how upgrades are paid. Items that cannot
// be parsed are skipped.
void BotProgression::AddItems(const std::vector<std::string>& items, long long times) {
    for (const std::string& item : items) {
        int id = 0, count = 0;
        if (protocol::ItemText::ParseIdCount(item, id, count, protocol::TextForm::Loose))
            _bag[id] += times * count;
    }
}

void BotProgression::AddAward(int awardId) {
    for (const auto& award : _t.Awards)
        if (award.Id == awardId) AddItems(award.PropList, 1);
}

void BotProgression::Grant(const BotClaims& claims) {
    for (int id : claims.Awards) AddAward(id);
    AddItems(claims.Items, 1);
}

bool BotProgression::Spend(int propId, long long count) {
    if (Owned(propId) < count) return false;
    _bag[propId] -= count;
    return true;
}

// The row of the current level holds the price of the next: going from 3 to 4 costs what row 3
// asks. Each item is checked before anything is taken, so a refused upgrade leaves the bag as it
// was.
bool BotProgression::TryUpgrade(int colour) {
    const protocol::AttCfgEntry* row = AttRow(colour, ColourLevel(colour));
    // The top level has no next row and nothing to pay.
    if (row == nullptr || row->UpNeed.empty() || AttRow(colour, ColourLevel(colour) + 1) == nullptr)
        return false;
    for (const std::string& item : row->UpNeed) {
        int id = 0, count = 0;
        if (!protocol::ItemText::ParseIdCount(item, id, count, protocol::TextForm::Loose) ||
            Owned(id) < count)
            return false;
    }
    AddItems(row->UpNeed, -1);
    ++_level[static_cast<size_t>(colour - 1)];
    return true;
}

void BotProgression::AfterPlay(const protocol::LevelCfgEntry& level, bool won,
                               const std::array<long long, 5>& colourExp) {
    if (won) {
        const bool first = _won.insert(level.Id).second;
        for (const std::string& awardId : first ? level.FirstAward : level.RepeatAward) {
            int id = 0;
            if (protocol::ItemText::ParseNumber(awardId, id, protocol::TextForm::Loose)) AddAward(id);
        }
    }
    // Experience: MagicCfg row (colour, L) reaches L + 1 at ExpAcc and grants its UpOut.
    for (int c = 1; c <= 5; ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        _exp[i] += colourExp[i];
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& row : _t.Magic) {
                if (row.ColorId != c || LevelOf(row.Level) != _magicLevel[i] || _exp[i] < row.ExpAcc)
                    continue;
                ++_magicLevel[i];
                AddItems(row.UpOut, 1);
                grew = true;
                break;
            }
        }
    }
    for (bool bought = true; bought;) {
        bought = false;
        int cheapest = 0;
        for (int c = 1; c <= 5; ++c) {
            const protocol::AttCfgEntry* row = AttRow(c, ColourLevel(c));
            if (row == nullptr || row->UpNeed.empty()) continue;
            if (cheapest == 0 || ColourLevel(c) < ColourLevel(cheapest)) cheapest = c;
        }
        // The lowest colour first; when it cannot be paid, any other that can.
        if (cheapest != 0 && TryUpgrade(cheapest)) {
            bought = true;
            continue;
        }
        for (int c = 1; c <= 5 && !bought; ++c) bought = TryUpgrade(c);
        if (!bought && cheapest != 0) NoteWhatIsShort(cheapest);
    }
}

void BotProgression::NoteWhatIsShort(int colour) {
    const protocol::AttCfgEntry* row = AttRow(colour, ColourLevel(colour));
    if (row == nullptr || AttRow(colour, ColourLevel(colour) + 1) == nullptr) return;
    bool coins = false, material = false;
    for (const std::string& item : row->UpNeed) {
        int id = 0, count = 0;
        if (!protocol::ItemText::ParseIdCount(item, id, count, protocol::TextForm::Loose) ||
            Owned(id) >= count)
            continue;
        (id == protocol::PropId::Coins ? coins : material) = true;
    }
    if (coins) ++_waits.Coins;
    if (material) ++_waits.Materials;
}

}  // namespace tools
