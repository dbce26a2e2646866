#include "engine/render/sprite_mask.h"

#include "engine/render/enabled_list.h"
#include "engine/render/sprite_library.h"

namespace engine {

void SpriteMask::SetSpriteKey(const std::string& key) {
    _spriteKey = key;
    _sprite = key.empty() ? nullptr : SpriteLibrary::Instance().Get(key);
}

void SpriteMask::OnEnable() { EnabledList<SpriteMask>::Add(this); }

void SpriteMask::OnDisable() { EnabledList<SpriteMask>::Remove(this); }

const std::vector<SpriteMask*>& SpriteMask::All() { return EnabledList<SpriteMask>::All(); }

}  // namespace engine
