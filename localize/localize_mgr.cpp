#include "localize/localize_mgr.h"

#include <optional>

#include "engine/core/command_line.h"
#include "engine/core/settings.h"
#include "engine/resources/resources.h"
#include "framework/base/lum_log.h"
#include "framework/res/file_util.h"
#include "localize/text_utils.h"

namespace localize {

namespace {

constexpr const char* kReplacementExt = ".bytes";
constexpr const char* kLanguageOption = "--language";

// The language asked for on the command line, or "" (an unknown one is reported).
std::string LanguageOption() {
    std::optional<std::string> asked = engine::CommandLine::Value(kLanguageOption);
    if (!asked || asked->empty()) return "";
    // An unknown name comes back empty, which makes Initialize fall back to kDefaultLanguage just
    // as if the option were absent.
    std::string language = TextUtils::LanguageFromName(*asked);
    if (language.empty()) fw::LumLog::LogW("Unknown language for --language: " + *asked);
    return language;
}

}  // namespace

std::string LocalizeMgr::S_CacheDirPath() {
    return fw::FileUtil::CombinePath(fw::FileUtil::GetIFSExtractPath(), "Localize");
}

bool LocalizeMgr::Initialize() {
    std::string language = LanguageOption();
    _curLanguage = language.empty() ? kDefaultLanguage : language;
    LoadLanguageSection(_curLanguage);
    return true;
}

void LocalizeMgr::Uninitialize() {
    _loadedSection.reset();
    _languageChangedHandler.clear();
}

// The current section is replaced only after a new one has been parsed and mapped, so a failed
// load leaves _loadedSection as it was on entry.
void LocalizeMgr::LoadLanguageSection(const std::string& language) {
    const std::string name = TextUtils::TextFileName(language);
    const std::string replacement = fw::FileUtil::CombinePath(S_CacheDirPath(), name + kReplacementExt);
    if (fw::FileUtil::IsFileExist(replacement)) {
        std::optional<std::string> copy = fw::FileUtil::ReadFileText(replacement);
        // An empty copy is ignored; a damaged one too, after saying so, so that a broken
        // download never leaves the game without its texts.
        if (copy && !copy->empty()) {
            if (std::unique_ptr<TextSection> section = TextSection::FromJson(*copy)) {
                // DoMap runs before the section is put in place, here and for the packaged texts,
                // so lookups never meet an unmapped one.
                section->DoMap();
                _loadedSection = std::move(section);
                return;
            }
            fw::LumLog::LogE("Load Text Json Error :" + replacement);
        }
    }
    std::shared_ptr<engine::ResourceData> packaged =
        engine::Resources::Load(std::string(S_TextAssetResDir) + "/" + name);
    if (!packaged) {
        fw::LumLog::LogE("Load Text Bytes Error :" + name);
        return;
    }
    std::unique_ptr<TextSection> section = TextSection::FromJson(packaged->Bytes);
    if (!section) {
        fw::LumLog::LogE("Load Text Json Error :" + name);
        return;
    }
    section->DoMap();
    _loadedSection = std::move(section);
}

void LocalizeMgr::ReloadLanguage() {
    // Dropped first, so that if loading fails the texts of the previous language do not linger
    // under the new one.
    _loadedSection.reset();
    LoadLanguageSection(_curLanguage);
    engine::Settings::SetString(kLanguageSettingKey, _curLanguage);
    // A listener may remove itself (or another) while it is called: walk a copy.
    std::vector<Listener> listeners = _languageChangedHandler;
    // Listeners come last, when the new texts are in place and can be fetched from inside the
    // callback.
    for (const Listener& listener : listeners) {
        if (listener.Callback) listener.Callback();
    }
}

void LocalizeMgr::ChangeLanguage(const std::string& language) {
    _curLanguage = language;
    ReloadLanguage();
}

int LocalizeMgr::AddLanguageChangedCallback(LanguageChangedCallback callback) {
    // No key is used up for an empty callback; 0 tells the caller that nothing was registered.
    if (!callback) return 0;
    const int key = _nextListenerKey++;
    _languageChangedHandler.push_back({key, std::move(callback)});
    return key;
}

void LocalizeMgr::RemoveLanguageChangedCallback(int key) {
    // A key that is not in the list, such as one already removed, changes nothing.
    std::erase_if(_languageChangedHandler, [key](const Listener& l) { return l.Key == key; });
}

std::string LocalizeMgr::GetTextById(const std::string& textId) const {
    if (textId.empty()) {
        fw::LumLog::LogE("GetTextByURI Error Uri");
        return "";
    }
    // Silent, unlike the empty id above, since the failed load has already logged its error.
    if (!_loadedSection) return "";
    return _loadedSection->GetText(textId);
}

std::string LocalizeMgr::Text(const std::string& textId) {
    // Lets callers ask for a text without checking that the manager exists; they get an empty
    // string when it does not.
    if (!IsValidate()) return "";
    return GetInstance()->GetTextById(textId);
}

std::string LocalizeMgr::TextOrSelf(const std::string& idOrText) {
    if (idOrText.empty()) return idOrText;
    const std::string text = Text(idOrText);
    return text.empty() ? idOrText : text;
}

}  // namespace localize
