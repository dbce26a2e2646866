#pragma once
// The battle data of the level in play: makes the level, takes the player's colour attacks
// and score multiplier, applies a revive bonus, and turns every crush into damage, score and
// perhaps a bomb. It also keeps the statistics the level-end report sends.

#include <memory>
#include <utility>
#include <vector>

#include "framework/base/singleton.h"
#include "game/star/bomb_gen_record.h"
#include "game/star/grid_att_info.h"
#include "game/star/lv_info.h"
#include "game/star/one_crush_op_record.h"
#include "game/star/one_crush_op_result.h"
#include "game/star/skill_op_record.h"
#include "game/star/star_game_mode.h"
#include "game/star/star_lv_buffer_type.h"
#include "game/star/stat_crush_exp_info.h"

namespace game {

class GenBombCfg;
class StarLvMaker;

class StarData : public fw::Singleton<StarData> {
public:
    StarGameMode PlayMode = StarGameMode::Normal;
    bool HangUpGoOnFlag = false;
    bool IsLvEnd = true;
    std::shared_ptr<LvInfo> PlayingLvInfo;
    std::vector<GridAttInfo> GridAttInfoList;
    int GotScoreMult = 1;

    int StatCrushOpedCnt = 0;
    std::vector<StatCrushExpInfo> StatCrushExpInfoList;
    std::vector<OneCrushOpRecord> StatCrushOpRecordList;
    SkillOpRecord StatSkillOpRecord;
    BombGenRecord StatBombGenRecord;
    int StatGotScore = 0;
    int StatGotStarLvCnt = 0;
    // Revives made on the current level; kept by the level flow.
    int StatReplayedCnt = 0;

    StarData();
    ~StarData() override;

    bool Initialize() override;
    void Uninitialize() override;

    // The new level in play; nullptr when the tables cannot make it (no level is then in play
    // and IsLvEnd is true; the inputs and statistics are reset all the same).
    std::shared_ptr<LvInfo> LoadLv(int lvCfgId, StarLvBufferType buffer);
    void EndLv() { IsLvEnd = true; }

    void SyncInputData();
    void FillUserGridAttData();
    void FillUserGotScoreData();
    // Test play only: colour i + 1 attacks with colorAtt[i].
    void FillTestData(const std::vector<int>& colorAtt, int scoreMult);
    void InitStatData(bool isHangUpGoOn);
    void ApplyBuffer(StarLvBufferType bufferType);

    // colorIdAndCnt: each colour hit with its count, in the order the colours first appear in
    // the selection; totalGridCnt: every cell hit. gridIdList is not used.
    OneCrushOpResult TriggerStatCrush(const std::vector<std::pair<int, int>>& colorIdAndCnt, int totalGridCnt,
                                      bool isCrushByBomb, const std::vector<int>& gridIdList = {});
    int TriggerStatGotStarLv(int cnt);
    // 0 for a colour without entry.
    int GetGridAttValue(int colorId) const;

    bool CheckIsCanUseSkillProp(int propId) const;
    void DoStatUseSkillProp(int propId);
    void RecordGenBomb(int bombId);

    // Saves the level in play as a snapshot, unless it has ended.
    void TriggerPlayingLvDump();

    StarLvMaker* Maker() { return _maker.get(); }

private:
    std::unique_ptr<StarLvMaker> _maker;
    const GenBombCfg* _genBombCfg = nullptr;
};

}  // namespace game
