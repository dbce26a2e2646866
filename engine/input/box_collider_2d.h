#pragma once
// A rectangle in the world that catches the pointer for scene receivers (the board's tap
// surface), found by the Physics2DRaycaster of the camera that sees it.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class BoxCollider2D : public Component {
public:
    Vector2 Size{1, 1};
    Vector2 Offset;
    int Layer = 0;

    bool OverlapPoint(Vector2 world) const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<BoxCollider2D*>& All();
    uint64_t Serial() const { return _serial; }

private:
    uint64_t _serial = 0;
};

}  // namespace engine
