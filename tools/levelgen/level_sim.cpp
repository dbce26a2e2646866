/*
 * Plays one level with a greedy player and reports how it went. Play expands the level's pool,
 * draws a full board from it and keeps the rest on a bench. Each round then scores the possible
 * taps, carries out the best one, settles and refills the board, and gives the monster its turn.
 * Board holds the cells and the rules that change them, while Play keeps the monster's hit points
 * and the totals. Both draw from one Rng, so the order of the draws is part of the result: the
 * same tables, level, attack and seed replay the same game.
 */
#include "tools/levelgen/level_sim.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "protocol/rules/battle_rule.h"
#include "protocol/tables/item_text.h"

namespace tools {

namespace {

constexpr int kRows = 10;
constexpr int kCols = 10;

class Rng {
public:
    // The multiplication spreads neighbouring seeds far apart before the first draw.
    explicit Rng(std::uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        std::uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [lo, hi), hi == lo gives lo.
    int Range(int lo, int hi) {
        // An empty range returns without drawing, so it does not move the sequence on.
        return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo));
    }
    // The top 53 bits divided by 2 to the 53rd, which a double holds exactly; the result is at
    // least 0 and below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t _s;
};

// Ori and Cur start equal and part when a hit changes the look of a cell outside the random range.
// NextIdx is -1 until the first hit that the cell survives, and Hp is the number of hits left.
struct Cell {
    int Ori = 0;  // form whose Next drives the changes
    int Cur = 0;  // form shown
    int NextIdx = -1;
    int Hp = 0;
};

// An id added here also needs its reach in Blast, or it would go off without hitting anything.
bool IsBomb(int id) { return id == 1001 || id == 1101 || id == 1102 || id == 1201; }

// Keeps references to the tables and the generator, so both must outlive it. Row 0 is the side the
// cells fall towards.
class Board {
public:
    Board(const SimTables& tables, Rng& rng) : _t(tables), _rng(rng) {}

    std::array<std::array<std::optional<Cell>, kCols>, kRows> Grid;
    std::vector<Cell> Bench;

    Cell Make(int id) const {
        Cell c;
        c.Ori = c.Cur = id;
        c.Hp = _t.Grids.at(id).Hp;
        return c;
    }
    int Color(const Cell& c) const { return _t.Grids.at(c.Cur).Color; }

    // True when the cell is destroyed.
    bool Hit(Cell& c) {
        // A destroyed cell stays in the grid until the caller resets it. A cell with Hp 3 and two
        // Next forms shows the first after one hit and the second after two, and goes on the
        // third.
        if (--c.Hp <= 0) return true;
        ++c.NextIdx;
        const auto& next = _t.Grids.at(c.Ori).Next;
        if (next.empty() || c.NextIdx >= static_cast<int>(next.size())) return false;
        const bool randomForm = c.Ori >= 400 && c.Ori <= 499;
        const size_t pick = randomForm ? static_cast<size_t>(_rng.Range(0, static_cast<int>(next.size())))
                                       : static_cast<size_t>(c.NextIdx);
        int id = 0;
        // A form that names no cell is skipped: the cell keeps its looks.
        if (!protocol::ItemText::ParseNumber(next[pick], id, protocol::TextForm::Loose) ||
            !_t.Grids.count(id))
            return false;
        // A random cell turns into the drawn form for good: Ori moves too, and NextIdx restarts so
        // that the new form's own list is read from its head. Hp carries over, so changing form
        // does not heal the cell.
        if (randomForm) {
            c.Ori = c.Cur = id;
            c.NextIdx = -1;
            return false;
        }
        c.Cur = id;
        return false;
    }

