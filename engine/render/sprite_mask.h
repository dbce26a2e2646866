#pragma once
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

// Shapes the stencil for the sprites of its camera that interact with masks. Several masks
// add up; nothing of the mask itself is drawn.
class SpriteMask : public Component {
public:
    float AlphaCutoff = 0.2f;
    int Layer = 0;

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    void SetSpriteKey(const std::string& key);
    const std::string& SpriteKey() const { return _spriteKey; }

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<SpriteMask*>& All();

private:
    SpritePtr _sprite;
    std::string _spriteKey;
};

}  // namespace engine
