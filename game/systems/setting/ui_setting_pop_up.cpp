/*
 * Switches music and sound through the audio manager and keeps the window's paired marks in step
 * with the volumes and the language. Audio is changed here directly, while language, page and
 * window choices go to the owner as actions. RefreshTexts runs at opening and again on each
 * language change through a registered listener, which OnUninitialize removes.
 */
#include "game/systems/setting/ui_setting_pop_up.h"

#include "audio/audio_channel_type.h"
#include "audio/audio_mgr.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "framework/event/event_mgr.h"
#include "game/event_args.h"
#include "localize/localize_mgr.h"
#include "ui/widget/ui_button.h"

namespace game {

namespace {

constexpr auto kMusic = static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC);
constexpr auto kUI = static_cast<std::uint32_t>(audio::AudioChannelType::UI);
constexpr auto kEF = static_cast<std::uint32_t>(audio::AudioChannelType::EF);

// A channel is on while its volume is above 0; without the audio manager everything is on.
bool IsChannelOn(std::uint32_t channel) {
    return !audio::AudioMgr::IsValidate() || audio::AudioMgr::GetInstance()->GetVolumeByChannel(channel) > 0;
}

// The two marks are opposites, so they are switched together; either may be missing.
void ShowLook(engine::GameObject* on, engine::GameObject* off, bool isOn) {
    if (on) on->SetActive(isOn);
    if (off) off->SetActive(!isOn);
}

}  // namespace

void UISettingPopUp::OnResourceLoaded() {
    _uiBackLobbyButton = GetComponent<ui::UIButton>(ElemBackLobby);
    _uiMCloseRectTransform = GetGameObject(ElemMClose);
    _uiMOpenRectTransform = GetGameObject(ElemMOpen);
    _uiACloseRectTransform = GetGameObject(ElemAClose);
    _uiAOpenRectTransform = GetGameObject(ElemAOpen);
    _uiLoginTextText = GetComponent<engine::Text>(ElemLoginText);
    _uiPIDText = GetComponent<engine::Text>(ElemPID);
    _uiLangCnSelRectTransform = GetGameObject(ElemLangCnSel);
    _uiLangEnSelRectTransform = GetGameObject(ElemLangEnSel);
}

void UISettingPopUp::OnInitialize(const std::any& parameter) {
    // A parameter that is not a bool gives null here, which hides the lobby button.
    const auto* backLobby = std::any_cast<bool>(&parameter);
    RefreshTexts();
    RefreshSwitches();
    if (_uiBackLobbyButton) {
        const bool show = backLobby != nullptr && *backLobby;
        _uiBackLobbyButton->GetGameObject()->SetActive(show);
        // The click is handled by the callback below rather than by the button's automatic action.
        _uiBackLobbyButton->IsAutoClickAction = false;
        // Cleared before adding, so initializing again does not make one click run OnBackLobby
        // twice.
        _uiBackLobbyButton->onClick.clear();
        if (show) _uiBackLobbyButton->onClick.push_back([this] { OnBackLobby(); });
    }
    // A listener key of 0 means none is registered, which keeps a second initialization from
    // adding another.
    if (localize::LocalizeMgr::IsValidate() && _languageListener == 0) {
        _languageListener =
            localize::LocalizeMgr::GetInstance()->AddLanguageChangedCallback([this] { RefreshTexts(); });
    }
}

void UISettingPopUp::OnUninitialize() {
    if (_uiBackLobbyButton) _uiBackLobbyButton->onClick.clear();
    if (_languageListener != 0 && localize::LocalizeMgr::IsValidate()) {
        localize::LocalizeMgr::GetInstance()->RemoveLanguageChangedCallback(_languageListener);
    }
    // Reset even when the manager is already gone, so a later OnInitialize can register again.
    _languageListener = 0;
}

