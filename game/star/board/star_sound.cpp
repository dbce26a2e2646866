/*
 * Sends a sound path to the audio manager's effect channel and picks the sound for a bomb's id.
 * Play ignores a null path, so the result of BombOf can be passed to it without a check.
 */
#include "game/star/board/star_sound.h"

#include "audio/audio_channel_type.h"
#include "audio/audio_mgr.h"
#include "audio/audio_res.h"
#include "game/star/star_grid_kind.h"

namespace game {

void StarSound::Play(const char* path) {
    if (path != nullptr && audio::AudioMgr::IsValidate())
        audio::AudioMgr::GetInstance()->Play(audio::AudioChannelType::EF, path, false);
}

const char* StarSound::BombOf(int bombCfgId) {
    switch (bombCfgId) {
        case StarGridKind::S_SquareBombId:
            return audio::AudioRes::kBombSphere;
        case StarGridKind::S_HorizontalBombId:
            return audio::AudioRes::kBombHBar;
        case StarGridKind::S_VerticalBombId:
            return audio::AudioRes::kBombVBar;
        case StarGridKind::S_CrossBombId:
            return audio::AudioRes::kBombCross;
        default:
            return nullptr;
    }
}

}  // namespace game
