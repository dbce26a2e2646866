#pragma once
// A single-line text entry: a click focuses it, typed text and backspace edit it, return ends
// the edit. Its Text child shows the value (a caret while focused); the placeholder shows only
// while the value is empty.

#include <functional>
#include <string>

#include "engine/input/event_handlers.h"
#include "engine/scene/component.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Component, public IPointerClickHandler {
public:
    Ref<Text> TextComponent;
    Ref<Graphic> Placeholder;
    int CharacterLimit = 0;  // code points; 0 = no limit
    bool Interactable = true;
    std::function<void(const std::string&)> OnValueChanged;
    std::function<void(const std::string&)> OnEndEdit;

    const std::string& GetText() const { return _text; }
    // Sets the value (cut to the limit) and tells OnValueChanged when it changed.
    void SetText(const std::string& text);
    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void AppendText(const std::string& utf8);
    void ProcessKey(int keyCode);

    void OnPointerClick(PointerEventData& e) override;
    void Start() override;

private:
    void Refresh();
    std::string _text;
    bool _focused = false;
};

}  // namespace engine
