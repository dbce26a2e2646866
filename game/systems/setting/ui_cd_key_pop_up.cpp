/*
 * Links the input field to the grey mark over the confirm button and sends the typed code to the
 * owner. Each text change runs OnInputChanged, and Confirm reads the field afresh.
 */
#include "game/systems/setting/ui_cd_key_pop_up.h"

#include "engine/input/input_field.h"
#include "engine/scene/game_object.h"

namespace game {

void UICdKeyPopUp::OnResourceLoaded() {
    _uiCdKeyInputField = GetComponent<engine::InputField>(ElemInput);
    _uiGrayBtnRectTransform = GetGameObject(ElemGray);
}

void UICdKeyPopUp::OnInitialize(const std::any& parameter) {
    (void)parameter;
    if (_uiCdKeyInputField) {
        _uiCdKeyInputField->OnValueChanged = [this](const std::string& text) { OnInputChanged(text); };
        _uiCdKeyInputField->SetText("");
    }
    // Called directly as well, so the grey mark is right even if there is no field or clearing it
    // reports no change.
    OnInputChanged("");
}

void UICdKeyPopUp::OnUninitialize() {
    // The handler captures this and must not outlive the window's use of the field.
    if (_uiCdKeyInputField) _uiCdKeyInputField->OnValueChanged = nullptr;
}

void UICdKeyPopUp::OnAction(const std::string& id, const std::any& param) {
    if (id == "Close") {
        SendAction(id, param);
    } else if (id == "Confirm") {
        const std::string code = _uiCdKeyInputField ? _uiCdKeyInputField->GetText() : std::string();
        // Text is not trimmed, so a single space counts as a code.
        if (!code.empty()) SendAction(kActionRedeem, code);
    }
}

void UICdKeyPopUp::OnInputChanged(const std::string& text) {
    if (_uiGrayBtnRectTransform) _uiGrayBtnRectTransform->SetActive(text.empty());
}

bool UICdKeyPopUp::IsGrayShown() const {
    return _uiGrayBtnRectTransform != nullptr && _uiGrayBtnRectTransform->ActiveSelf();
}

}  // namespace game