void UISettingPopUp::OnAction(const std::string& id, const std::any& param) {
    if (id == "Music") {
        SwitchMusic();
    } else if (id == "Audio") {
        SwitchSound();
    } else if (id == "LangCn") {
        // Wrapped in std::string because the owner casts the payload to that exact type.
        SendAction(kActionLanguage, std::string(kLanguageChinese));
    } else if (id == "LangEn") {
        SendAction(kActionLanguage, std::string(kLanguageEnglish));
    } else if (id == "Close" || id == "GoRate" || id == "GoCdKey" || id == "Guide" || id == "Privacy" ||
               id == "Terms") {
        SendAction(id, param);
    }
}

void UISettingPopUp::OnBackLobby() {
    // The owner disposes of this window on Close, so the lines after it use no member.
    SendAction("Close");
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->SendEvent(EventId::SettingBackLobby, nullptr);
}

void UISettingPopUp::SwitchMusic() {
    if (!audio::AudioMgr::IsValidate()) return;
    audio::AudioMgr* sound = audio::AudioMgr::GetInstance();
    const bool wasOn = sound->GetVolumeByChannel(kMusic) > 0;
    // The switch knows only 0 and 1: music at 0.4 goes to 0, and the next tap sets 1, not 0.4.
    sound->SetVolumeByChannel(kMusic, wasOn ? 0.0f : 1.0f);
    ShowLook(_uiMOpenRectTransform, _uiMCloseRectTransform, !wasOn);
}

void UISettingPopUp::SwitchSound() {
    if (!audio::AudioMgr::IsValidate()) return;
    audio::AudioMgr* sound = audio::AudioMgr::GetInstance();
    // The effects channel alone decides the direction. With effects at 0 and interface sounds at
    // 1, a tap sets both to 1.
    const bool wasOn = sound->GetVolumeByChannel(kEF) > 0;
    // Effects and interface sounds switch together.
    const float value = wasOn ? 0.0f : 1.0f;
    sound->SetVolumeByChannel(kEF, value);
    sound->SetVolumeByChannel(kUI, value);
    ShowLook(_uiAOpenRectTransform, _uiACloseRectTransform, !wasOn);
}

void UISettingPopUp::RefreshSwitches() {
    ShowLook(_uiMOpenRectTransform, _uiMCloseRectTransform, IsChannelOn(kMusic));
    // Reads the effects channel for the same reason as SwitchSound: it stands for both.
    ShowLook(_uiAOpenRectTransform, _uiACloseRectTransform, IsChannelOn(kEF));
}

void UISettingPopUp::RefreshTexts() {
    if (_uiPIDText) _uiPIDText->SetText("");
    if (_uiLoginTextText) _uiLoginTextText->SetText(localize::LocalizeMgr::Text(kLoginTextId));
    // Without the manager, or with any language other than English, the Chinese mark is the one
    // shown.
    const bool english = localize::LocalizeMgr::IsValidate() &&
                         localize::LocalizeMgr::GetInstance()->CurLanguage() == kLanguageEnglish;
    ShowLook(_uiLangEnSelRectTransform, _uiLangCnSelRectTransform, english);
}

bool UISettingPopUp::IsMusicOnShown() const {
    // On means the open mark is active and the close mark is not. A missing close mark does not
    // count against it, but a missing open mark gives false.
    return _uiMOpenRectTransform != nullptr && _uiMOpenRectTransform->ActiveSelf() &&
           !(_uiMCloseRectTransform != nullptr && _uiMCloseRectTransform->ActiveSelf());
}

bool UISettingPopUp::IsSoundOnShown() const {
    return _uiAOpenRectTransform != nullptr && _uiAOpenRectTransform->ActiveSelf() &&
           !(_uiACloseRectTransform != nullptr && _uiACloseRectTransform->ActiveSelf());
}

bool UISettingPopUp::IsBackLobbyShown() const {
    // Reads the button's own active flag, the one OnInitialize sets.
    return _uiBackLobbyButton != nullptr && _uiBackLobbyButton->GetGameObject()->ActiveSelf();
}

}  // namespace game
