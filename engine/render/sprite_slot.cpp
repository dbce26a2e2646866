/*
 * Keeps sprite and key together: a sprite supplies its name, a key is looked up; null or empty
 * clears both.
 */
#include "engine/render/sprite_slot.h"

#include "engine/render/sprite_library.h"

namespace engine {

void SpriteSlot::SetSprite(SpritePtr sprite) {
    _sprite = std::move(sprite);
    _spriteKey = _sprite ? _sprite->Name : std::string();
}

void SpriteSlot::SetSpriteKey(const std::string& key) {
    _spriteKey = key;
    _sprite = key.empty() ? nullptr : SpriteLibrary::Instance().Get(key);
}

}  // namespace engine
