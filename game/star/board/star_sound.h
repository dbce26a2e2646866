#pragma once
// The board's sounds (named in audio::AudioRes), one-shots on the effect channel. Nothing plays
// where the audio manager is not up (tests, tools).

namespace game {

class StarSound {
public:
    static void Play(const char* path);
    // The sound of a bomb of that form going off; nullptr for any other form.
    static const char* BombOf(int bombCfgId);
};

}  // namespace game
