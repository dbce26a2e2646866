#pragma once
// The transition curtain's window. Its asset closes the curtain over the screen by itself
// (its first animation plays as it opens); "Open" plays "dakai", which opens it again.

#include <any>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class AnimationPlayer;
}

namespace game {

class UISwitchPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Switch/UISwitchPopUp";
    static constexpr const char* kOpenKey = "Open";
    static constexpr const char* kOpenAni = "dakai";
    enum Element : int { ElemAni = 0 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    engine::AnimationPlayer* Ani() const { return _ani; }

private:
    engine::AnimationPlayer* _ani = nullptr;
};

}  // namespace game
