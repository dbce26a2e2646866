#pragma once
// The redeem-code window: it collects the code, keeps the confirm button greyed while the
// field is empty, and hands the code to its owner.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class InputField;
}  // namespace engine

namespace game {

class UICdKeyPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Setting/UICdKeyPopUp";
    enum Element : int { ElemInput = 0, ElemGray = 1 };
    // Window action of the confirm button; its payload is the code as typed.
    static constexpr const char* kActionRedeem = "Redeem";

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;

    bool IsGrayShown() const;
    engine::InputField* Input() const { return _uiCdKeyInputField; }

private:
    void OnInputChanged(const std::string& text);

    engine::InputField* _uiCdKeyInputField = nullptr;
    engine::GameObject* _uiGrayBtnRectTransform = nullptr;
};

}  // namespace game
