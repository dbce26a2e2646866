#pragma once
// A label that shows the localized text of its text id, and again whenever the language
// changes (the text service tells every label) while its window is open. A window kept for
// reuse opens again without a new Initialize, so the label also registers when it appears.

#include <functional>
#include <string>

#include "engine/scene/object.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class Text;
}

namespace ui {

class UILcText : public UIComponent {
public:
    std::string LcTextId;
    engine::Ref<engine::Text> UGUITextCom;

    // Replaces the text service's lookup (previews, tests); empty uses the service.
    inline static std::function<std::string(const std::string&)> S_TextLookup;
    // Every registered label shows its text again.
    static void OnLanguageChanged();

    void Initialize(UIWnd* form) override;
    void OnAppear() override;
    void OnClose() override;
    void OnDestroy() override;
    void Refresh();

private:
    void Register(bool on);
    static void HookLanguageChanges();
    bool _registered = false;
};

}  // namespace ui
