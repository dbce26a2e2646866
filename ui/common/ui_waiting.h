#pragma once
// The waiting indicator: a dimmed, input-blocking screen with a turning ring of dots, shown
// while any requester waits for the server.

#include <string>

#include "engine/tween/tween.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Text;
class GameObject;
}  // namespace engine

namespace ui {

class UIWaiting : public UIWndClass {
public:
    static constexpr const char* kPath = "Common/UIWaiting";
    enum Element : int { ElemTip = 0, ElemSpinner = 1 };
    // One turn of the ring, in seconds.
    static constexpr float kTurnSeconds = 1.2f;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;

private:
    engine::Text* _tip = nullptr;
    engine::GameObject* _spinner = nullptr;
    engine::TweenHandle _spin;
};

}  // namespace ui
