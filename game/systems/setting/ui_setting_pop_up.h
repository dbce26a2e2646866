#pragma once
// The settings window: music and sound switches (kept in the audio channels, not here), the
// text language, a way back to the lobby when opened from a level, and the doors to the
// rating, redeem-code and guide windows and to the privacy and terms pages.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace ui {
class UIButton;
}

namespace game {

class UISettingPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Setting/UISettingPopUp";
    enum Element : int {
        ElemBackLobby = 0,
        ElemMClose = 1,
        ElemMOpen = 2,
        ElemAClose = 3,
        ElemAOpen = 4,
        ElemLoginText = 5,
        ElemPID = 6,
        ElemLangCnSel = 7,
        ElemLangEnSel = 8,
    };
    static constexpr const char* kLoginTextId = "10308";
    // Window action of a language button; its payload is the language's name.
    static constexpr const char* kActionLanguage = "Language";
    static constexpr const char* kLanguageChinese = "Chinese";
    static constexpr const char* kLanguageEnglish = "English";

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    // parameter: bool, show the back-to-lobby button.
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;

    bool IsMusicOnShown() const;
    bool IsSoundOnShown() const;
    bool IsBackLobbyShown() const;

private:
    void OnBackLobby();
    void SwitchMusic();
    void SwitchSound();
    void RefreshSwitches();
    // The texts this window writes itself, and the language buttons' looks.
    void RefreshTexts();

    ui::UIButton* _uiBackLobbyButton = nullptr;
    engine::GameObject* _uiMCloseRectTransform = nullptr;
    engine::GameObject* _uiMOpenRectTransform = nullptr;
    engine::GameObject* _uiACloseRectTransform = nullptr;
    engine::GameObject* _uiAOpenRectTransform = nullptr;
    engine::Text* _uiLoginTextText = nullptr;
    engine::Text* _uiPIDText = nullptr;
    engine::GameObject* _uiLangCnSelRectTransform = nullptr;
    engine::GameObject* _uiLangEnSelRectTransform = nullptr;
    int _languageListener = 0;
};

}  // namespace game
