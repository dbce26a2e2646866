#include "ui/adapt/full_screen_sprite.h"

#include "engine/scene/game_object.h"

namespace ui {

void FullScreenSprite::Start() { _framesToWait = 1; }

void FullScreenSprite::Update() {
    if (_framesToWait < 0) return;
    if (_framesToWait-- > 0) return;
    Fit();
}

float FullScreenSprite::FactorFor(engine::Vector2 view, engine::Vector2 size, float aspect) const {
    if (size.x <= 0.0f || size.y <= 0.0f || DesignHeight <= 0.0f) return 1.0f;
    return aspect <= DesignWidth / DesignHeight ? view.y / size.y : view.x / size.x;
}

void FullScreenSprite::Fit() {
    _framesToWait = -1;
    engine::Camera* cam = Cam2D ? Cam2D.Get() : engine::Camera::Main();
    if (!cam) return;
    float aspect = cam->Aspect();
    engine::Vector2 view{2.0f * cam->OrthographicSize * aspect, 2.0f * cam->OrthographicSize};
    engine::Vector2 size{DesignWidth / 100.0f, DesignHeight / 100.0f};
    if (engine::SpriteRenderer* sr = _spriteRenderer.Get()) {
        if (const engine::SpritePtr& sprite = sr->GetSprite())
            size = {sprite->WorldWidth(), sprite->WorldHeight()};
    }
    float factor = FactorFor(view, size, aspect);
    engine::Transform* tf = GetTransform();
    tf->SetPosition({0, 0, 0});
    engine::Vector3 s = tf->LocalScale();
    // z keeps its scale: a flat zero would make the transform impossible to invert, and every
    // world-to-local question under the background would get a wrong answer.
    tf->SetLocalScale({s.x * factor, s.y * factor, s.z});
}

}  // namespace ui
