#pragma once
// The game's launcher icon, drawn from the game's own art: one procedural sprite (a monster
// of the first chapter) scaled into a square of each size a desktop asks for.

#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace packaging {

class IconMaker {
public:
    // The sprite the icon shows.
    static constexpr const char* kDefaultSprite = "Monster/Monsters/Monster01";
    // The sizes of the desktop's icon theme folders.
    static std::vector<int> DefaultSizes() { return {32, 48, 64, 128, 256}; }

    // The sprite centred in a size x size square at its proportions, transparent around it;
    // an empty texture and an error when the sprite cannot be drawn.
    static engine::Texture Make(const std::string& spriteKey, int size, std::string& error);
};

}  // namespace packaging
