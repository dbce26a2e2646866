#pragma once
// The sprite a drawing component shows (or masks with): given by its art library key, as
// prefabs do, or directly. A sprite given directly brings its name as the key, so the key
// always names what is shown.

#include <string>

#include "engine/render/texture.h"

namespace engine {

class SpriteSlot {
public:
    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite);
    // By procedural sprite key ("<atlas>/<name>"); a missing one shows the placeholder.
    void SetSpriteKey(const std::string& key);
    const std::string& SpriteKey() const { return _spriteKey; }

protected:
    SpritePtr _sprite;
    std::string _spriteKey;
};

}  // namespace engine
