#pragma once
// The touch surface over the board: a click goes to a prop waiting for its target when one is,
// else to the board while the surface is open.

#include <functional>

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "engine/scene/component.h"

namespace game {

class StarTapInput : public engine::Component, public engine::IPointerClickHandler {
public:
    using TapHandler = std::function<void(engine::Vector2)>;

    bool IsOnSkill = false;
    TapHandler Handler;

    void OnPointerClick(engine::PointerEventData& e) override;
    void Open() { _isOn = true; }
    void Close() { _isOn = false; }
    bool IsOn() const { return _isOn; }
    // The next tap goes to handler while it is set; nullptr gives taps back to the board.
    void OnSkillTake(TapHandler handler);

private:
    TapHandler _skillHandler;
    bool _isOn = false;
};

}  // namespace game
