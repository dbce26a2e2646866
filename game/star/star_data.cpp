/*
 * Carries one level from loading to its snapshot. Initialize has to run first, since LoadLv needs
 * the maker it creates. LoadLv then refills the player's inputs, clears the statistics and applies
 * the bonus, and each TriggerStatCrush reads those inputs and adds to the statistics.
 * TriggerPlayingLvDump saves part of that state while the level is still running.
 */
#include "game/star/star_data.h"

#include <cstdint>

#include "game/cfg/cfg_mgr.h"
#include "game/cfg/gen_bomb_cfg.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/star/star_const.h"
#include "game/star/star_lv_maker.h"
#include "game/star/star_lv_storage.h"
#include "protocol/rules/battle_rule.h"

namespace game {

// Both are defined here because the header only forward-declares StarLvMaker, and unique_ptr needs
// the complete type to destroy it.
StarData::StarData() = default;
StarData::~StarData() = default;

// Damage, score and the revive bonuses follow the rules the server checks the level report by.
using protocol::BattleRule;

namespace {

// Colour ids run from 1 to this number; there is no colour 0 in the lists built here.
constexpr int kColorCnt = 5;

}  // namespace

bool StarData::Initialize() {
    _maker = std::make_unique<StarLvMaker>();
    _maker->Init();
    CfgMgr* cfgMgr = CfgMgr::GetInstance();
    // May stay null without failing Initialize; crushes then simply make no bombs.
    _genBombCfg = cfgMgr != nullptr ? cfgMgr->GetCfg<GenBombCfg>() : nullptr;
    return true;
}

// Afterwards LoadLv gives no level and TriggerStatCrush no bomb until Initialize runs again.
void StarData::Uninitialize() {
    if (_maker != nullptr) _maker->UnInit();
    _maker.reset();
    _genBombCfg = nullptr;
}

std::shared_ptr<LvInfo> StarData::LoadLv(int lvCfgId, StarLvBufferType buffer) {
    PlayingLvInfo = _maker != nullptr ? _maker->MakeLvInfo(lvCfgId, buffer) : nullptr;
    // Without a level nothing runs, so nothing may be saved or reported as a level in play,
    // and there is no level for the player's values or a bonus to apply to.
    IsLvEnd = PlayingLvInfo == nullptr;
    if (PlayingLvInfo == nullptr) {
        // Only the statistics are reset on this path; GridAttInfoList and GotScoreMult keep their
        // earlier values.
        InitStatData(false);
        return nullptr;
    }
    FillUserGridAttData();
    FillUserGotScoreData();
    InitStatData(false);
    // Has to follow FillUserGridAttData, which rebuilds the attack list and would wipe the attack
    // bonus. For the same reason a later SyncInputData drops that bonus.
    ApplyBuffer(buffer);
    return PlayingLvInfo;
}

void StarData::SyncInputData() {
    FillUserGridAttData();
    FillUserGotScoreData();
}

void StarData::FillUserGridAttData() {
    DataMgr* dataMgr = DataMgr::GetInstance();
    const game::UserAttData* attData = dataMgr != nullptr ? dataMgr->UserAttData.get() : nullptr;
    // Rebuilt from scratch, so there is exactly one entry per colour; without user data each
    // attack is 0.
    GridAttInfoList.clear();
    GridAttInfoList.reserve(kColorCnt);
    for (int color = 1; color <= kColorCnt; ++color) {
        GridAttInfoList.push_back(GridAttInfo{color, attData != nullptr ? attData->GetAttValue(color) : 0});
    }
}

void StarData::FillUserGotScoreData() {
    DataMgr* dataMgr = DataMgr::GetInstance();
    // Without a player the multiplier becomes 0, not the initial 1.
    GotScoreMult = dataMgr != nullptr && dataMgr->Me != nullptr ? dataMgr->Me->GetScoreMult() : 0;
}

// Overwrites by colour and leaves the rest: {10, 20} sets colours 1 and 2, while colours 3 to 5
// keep what they had. Colours not yet listed are added.
void StarData::FillTestData(const std::vector<int>& colorAtt, int scoreMult) {
    for (size_t i = 0; i < colorAtt.size(); ++i) {
        const int color = static_cast<int>(i) + 1;
        bool found = false;
        for (GridAttInfo& info : GridAttInfoList) {
            if (info.ColorId == color) {
                info.AttValue = colorAtt[i];
                found = true;
            }
        }
        if (!found) GridAttInfoList.push_back(GridAttInfo{color, colorAtt[i]});
    }
    GotScoreMult = scoreMult;
}

// With isHangUpGoOn true the counters and records survive and only the colour experience goes back
// to 0.
void StarData::InitStatData(bool isHangUpGoOn) {
    if (!isHangUpGoOn) {
        StatCrushOpedCnt = 0;
        StatGotScore = 0;
        StatGotStarLvCnt = 0;
        StatCrushOpRecordList.clear();
        StatSkillOpRecord = SkillOpRecord();
        StatBombGenRecord = BombGenRecord();
    }
    // The colour entries are created once and from then on only zeroed.
    if (!StatCrushExpInfoList.empty()) {
        for (StatCrushExpInfo& info : StatCrushExpInfoList) info.GotValue = 0;
    } else {
        for (int color = 1; color <= kColorCnt; ++color)
            StatCrushExpInfoList.push_back(StatCrushExpInfo{color, 0});
    }
}

void StarData::ApplyBuffer(StarLvBufferType bufferType) {
    switch (bufferType) {
        case StarLvBufferType::ReduceMonsterHp:
            if (PlayingLvInfo != nullptr) {
                MonsterInfo& monster = PlayingLvInfo->MonsterInfo;
                // Only CurHp is lowered; CfgHp keeps the table's value.
                monster.CurHp = BattleRule::ReducedHp(monster.CurHp, StarConst::GetHpReduceCfgValue());
            }
            break;
        case StarLvBufferType::AddLvAtt: {
            const float add = StarConst::GetAttackAddCfgValue();
            // Works on the values already in the list, so a second call without a refill would
            // boost them twice.
            for (GridAttInfo& info : GridAttInfoList)
                info.AttValue = BattleRule::BoostedAttack(info.AttValue, add);
            break;
        }
        case StarLvBufferType::None:
        // The grid bonus is already spent when the level is made: StarLvMaker::MakeLvInfo raises
        // the cell counts by it.
        case StarLvBufferType::AddLvGrid:
            break;
    }
}

OneCrushOpResult StarData::TriggerStatCrush(const std::vector<std::pair<int, int>>& colorIdAndCnt,
                                            int totalGridCnt, bool isCrushByBomb,
                                            const std::vector<int>& /*gridIdList*/) {
    OneCrushOpResult result;
    StatCrushOpedCnt += 1;

    // The reference points into the vector, so nothing may be appended to StatCrushOpRecordList
    // while record is in use.
    OneCrushOpRecord& record = StatCrushOpRecordList.emplace_back();
    record.CrushColorIdArray.reserve(colorIdAndCnt.size());
    record.CrushColorCntArray.reserve(colorIdAndCnt.size());
    record.TotalCrushCnt = totalGridCnt;

    for (const auto& [color, cnt] : colorIdAndCnt) {
        record.CrushColorIdArray.push_back(color);
        record.CrushColorCntArray.push_back(cnt);
        // Experience is counted here in test play only, as the square of each colour's count: 3
        // cells of one colour and 2 of another add 9 + 4 = 13.
        if (PlayMode == StarGameMode::TestLv) {
            for (StatCrushExpInfo& info : StatCrushExpInfoList) {
                if (info.ColorId != color) continue;
                info.GotValue += cnt * cnt;
                result.GotColorExp += cnt * cnt;
            }
        }
    }
    // The attack is read from GridAttInfoList, so it includes an attack bonus; a colour without
    // entry attacks with 0.
    const int64_t damage = BattleRule::CrushDamage(colorIdAndCnt, totalGridCnt,
                                                   [this](int color) { return GetGridAttValue(color); });
    const int score = BattleRule::SaturatedInt(BattleRule::CrushScore(totalGridCnt, GotScoreMult));
    result.GotScore = score;
    // Added in 64 bits and then limited to int, so a long run of high scores cannot overflow the
    // total.
    StatGotScore = BattleRule::SaturatedInt(static_cast<int64_t>(StatGotScore) + score);
    result.HurtMonsterHpValue = BattleRule::SaturatedInt(damage);

    // A bomb's blast never leaves a new bomb behind.
    if (isCrushByBomb || _genBombCfg == nullptr) return result;
    // The total number of cells hit, not the count of one colour, picks the bomb. The new bomb is
    // only returned; counting it is left to RecordGenBomb.
    if (const GenBombCfgEntry* row = _genBombCfg->FindEntryByCrushCnt(totalGridCnt))
        result.GenedBombGridInfo = _maker != nullptr ? _maker->MakeNewGridInfo(row->GenId) : nullptr;
    return result;
}

int StarData::TriggerStatGotStarLv(int cnt) {
    StatGotStarLvCnt += cnt;
    return StatGotStarLvCnt;
}

int StarData::GetGridAttValue(int colorId) const {
    for (const GridAttInfo& info : GridAttInfoList) {
        if (info.ColorId == colorId) return info.AttValue;
    }
    return 0;
}

bool StarData::CheckIsCanUseSkillProp(int propId) const {
    // Test play ignores the bag; otherwise missing player data means the prop cannot be used.
    if (PlayMode == StarGameMode::TestLv) return true;
    DataMgr* dataMgr = DataMgr::GetInstance();
    if (dataMgr == nullptr || dataMgr->BagData == nullptr) return false;
    return dataMgr->BagData->GetOwnCnt(propId) > 0;
}

// Counts the use only; the bag's stock is not changed here.
void StarData::DoStatUseSkillProp(int propId) {
    if (PlayMode != StarGameMode::TestLv) StatSkillOpRecord.RecordUse(propId);
}

void StarData::RecordGenBomb(int bombId) { StatBombGenRecord.RecordGen(bombId); }

void StarData::TriggerPlayingLvDump() {
    // An ended level is not saved, so EndLv must come after the last wanted dump.
    if (PlayingLvInfo == nullptr || IsLvEnd) return;
    StarLvStorage storage;
    // The snapshot gets the level, the crush steps and the star count; score, prop uses and
    // generated bombs are not put in here.
    storage.SavedLvInfo = *PlayingLvInfo;
    storage.OpedStepRecordList = StatCrushOpRecordList;
    storage.GotStarLvNum = StatGotStarLvCnt;
    if (DataMgr* dataMgr = DataMgr::GetInstance()) dataMgr->DumpDataToLocal(storage);
}

}  // namespace game
