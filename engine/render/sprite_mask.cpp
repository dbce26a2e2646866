#include "engine/render/sprite_mask.h"

#include <algorithm>

#include "engine/render/sprite_library.h"

namespace engine {

namespace {
std::vector<SpriteMask*>& MaskRegistry() {
    static std::vector<SpriteMask*> r;
    return r;
}
}  // namespace

void SpriteMask::SetSpriteKey(const std::string& key) {
    _spriteKey = key;
    _sprite = key.empty() ? nullptr : SpriteLibrary::Instance().Get(key);
}

void SpriteMask::OnEnable() { MaskRegistry().push_back(this); }

void SpriteMask::OnDisable() {
    auto& r = MaskRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<SpriteMask*>& SpriteMask::All() { return MaskRegistry(); }

}  // namespace engine
