/*
 * Builds levels from the config tables that Init looks up. MakeLvInfo expands a level row into a
 * pool of cell ids, draws the grid from it at random, turns what is left into the bench and then
 * adds the monster. The order matters, because grid and bench use up the same _gridCfgIdPool.
 * MakeNewGridInfo makes single cells during play with an id counter of its own. Both ways go
 * through InitGridFromCfg, which keeps each parsed form in _formCache.
 */
#include "game/star/star_lv_maker.h"

#include <cmath>
#include <string>

#include "engine/core/random.h"
#include "framework/base/g_log.h"
#include "game/cfg/cfg_mgr.h"
#include "game/star/star_const.h"
#include "protocol/tables/item_text.h"

namespace game {

void StarLvMaker::Init() {
    CfgMgr* cfgMgr = CfgMgr::GetInstance();
    if (cfgMgr == nullptr) return;
    _cachedLvCfg = cfgMgr->GetCfg<LevelCfg>();
    _cachedGridCfg = cfgMgr->GetCfg<GridCfg>();
    _cachedMosnterCfg = cfgMgr->GetCfg<MonsterCfg>();
    _cachedMosnterSkillCfg = cfgMgr->GetCfg<MonsterSkillCfg>();
    // The cached forms were parsed from the tables held before, so they must not outlive a new
    // lookup.
    _formCache.clear();
}

void StarLvMaker::UnInit() {
    // With this pointer null, MakeLvInfo logs an error and gives no level until Init runs again.
    _cachedLvCfg = nullptr;
    _cachedGridCfg = nullptr;
    _gridCfgIdPool.clear();
    // clear alone keeps the memory. This asks for its release, and MakeLvInfo reserves again once
    // the capacity is 0.
    _gridCfgIdPool.shrink_to_fit();
    _formCache.clear();
}

std::shared_ptr<LvInfo> StarLvMaker::MakeLvInfo(int lvCfgId, StarLvBufferType buffer) {
    float mult = 1.0f;
    // A config value of 0.25 makes this 1.25, so a count of 10 becomes floor(12.5) = 12 cells.
    if (buffer == StarLvBufferType::AddLvGrid) mult = 1.0f + StarConst::GetGridAddCfgValue();
    // Both counters restart with each level and are raised before use, so the first ids given out
    // are S_FirstDynGId + 1 and 1.
    _dynGenGridGId = S_FirstDynGId;
    _gidIndex = 0;

    const LevelCfgEntry* lvRow = _cachedLvCfg != nullptr ? _cachedLvCfg->GetEntryByKey(lvCfgId) : nullptr;
    if (lvRow == nullptr) {
        fw::GLog::LogE("无关卡配置 :{0:D}", lvCfgId);
        return nullptr;
    }
    if (lvRow->GenGridCfg.empty()) {
        fw::GLog::LogE("关卡格子配置错误");
        return nullptr;
    }

    // Reserved on first use and after UnInit; later levels reuse the memory.
    if (_gridCfgIdPool.capacity() == 0) _gridCfgIdPool.reserve(500);
    _gridCfgIdPool.clear();
    for (const std::string& element : lvRow->GenGridCfg) {
        int id = 0;
        int count = 0;
        // A malformed element is logged and skipped, and the rest of the row still counts.
        if (!protocol::ItemText::ParseIdCount(element, id, count, protocol::TextForm::Loose)) {
            fw::GLog::LogE("关卡格子配置错误");
            continue;
        }
        // Single precision, as the bonus value itself is.
        const float product = std::floor(mult * static_cast<float>(count));
        // A count that would take the pool past what any level can use is a typing error in
        // the table; taking it would only exhaust the memory.
        const float room = static_cast<float>(S_MaxPoolCnt - static_cast<int>(_gridCfgIdPool.size()));
        // The range is tested before the cast, since converting a float too large for int is
        // undefined. An entry that does not fit is dropped whole, not cut down to the room left.
        const int n = product > 0.0f && product <= room ? static_cast<int>(product) : 0;
        // Unknown ids are refused here, so InitGridFromCfg finds a row for each id drawn from the
        // pool.
        if (n <= 0 || _cachedGridCfg == nullptr || _cachedGridCfg->GetEntryByKey(id) == nullptr) {
            fw::GLog::LogE("关卡格子配置错误格子Id");
            continue;
        }
        // An id stands in the pool once per cell: a count of 3 adds it three times, which also
        // makes it more likely to be drawn.
        _gridCfgIdPool.insert(_gridCfgIdPool.end(), static_cast<size_t>(n), id);
    }
    if (_gridCfgIdPool.empty()) {
        fw::GLog::LogE("关卡格子配置错误Pool");
        return nullptr;
    }
    // A pool that cannot fill the whole grid is as broken as an empty one.
    if (static_cast<int>(_gridCfgIdPool.size()) < S_RowCnt * S_ColCnt) {
        fw::GLog::LogE("关卡格子配置错误Pool");
        return nullptr;
    }

    auto newLvInfo = std::make_shared<LvInfo>();
    FillLvInfoGridA(*newLvInfo, lvCfgId);
    FillBenchGrids(*newLvInfo);
    FillLvInfoOther(*newLvInfo, lvCfgId);
    return newLvInfo;
}

void StarLvMaker::FillLvInfoGridA(LvInfo& newLvInfo, int /*lvCfgId*/) {
    newLvInfo.CreateGrid(S_RowCnt, S_ColCnt);
    for (int r = 0; r < S_RowCnt; ++r) {
        for (int c = 0; c < S_ColCnt; ++c) {
            // MakeLvInfo has already checked that the pool covers the grid, so on that path this
            // does not cut the filling short.
            if (_gridCfgIdPool.empty()) return;
            auto grid = std::make_shared<GridInfo>();
            grid->GId = ++_gidIndex;
            // The pool's last entry is drawn only when it is the only one left.
            const int k = engine::Random::Range(0, static_cast<int>(_gridCfgIdPool.size()) - 1);
            const int id = _gridCfgIdPool[static_cast<size_t>(k)];
            // Drawn entries leave the pool, so the level holds exactly the counts of its row.
            // Erasing keeps the others in table order.
            _gridCfgIdPool.erase(_gridCfgIdPool.begin() + k);
            InitGridFromCfg(*grid, id);
            newLvInfo.GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)] = std::move(grid);
        }
    }
}

