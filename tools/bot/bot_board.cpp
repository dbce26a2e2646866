#include "tools/bot/bot_board.h"

#include <algorithm>

#include "engine/core/random.h"
#include "game/star/board/star_desk.h"
#include "game/star/star_data.h"
#include "game/star/star_grid_kind.h"

namespace tools {

namespace {

// Copying LvInfo copies the shared pointers in the grid, which would leave both levels changing
// the same cells. Each occupied cell is cloned to prevent that, and empty places stay null.
std::shared_ptr<game::LvInfo> DeepCopy(const game::LvInfo& from) {
    auto to = std::make_shared<game::LvInfo>(from);
    for (auto& row : to->GridInfoArray)
        for (auto& cell : row)
            if (cell) cell = std::make_shared<game::GridInfo>(*cell);
    return to;
}

// What a tried move adds to the battle data's statistics, and the draws it takes from the
// random generator, are put back when it ends: the level being played never sees them.
class TrialGuard {
public:
    // The generator state is saved in every case, the statistics only when the battle data exists.
    TrialGuard()
        : _data(game::StarData::IsValidate() ? game::StarData::GetInstance() : nullptr),
          _random(engine::Random::GetState()) {
        if (_data == nullptr) return;
        _crushes = _data->StatCrushOpedCnt;
        _score = _data->StatGotScore;
        _stars = _data->StatGotStarLvCnt;
        // Only the length is kept, since moves append to this list; cutting it back to that length
        // drops what the trial added.
        _records = _data->StatCrushOpRecordList.size();
        _exp = _data->StatCrushExpInfoList;
        _bombs = _data->StatBombGenRecord;
    }
    ~TrialGuard() {
        engine::Random::SetState(_random);
        if (_data == nullptr) return;
        _data->StatCrushOpedCnt = _crushes;
        _data->StatGotScore = _score;
        _data->StatGotStarLvCnt = _stars;
        _data->StatCrushOpRecordList.resize(_records);
        _data->StatCrushExpInfoList = std::move(_exp);
        _data->StatBombGenRecord = std::move(_bombs);
    }
    TrialGuard(const TrialGuard&) = delete;
    TrialGuard& operator=(const TrialGuard&) = delete;

    // The damage of the crush the move recorded (none when it crushed nothing).
    long long Damage() const {
        // No new record means that nothing was crushed, and an older record must not be counted
        // again.
        if (_data == nullptr || _data->StatCrushOpRecordList.size() <= _records) return 0;
        const game::OneCrushOpRecord& r = _data->StatCrushOpRecordList.back();
        long long damage = 0;
        for (size_t i = 0; i < r.CrushColorIdArray.size() && i < r.CrushColorCntArray.size(); ++i)
            damage += static_cast<long long>(r.TotalCrushCnt) *
                      _data->GetGridAttValue(r.CrushColorIdArray[i]) * r.CrushColorCntArray[i];
        return damage;
    }
    // The counter runs over the whole level, so the value at the start of the move is subtracted.
    int Stars() const { return _data ? _data->StatGotStarLvCnt - _stars : 0; }

private:
    game::StarData* _data;
    engine::RandomGenerator::State _random;
    int _crushes = 0;
    int _score = 0;
    int _stars = 0;
    size_t _records = 0;
    std::vector<game::StatCrushExpInfo> _exp;
    game::BombGenRecord _bombs;
};

}  // namespace

BotBoard::BotBoard(const game::LvInfo& lv)
    : _lv(DeepCopy(lv)), _desk(std::make_unique<game::StarDesk>()), _monsterHp(lv.MonsterInfo.CurHp) {
    _desk->Init(nullptr);
    _desk->BindLv(_lv);
}

BotBoard::BotBoard(const BotBoard& other)
    : _lv(DeepCopy(*other._lv)),
      _desk(std::make_unique<game::StarDesk>()),
      _monsterHp(other._monsterHp),
      _ownDraws(other._ownDraws) {
    _desk->Init(nullptr);
    _desk->BindLv(_lv);
}

// Defined here because the header only declares StarDesk, and unique_ptr needs the full type to
// delete it.
BotBoard::~BotBoard() = default;

void BotBoard::UseOwnDraws(std::mt19937& rng) {
    const engine::RandomGenerator::State game = engine::Random::GetState();
    engine::Random::InitState(static_cast<std::uint32_t>(rng()));
    _ownDraws = engine::Random::GetState();
    engine::Random::SetState(game);
}

// Called inside a TrialGuard, which gives the game its own draws back afterwards.
template <typename Step>
void BotBoard::WithOwnDraws(Step&& step) {
    if (_ownDraws) engine::Random::SetState(*_ownDraws);
    step();
    if (_ownDraws) _ownDraws = engine::Random::GetState();
}

std::vector<BotBoard::Move> BotBoard::Moves() {
    std::vector<Move> moves;
    const int rows = _lv->RowCount(), cols = _lv->ColCount();
    std::vector<char> seen(static_cast<size_t>(rows * cols), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const game::GridInfo* cell = _lv->GetGrid(r, c);
            if (cell == nullptr || seen[static_cast<size_t>(r * cols + c)]) continue;
            const int id = cell->CurBindCfgInfo.CfgId;
            if (game::StarGridKind::IsUntappable(id)) continue;
            // The board's own selection, so a group is exactly what a tap there would take.
            _desk->SetCurTapPoint(game::Point(r, c, cell->CurColor(), id));
            _desk->SelectForTapPoint();
            const bool bomb = game::StarGridKind::IsBomb(id);
            int stars = 0;
            for (const game::Point& p : _desk->WillCrushPoints()) {
                if (!bomb) seen[static_cast<size_t>(p.RowIdx * cols + p.ColIdx)] = 1;
                const game::GridInfo* hit = _lv->GetGrid(p.RowIdx, p.ColIdx);
                if (hit != nullptr && hit->CurHp <= 1) stars += hit->CurBindCfgInfo.CrushStarLvNum;
            }
            const int size = static_cast<int>(_desk->WillCrushPoints().size() +
                                              (bomb ? _desk->WillBombPoints().size() : 0));
            if (bomb || size >= game::StarDesk::S_MinCrushCnt) moves.push_back({r, c, size, bomb, stars});
        }
    }
    _desk->SetCurTapPoint(std::nullopt);
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move& a, const Move& b) { return a.Size > b.Size; });
    return moves;
}

