/*
 * Edits a UTF-8 string at its end and mirrors it into the text and placeholder graphics. Typed
 * text and backspace both end in SetText, which cleans, limits, stores, redraws and then notifies.
 * Focus gates the editing: AppendText and ProcessKey do nothing until ActivateInputField has run.
 * Limits count code points, not bytes, so cuts fall between whole sequences.
 */
#include "engine/input/input_field.h"

#include "engine/input/event_system.h"
#include "engine/render/graphic.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// Keeps whole UTF-8 sequences and drops control characters and malformed bytes.
std::string CleanUtf8(const std::string& in) {
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the sequence length: 0xC3 means 2, 0xE2 means 3. A stray
        // continuation byte gives 0 and is skipped.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > in.size()) {
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) ok = false;
        if (!ok) {
            // Skip only the lead byte, so a valid character right after a broken sequence is still
            // kept.
            ++i;
            continue;
        }
        if (len == 1 && (c < 0x20 || c == 0x7F)) {
            ++i;
            continue;
        }
        out.append(in, i, len);
        i += len;
    }
    return out;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void CutToCodePoints(std::string& s, size_t limit) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // This lead byte would start character limit + 1, so the cut here leaves the previous
            // sequence whole.
            if (n == limit) {
                s.resize(i);
                return;
            }
            ++n;
        }
    }
}

}  // namespace

void InputField::Start() { Refresh(); }

void InputField::SetText(const std::string& text) {
    std::string v = CleanUtf8(text);
    if (CharacterLimit > 0) CutToCodePoints(v, static_cast<size_t>(CharacterLimit));
    // An unchanged value is redrawn but not reported.
    if (v == _text) {
        Refresh();
        return;
    }
    _text = std::move(v);
    Refresh();
    if (OnValueChanged) OnValueChanged(_text);
}

void InputField::ActivateInputField() {
    if (!Interactable) return;
    _focused = true;
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(GetGameObject());
    Refresh();
}

void InputField::DeactivateInputField() {
    // This guard makes OnEndEdit fire once per focus, even if its handler calls back in here.
    if (!_focused) return;
    _focused = false;
    Refresh();
    if (OnEndEdit) OnEndEdit(_text);
}

void InputField::AppendText(const std::string& utf8) {
    if (!_focused) return;
    std::string add = CleanUtf8(utf8);
    if (add.empty()) return;
    // A full field stops here; a partly full one lets SetText trim the excess. With limit 5,
    // "abcd" plus "xy" becomes "abcdx".
    if (CharacterLimit > 0 && CodePoints(_text) >= static_cast<size_t>(CharacterLimit)) return;
    SetText(_text + add);
}

void InputField::ProcessKey(int keyCode) {
    if (!_focused) return;
    if (keyCode == 8) {
        if (_text.empty()) return;
        // Step back over continuation bytes to the lead byte, so backspace removes a whole code
        // point.
        size_t i = _text.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(_text[i]) & 0xC0) == 0x80) --i;
        SetText(_text.substr(0, i));
    } else if (keyCode == 13 || keyCode == 27) {
        // If this object is selected, the edit ends by clearing the selection; otherwise the field
        // ends it directly. The typed text is kept for both keys.
        if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelected() == GetGameObject())
            es->SetSelectedGameObject(nullptr);
        else
            DeactivateInputField();
    }
}

void InputField::OnPointerClick(PointerEventData& e) {
    (void)e;
    ActivateInputField();
}

void InputField::Refresh() {
    if (Text* t = TextComponent.Get()) {
        t->SupportRichText = false;  // typed text is shown as typed
        t->SetText(_focused ? _text + "|" : _text);
    }
    if (Graphic* p = Placeholder.Get()) p->SetEnabled(_text.empty() && !_focused);
}

}  // namespace engine