    // Flood fill over the four neighbours by shown colour. The place must hold a cell. Colour 0
    // and 1301 give an empty list, and a cell with no match gives a list of one, which Play skips.
    std::vector<std::pair<int, int>> Group(int r, int col) const {
        std::vector<std::pair<int, int>> out;
        const int color = Color(*Grid[r][col]);
        if (color == 0 || Grid[r][col]->Cur == 1301) return out;
        std::array<std::array<bool, kCols>, kRows> seen{};
        std::vector<std::pair<int, int>> stack{{r, col}};
        seen[r][col] = true;
        while (!stack.empty()) {
            auto [y, x] = stack.back();
            stack.pop_back();
            out.push_back({y, x});
            const int dy[] = {1, -1, 0, 0}, dx[] = {0, 0, -1, 1};
            for (int d = 0; d < 4; ++d) {
                const int ny = y + dy[d], nx = x + dx[d];
                if (ny < 0 || ny >= kRows || nx < 0 || nx >= kCols || seen[ny][nx] || !Grid[ny][nx]) continue;
                if (Color(*Grid[ny][nx]) != color) continue;
                // Marked when pushed, not when popped, so a place reachable from two sides is
                // listed once.
                seen[ny][nx] = true;
                stack.push_back({ny, nx});
            }
        }
        return out;
    }

    // The non-bomb places hit and the bombs set off by a chain started at (r, c).
    void Blast(int r, int c, std::vector<std::pair<int, int>>& cells,
               std::vector<std::pair<int, int>>& bombs) const {
        // Only collects places and leaves the grid alone, so Play can score a chain without
        // setting it off. The start must hold a bomb.
        std::array<std::array<bool, kCols>, kRows> hit{};
        std::vector<std::pair<int, int>> todo{{r, c}};
        std::array<std::array<bool, kCols>, kRows> fired{};
        fired[r][c] = true;
        while (!todo.empty()) {
            auto [y, x] = todo.back();
            todo.pop_back();
            bombs.push_back({y, x});
            const int id = Grid[y][x]->Cur;
            std::vector<std::pair<int, int>> range;
            for (int i = 0; i < kRows; ++i)
                for (int j = 0; j < kCols; ++j) {
                    // 1001 reaches the 3 by 3 square around it, 1101 its row, 1102 its column and
                    // 1201 both. In a corner, 1001 covers four places.
                    const bool in = (id == 1001 && std::abs(i - y) <= 1 && std::abs(j - x) <= 1) ||
                                    (id == 1101 && i == y) || (id == 1102 && j == x) ||
                                    (id == 1201 && (i == y || j == x));
                    if (in && Grid[i][j]) range.push_back({i, j});
                }
            for (auto [i, j] : range) {
                if (IsBomb(Grid[i][j]->Cur)) {
                    if (!fired[i][j]) {
                        fired[i][j] = true;
                        todo.push_back({i, j});
                    }
                } else if (!hit[i][j]) {
                    // A cell within reach of several bombs is listed once and so takes a single
                    // hit from the whole chain.
                    hit[i][j] = true;
                    cells.push_back({i, j});
                }
            }
        }
    }

    // The order matters: cells drop first, then empty columns close up to the left, then the bench
    // fills the gaps. Refilling earlier would put new cells into gaps that the old ones should
    // fall into.
    void Settle() {
        for (int x = 0; x < kCols; ++x) {
            int w = 0;
            for (int y = 0; y < kRows; ++y)
                if (Grid[y][x]) {
                    // A cell already in place must be skipped, because the reset would erase it.
                    if (w != y) {
                        Grid[w][x] = Grid[y][x];
                        Grid[y][x].reset();
                    }
                    ++w;
                }
        }
        int w = 0;
        for (int x = 0; x < kCols; ++x) {
            bool empty = true;
            for (int y = 0; y < kRows; ++y) empty = empty && !Grid[y][x];
            if (empty) continue;
            if (w != x)
                for (int y = 0; y < kRows; ++y) {
                    Grid[y][w] = Grid[y][x];
                    Grid[y][x].reset();
                }
            ++w;
        }
        // Goes row by row from row 0, so a new cell never hangs above a gap. When the bench runs
        // out, the remaining gaps stay open.
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x)
                if (!Grid[y][x] && !Bench.empty()) {
                    const int k = _rng.Range(0, static_cast<int>(Bench.size()) - 1);
                    Grid[y][x] = Bench[static_cast<size_t>(k)];
                    Bench.erase(Bench.begin() + k);
                }
    }

private:
    const SimTables& _t;
    Rng& _rng;
};

}  // namespace

