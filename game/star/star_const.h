#pragma once
// The revive tuning values of the global table. Fractions are written in parts per ten
// thousand (2000 means 20 %); a missing or empty value gives 0.

namespace game {

class StarConst {
public:
    static float GetHpReduceCfgValue();
    static float GetGridAddCfgValue();
    static float GetAttackAddCfgValue();
    // Coins for the next revive after reviceTimes revives; counts past the end take the last entry.
    static int GetReviveNeedCfgValue(int reviceTimes);
};

}  // namespace game
