#pragma once
// The game's sounds by asset path (made by tools/sfxgen from tools/sfxgen/sounds.json).
// Interface sounds play on the UI channel, the board's on EF, the two tunes on MUSIC.

#include <array>

namespace audio {

struct AudioRes {
    static constexpr const char* kBtnClick = "Common/Audio/Ef_Btn_Click";
    // The crush of a group, by cell colour 1 to 5 (index 0 is colour 1).
    static constexpr std::array<const char*, 5> kCrush = {
        "Common/Audio/Ef_Crush_1", "Common/Audio/Ef_Crush_2", "Common/Audio/Ef_Crush_3",
        "Common/Audio/Ef_Crush_4", "Common/Audio/Ef_Crush_5"};
    static constexpr const char* kBombSphere = "Common/Audio/Ef_Bomb_Sphere";
    static constexpr const char* kBombHBar = "Common/Audio/Ef_Bomb_HBar";
    static constexpr const char* kBombVBar = "Common/Audio/Ef_Bomb_VBar";
    static constexpr const char* kBombCross = "Common/Audio/Ef_Bomb_Cross";
    static constexpr const char* kMonsterHit = "Common/Audio/Ef_Monster_Hit";
    static constexpr const char* kMonsterAttack = "Common/Audio/Ef_Monster_Attack";
    static constexpr const char* kMonsterDeath = "Common/Audio/Ef_Monster_Death";
    static constexpr const char* kPropHammer = "Common/Audio/Ef_Prop_Hammer";
    static constexpr const char* kPropSwitch = "Common/Audio/Ef_Prop_Switch";
    static constexpr const char* kPropDiscolor = "Common/Audio/Ef_Prop_Discolor";
    static constexpr const char* kWin = "Common/Audio/Ef_Win";
    static constexpr const char* kFail = "Common/Audio/Ef_Fail";
    static constexpr const char* kStar = "Common/Audio/Ef_Star";
    static constexpr const char* kCoin = "Common/Audio/Ef_Coin";
    // Looping tunes: play with loop = true.
    static constexpr const char* kMusicLobby = "Common/Audio/Bgm_Lobby";
    static constexpr const char* kMusicLevel = "Common/Audio/Bgm_Level";

    // The crush sound of a colour (1 to 5); nullptr for any other value.
    static constexpr const char* CrushOf(int color) {
        return color >= 1 && color <= static_cast<int>(kCrush.size()) ? kCrush[static_cast<size_t>(color - 1)]
                                                                      : nullptr;
    }

    static constexpr std::array<const char*, 22> kAll = {
        kBtnClick,     kCrush[0],   kCrush[1],   kCrush[2],     kCrush[3],   kCrush[4],
        kBombSphere,   kBombHBar,   kBombVBar,   kBombCross,    kMonsterHit, kMonsterAttack,
        kMonsterDeath, kPropHammer, kPropSwitch, kPropDiscolor, kWin,        kFail,
        kStar,         kCoin,       kMusicLobby, kMusicLevel};
};

}  // namespace audio
