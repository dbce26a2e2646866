#pragma once
// The texts the player reads, looked up by text id in the table of the current language.
// The table is loaded at start; a copy in the extracted-files directory wins over the one
// packaged with the game, so texts can be corrected without a new build. Listeners hear
// every reload of the language's table.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/singleton.h"
#include "localize/text_section.h"

namespace localize {

class LocalizeMgr : public fw::Singleton<LocalizeMgr> {
public:
    using LanguageChangedCallback = std::function<void()>;

    // The folder of the replacement copies, and the packaged folder of the tables.
    static std::string S_CacheDirPath();
    static constexpr const char* S_TextAssetResDir = "Localize";
    // The language of the game's texts unless the client's --language asks for another.
    static constexpr const char* kDefaultLanguage = "Chinese";
    static constexpr const char* kLanguageSettingKey = "GameLanguage";

    bool Initialize() override;
    void Uninitialize() override;

    // Loads the table of a language (a device language name such as "English"); when there is
    // no table, or it is not valid JSON, the error is logged and the previous table stays.
    void LoadLanguageSection(const std::string& language);
    // Loads the current language's table again, stores its name and tells the listeners.
    void ReloadLanguage();
    // Makes another language current and reloads (the client's --language, a settings choice).
    void ChangeLanguage(const std::string& language);

    // Listeners are called in the order they registered; a key identifies one for removal.
    int AddLanguageChangedCallback(LanguageChangedCallback callback);
    void RemoveLanguageChangedCallback(int key);

    // The text of an id, or "" (an empty id is also logged).
    std::string GetTextById(const std::string& textId) const;

    const std::string& CurLanguage() const { return _curLanguage; }
    const TextSection* LoadedSection() const { return _loadedSection.get(); }

    // The text of an id from the live manager, or "" when there is none (widgets built before
    // or after the manager lives).
    static std::string Text(const std::string& textId);
    // A table value that names a text by its id (a monster's name) as the player reads it; a
    // value that is no id of the table (an older snapshot's own name) stands as it is.
    static std::string TextOrSelf(const std::string& idOrText);

private:
    struct Listener {
        int Key = 0;
        LanguageChangedCallback Callback;
    };

    std::unique_ptr<TextSection> _loadedSection = std::make_unique<TextSection>();
    std::string _curLanguage = "English";
    std::vector<Listener> _languageChangedHandler;
    int _nextListenerKey = 1;
};

}  // namespace localize