BotBoard::Outcome BotBoard::Tap(int row, int col) {
    Outcome out;
    const game::GridInfo* cell = _lv->GetGrid(row, col);
    if (cell == nullptr) return out;
    TrialGuard guard;
    _desk->SetCurTapPoint(game::Point(row, col, cell->CurColor(), cell->CurBindCfgInfo.CfgId));
    WithOwnDraws([&] { out.Locked = _desk->PlayTurnLogic(); });
    out.Damage = guard.Damage();
    out.Stars = guard.Stars();
    _monsterHp -= out.Damage;
    return out;
}

BotBoard::Outcome BotBoard::Hammer(int row, int col) {
    if (_lv->GetGrid(row, col) == nullptr) return {};
    if (_lv->CheckGridIsBomb(row, col)) return Tap(row, col);
    TrialGuard guard;
    _lv->GridInfoArray[static_cast<size_t>(row)][static_cast<size_t>(col)].reset();
    WithOwnDraws([&] { Settle(); });
    Outcome out;
    out.Locked = _lv->CheckIsLock();
    return out;
}

void BotBoard::Discolor(int row, int col, int newCfgId) {
    if (_lv->GetGrid(row, col) != nullptr) _lv->DoDiscolor(row, col, newCfgId);
}

void BotBoard::Switch() {
    TrialGuard guard;
    WithOwnDraws([&] {
        _lv->SwitchGrid();
        Settle();
    });
}

// The steps run in a fixed order: the rows and columns close up first, and the bench then fills
// the places that are left.
void BotBoard::Settle() {
    _desk->DoAdjustRow();
    _desk->DoAdjustCol();
    _lv->DoFetchBench();
}

int BotBoard::StarsInReach() {
    int stars = 0;
    for (const Move& m : Moves())
        if (!m.Bomb) stars += m.Stars;
    return stars;
}

// Squaring the size mirrors the damage rule for a single colour and favours big groups: one of 6
// counts 36 times the attack, two of 3 only 18. Bombs are priced at colour 1's attack, and without
// battle data every attack counts as 1.
long long BotBoard::Potential() {
    const game::StarData* data = game::StarData::IsValidate() ? game::StarData::GetInstance() : nullptr;
    long long sum = 0;
    for (const Move& m : Moves()) {
        if (m.Bomb) {
            sum += static_cast<long long>(m.Size) * m.Size * (data ? data->GetGridAttValue(1) : 1);
            continue;
        }
        const game::GridInfo* cell = _lv->GetGrid(m.Row, m.Col);
        sum += static_cast<long long>(m.Size) * m.Size * (data ? data->GetGridAttValue(cell->CurColor()) : 1);
    }
    return sum;
}

}  // namespace tools
