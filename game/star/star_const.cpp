/*
 * Reads the tuning numbers from the global table, looking it up on each call instead of keeping a
 * pointer. Without a config manager or table each value is 0; the grid bonus, for one, then leaves
 * a level's cell counts unchanged.
 */
#include "game/star/star_const.h"

#include "game/cfg/cfg_mgr.h"
#include "game/cfg/global_cfg.h"

namespace game {

namespace {

const GlobalCfg* GetGlobalCfg() {
    CfgMgr* cfgMgr = CfgMgr::GetInstance();
    return cfgMgr != nullptr ? cfgMgr->GetCfg<GlobalCfg>() : nullptr;
}

float TenThousandth(const char* name) {
    const GlobalCfg* cfg = GetGlobalCfg();
    return cfg != nullptr ? cfg->GetTenThousandthValue(name) : 0.0f;
}

}  // namespace

float StarConst::GetHpReduceCfgValue() { return TenThousandth("HpReduce"); }

float StarConst::GetGridAddCfgValue() { return TenThousandth("GridAdd"); }

float StarConst::GetAttackAddCfgValue() { return TenThousandth("AttackAdd"); }

int StarConst::GetReviveNeedCfgValue(int reviceTimes) {
    const GlobalCfg* cfg = GetGlobalCfg();
    return cfg != nullptr ? cfg->GetClampedIntValue("ReviveNeed", reviceTimes) : 0;
}

}  // namespace game