void StarLvMaker::FillBenchGrids(LvInfo& newLvInfo) {
    // No leftovers means no bench list at all, not an empty one.
    if (_gridCfgIdPool.empty()) {
        newLvInfo.BenchGridInfoList.reset();
        return;
    }
    newLvInfo.BenchGridInfoList.emplace();
    newLvInfo.BenchGridInfoList->reserve(_gridCfgIdPool.size());
    for (int id : _gridCfgIdPool) {
        GridInfo& grid = newLvInfo.BenchGridInfoList->emplace_back();
        // Ids continue after the grid's, so the first bench cell gets S_RowCnt * S_ColCnt + 1. The
        // bench keeps the pool's order and is not shuffled again.
        grid.GId = ++_gidIndex;
        InitGridFromCfg(grid, id);
    }
    _gridCfgIdPool.clear();
}

void StarLvMaker::FillLvInfoOther(LvInfo& newLvInfo, int lvCfgId) {
    const LevelCfgEntry* lvRow = _cachedLvCfg != nullptr ? _cachedLvCfg->GetEntryByKey(lvCfgId) : nullptr;
    newLvInfo.CfgId = lvCfgId;
    // Starts from a fresh monster, so fields that FillMonsterInfo leaves out on a broken row hold
    // their defaults.
    newLvInfo.MonsterInfo = MonsterInfo();
    if (lvRow == nullptr) return;
    newLvInfo.CfgName = lvRow->Name;
    newLvInfo.CfgCostHeartNum = lvRow->CostHeart;
    FillMonsterInfo(newLvInfo.MonsterInfo, lvCfgId);
}

