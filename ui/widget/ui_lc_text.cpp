#include "ui/widget/ui_lc_text.h"

#include <algorithm>
#include <vector>

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "localize/localize_mgr.h"

namespace ui {

namespace {
std::vector<engine::Ref<UILcText>>& Registered() {
    static std::vector<engine::Ref<UILcText>> labels;
    return labels;
}
}  // namespace

void UILcText::OnLanguageChanged() {
    // Walks a copy, so a label that registers or leaves during a refresh cannot invalidate the
    // loop.
    auto labels = Registered();
    for (auto& l : labels) {
        if (UILcText* live = l.Get()) live->Refresh();
    }
}

void UILcText::Initialize(UIWnd* form) {
    UIComponent::Initialize(form);
    if (!UGUITextCom) UGUITextCom = GetComponent<engine::Text>();
    // A label without an id is not registered, so an id set later needs another Initialize to
    // follow language changes.
    if (LcTextId.empty()) return;
    Refresh();
    Register(true);
}

void UILcText::OnAppear() {
    // The language may have changed while the window was closed.
    if (_registered || !_isInited || LcTextId.empty()) return;
    Refresh();
    Register(true);
}

void UILcText::Refresh() {
    engine::Text* label = UGUITextCom.Get();
    if (label == nullptr || LcTextId.empty()) return;
    std::string text = S_TextLookup ? S_TextLookup(LcTextId) : localize::LocalizeMgr::Text(LcTextId);
    // An empty lookup result leaves the text already shown.
    if (!text.empty()) label->SetText(std::move(text));
}

void UILcText::HookLanguageChanges() {
    // One listener on the text service speaks for every label; a new service needs a new one.
    static localize::LocalizeMgr* hooked = nullptr;
    if (!localize::LocalizeMgr::IsValidate()) return;
    localize::LocalizeMgr* texts = localize::LocalizeMgr::GetInstance();
    if (texts == hooked) return;
    hooked = texts;
    texts->AddLanguageChangedCallback([] { UILcText::OnLanguageChanged(); });
}

void UILcText::Register(bool on) {
    if (on) HookLanguageChanges();
    auto& labels = Registered();
    // Dropping this label before adding it keeps one entry however often it initializes; dead
    // references are swept out too.
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [this](const engine::Ref<UILcText>& l) { return !l || l.Get() == this; }),
                 labels.end());
    if (on) labels.emplace_back(this);
    _registered = on;
}

void UILcText::OnClose() {
    if (_registered) Register(false);
}

void UILcText::OnDestroy() {
    if (_registered) Register(false);
}

}  // namespace ui
