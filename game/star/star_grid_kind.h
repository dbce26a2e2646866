#pragma once
// The cell kinds the rules know, recognised by the config id of a cell's current form.

namespace game {

class StarGridKind {
public:
    static constexpr int S_SquareBombId = 1001;
    static constexpr int S_HorizontalBombId = 1101;
    static constexpr int S_VerticalBombId = 1102;
    static constexpr int S_CrossBombId = 1201;
    static constexpr int S_UntappableId = 1301;

    static constexpr bool IsPlain(int cfgId) { return cfgId >= 100 && cfgId <= 199; }
    static constexpr bool IsRandomForm(int cfgId) { return cfgId >= 400 && cfgId <= 499; }
    static constexpr bool IsBomb(int cfgId) {
        return cfgId == S_SquareBombId || cfgId == S_HorizontalBombId || cfgId == S_VerticalBombId ||
               cfgId == S_CrossBombId;
    }
    static constexpr bool IsUntappable(int cfgId) { return cfgId == S_UntappableId; }
};

}  // namespace game