SimResult LevelSim::Play(const SimTables& tables, const protocol::LevelCfgEntry& level, int attack,
                         std::uint64_t seed) {
    SimResult result;
    Rng rng(seed);
    Board board(tables, rng);
    std::vector<int> pool;
    for (const auto& element : level.GenGridCfg) {
        int id = 0;
        int count = 0;
        // Entries that do not parse or name an unknown cell are dropped, and a negative count adds
        // nothing.
        if (!protocol::ItemText::ParseIdCount(element, id, count, protocol::TextForm::Loose) ||
            !tables.Grids.count(id))
            continue;
        pool.insert(pool.end(), static_cast<size_t>(std::max(count, 0)), id);
    }
    // Too few cells for a full board: the result goes back without a single tap.
    if (pool.size() < static_cast<size_t>(kRows * kCols)) return result;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            const int k = rng.Range(0, static_cast<int>(pool.size()) - 1);
            board.Grid[y][x] = board.Make(pool[static_cast<size_t>(k)]);
            pool.erase(pool.begin() + k);
        }
    for (int id : pool) board.Bench.push_back(board.Make(id));

    long long monsterHp = level.MonsterHp;
    // Every colour attacks alike; colour 0, a bomb's own cell, deals nothing.
    const auto attackOf = [attack](int colour) { return colour == 0 ? 0 : attack; };
    const auto skillIt = tables.Skills.find(level.MonsterSkillId);
    int coolDown = 0;

    // Bounds the game at 1000 taps. The monster's death does not end it; play goes on for the
    // stars until no move is left.
    for (int guard = 0; guard < 1000; ++guard) {
        // Best move now: the group or bomb chain with the most damage.
        long long bestDamage = -1;
        std::vector<std::pair<int, int>> bestCells, bestBombs;
        std::pair<int, int> bestTap{-1, -1};
        std::array<std::array<bool, kCols>, kRows> seen{};
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                if (!board.Grid[y][x] || seen[y][x]) continue;
                std::vector<std::pair<int, int>> cells, bombs;
                if (IsBomb(board.Grid[y][x]->Cur)) {
                    board.Blast(y, x, cells, bombs);
                } else {
                    cells = board.Group(y, x);
                    // Scoring one member covers the whole group, so its other cells are not tried
                    // again.
                    for (auto [i, j] : cells) seen[i][j] = true;
                    if (cells.size() < 2) continue;
                }
                std::map<int, int> colours;
                for (auto [i, j] : cells) ++colours[board.Color(*board.Grid[i][j])];
                long long damage =
                    protocol::BattleRule::CrushDamage(colours, static_cast<int>(cells.size()), attackOf);
                // A bomb is worth keeping for later unless it hits a lot now.
                if (!bombs.empty()) damage = damage * 3 / 4;
                // Ties keep the move found first. Starting from -1 lets a move with no damage
                // still count as a move.
                if (damage > bestDamage) {
                    bestDamage = damage;
                    bestCells = cells;
                    bestBombs = bombs;
                    bestTap = {y, x};
                }
            }
        if (bestDamage < 0) break;  // locked
        ++result.Taps;

        std::map<int, int> colours;
        for (auto [i, j] : bestCells) ++colours[board.Color(*board.Grid[i][j])];
        const int n = static_cast<int>(bestCells.size());
        // Worked out again because bestDamage may carry the bomb discount: a chain worth 100
        // competes as 75 but still deals 100. It must come before the hits, which change the
        // colours.
        const long long damage = protocol::BattleRule::CrushDamage(colours, n, attackOf);
        for (auto [i, j] : bestBombs) board.Grid[i][j].reset();
        for (auto [i, j] : bestCells) {
            // Read before the hit, since Hit can change Cur and with it the star count.
            const int stars = tables.Grids.at(board.Grid[i][j]->Cur).AddStarCnt;
            if (board.Hit(*board.Grid[i][j])) {
                result.Stars += stars;
                board.Grid[i][j].reset();
            }
        }
        if (bestBombs.empty()) {
            for (const auto& rule : tables.Bombs) {
                // n counts all cells of the group, including those that survive the hit. The first
                // rule whose range holds n ends the search, even when the tapped cell survived and
                // leaves no room for a bomb. This has to run before Settle, while bestTap still
                // points at the tapped place.
                if (rule.TriggerRang.size() == 2 && rule.TriggerRang[0] <= n && n <= rule.TriggerRang[1]) {
                    auto [ty, tx] = bestTap;
                    if (!board.Grid[ty][tx] && tables.Grids.count(rule.GenId))
                        board.Grid[ty][tx] = board.Make(rule.GenId);
                    break;
                }
            }
        }
        result.Damage += damage;
        const bool wasAlive = monsterHp > 0;
        if (wasAlive) monsterHp -= damage;
        board.Settle();

        // The monster's turn.
        if (!wasAlive || monsterHp <= 0 || skillIt == tables.Skills.end() || damage <= 0) continue;
        const auto& skill = skillIt->second;
        // HpTriggerNum is in ten-thousandths of the full hit points. At 5000, a monster with 600
        // of 1000 left does nothing yet, and one with 500 acts.
        if (static_cast<float>(monsterHp) / static_cast<float>(level.MonsterHp) >
            skill.HpTriggerNum / 10000.0f)
            continue;
        // Counts only turns that got past the checks above. With UserOpCd 2 the skill fires, sits
        // out two such turns and fires again.
        if (coolDown > 0) {
            --coolDown;
            continue;
        }
        coolDown = skill.UserOpCd;
        int total = 0;
        for (int w : skill.TargetGridWeight) total += w;
        // Weighted choice: with weights 30 and 70, r = 25 picks index 0 and r = 45 picks index 1.
        // The same index then selects the count and the resulting cell.
        const double r = rng.Unit() * total;
        double sum = 0;
        size_t chosen = skill.TargetGridWeight.size();
        for (size_t i = 0; i < skill.TargetGridWeight.size(); ++i) {
            sum += skill.TargetGridWeight[i];
            if (sum >= r) {
                chosen = i;
                break;
            }
        }
        if (chosen >= skill.TargetGridCnt.size() || chosen >= skill.TargetGridChangeResult.size()) continue;
        // Goes by the shown form, so a cell that started as another kind but now looks like a
        // 100-199 one can be chosen too.
        std::vector<std::pair<int, int>> targets;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x)
                if (board.Grid[y][x] && board.Grid[y][x]->Cur >= 100 && board.Grid[y][x]->Cur <= 199)
                    targets.push_back({y, x});
        const int hits = std::min(skill.TargetGridCnt[chosen], static_cast<int>(targets.size()));
        for (int h = 0; h < hits; ++h) {
            const int k = rng.Range(0, static_cast<int>(targets.size()));
            auto [y, x] = targets[static_cast<size_t>(k)];
            // Removing the place keeps one turn from changing the same cell twice.
            targets.erase(targets.begin() + k);
            // The target is replaced by a fresh cell with full Hp; nothing of the old one is kept.
            board.Grid[y][x] = board.Make(skill.TargetGridChangeResult[chosen]);
        }
    }
    result.Won = monsterHp <= 0;
    return result;
}

}  // namespace tools