void StarLvMaker::FillMonsterInfo(MonsterInfo& monsterInfo, int lvCfgId) {
    const LevelCfgEntry* lvRow = _cachedLvCfg != nullptr ? _cachedLvCfg->GetEntryByKey(lvCfgId) : nullptr;
    if (lvRow == nullptr) return;
    monsterInfo.CfgId = lvRow->MonsterId;
    monsterInfo.CfgHp = lvRow->MonsterHp;
    // The monster starts at full health; StarData::ApplyBuffer may lower CurHp afterwards.
    monsterInfo.CurHp = lvRow->MonsterHp;
    monsterInfo.CfgSkillId = lvRow->MonsterSkillId;
    monsterInfo.CurSkillColdTime = 0;

    // Broken monster rows leave a nameless monster or one without skills; the level still plays.
    const MonsterCfgEntry* monsterRow =
        _cachedMosnterCfg != nullptr ? _cachedMosnterCfg->GetEntryByKey(lvRow->MonsterId) : nullptr;
    if (monsterRow != nullptr) {
        monsterInfo.CfgName = monsterRow->Name;
    } else {
        fw::GLog::LogE("MonsterCfg Error " + std::to_string(lvRow->MonsterId));
    }
    const MonsterSkillCfgEntry* skillRow = _cachedMosnterSkillCfg != nullptr
                                               ? _cachedMosnterSkillCfg->GetEntryByKey(lvRow->MonsterSkillId)
                                               : nullptr;
    if (skillRow == nullptr) {
        fw::GLog::LogE("MonsterSkillCfg Error " + std::to_string(lvRow->MonsterSkillId));
        // Name and health are already filled in, so only the skill fields are left out.
        return;
    }
    monsterInfo.CfgSkillRequireHp = skillRow->HpTriggerNum;
    monsterInfo.CfgSkillColdTime = skillRow->UserOpCd;
    monsterInfo.CfgSkillArray.clear();
    // The three lists run in parallel, entry i of each forming one skill. With 3 weights, 2 counts
    // and 3 results the error is logged and 2 skills are kept; counts or results beyond the
    // weights are ignored silently.
    const size_t count = skillRow->TargetGridWeight.size();
    if (skillRow->TargetGridCnt.size() < count || skillRow->TargetGridChangeResult.size() < count) {
        fw::GLog::LogE("MonsterSkillCfg Error " + std::to_string(lvRow->MonsterSkillId));
    }
    monsterInfo.CfgSkillArray.reserve(count);
    for (size_t i = 0;
         i < count && i < skillRow->TargetGridCnt.size() && i < skillRow->TargetGridChangeResult.size();
         ++i) {
        monsterInfo.CfgSkillArray.push_back(MonsterSkill{
            skillRow->TargetGridWeight[i], skillRow->TargetGridCnt[i], skillRow->TargetGridChangeResult[i]});
    }
}

GridInfoPtr StarLvMaker::MakeNewGridInfo(int gridCfgId) {
    // Raised even when the id turns out unknown, so a failed call leaves a gap instead of reusing
    // a number.
    ++_dynGenGridGId;
    auto grid = std::make_shared<GridInfo>();
    grid->GId = _dynGenGridGId;
    if (!InitGridFromCfg(*grid, gridCfgId)) {
        fw::GLog::LogE("GridCfg Error " + std::to_string(gridCfgId));
        return nullptr;
    }
    return grid;
}

// Returns false for an id without a row and leaves grid as it was. Failed lookups are not cached,
// so the table is asked again next time.
bool StarLvMaker::InitGridFromCfg(GridInfo& grid, int gridCfgId) {
    auto it = _formCache.find(gridCfgId);
    if (it == _formCache.end()) {
        const GridCfgEntry* row =
            _cachedGridCfg != nullptr ? _cachedGridCfg->GetEntryByKey(gridCfgId) : nullptr;
        if (row == nullptr) return false;
        GridCfgInfo form;
        form.InitByCfgEntry(*row, *_cachedGridCfg);
        // The form is parsed once per id; later cells of that id are set up from the stored copy.
        it = _formCache.emplace(gridCfgId, std::move(form)).first;
    }
    grid.Init(it->second, 0, 0);
    return true;
}

}  // namespace game
