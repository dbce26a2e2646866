#include "localize/localize_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/resources/resources.h"
#include "framework/base/lum_log.h"
#include "localize/text_utils.h"

namespace {

namespace fs = std::filesystem;
using localize::LocalizeMgr;
using localize::TextUtils;

// Id 10501 is in both tables with different texts, so the text returned for it tells which table
// is in use.
constexpr const char* kCnTable =
    R"({"_entryList":[{"Id":"10501","Value":"网络异常"},{"Id":"10308","Value":"金币不足"}]})";
constexpr const char* kEnTable = R"({"_entryList":[{"Id":"10501","Value":"Network error"}]})";

// A content folder and a cache folder of the test's own, with the tables it asks for.
class LocalizeMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel out of each other's folders.
        _root = fs::temp_directory_path() / ("mt_localize_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        fs::create_directories(_root / "content" / "Localize");
        fs::create_directories(_root / "cache");
        engine::Paths::SetContentDir((_root / "content").string());
        engine::Paths::SetCacheDir((_root / "cache").string());
        engine::Paths::SetConfigDir((_root / "config").string());
        // Settings and resources are read again only after the paths point at the new folders;
        // otherwise they would keep what they took from the old ones.
        engine::Settings::Reload();
        engine::Resources::Rebuild();
        // An empty command line keeps a language option from an earlier test out of this one.
        engine::CommandLine::Set(std::vector<std::string>{});
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    }
    // The manager goes first, while its folders still exist. The paths are reset before settings
    // and resources are read again, so neither refers to the test's folders when these are
    // deleted.
    void TearDown() override {
        LocalizeMgr::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        fw::LumLog::DestroyInstance();
        engine::CommandLine::Set(std::vector<std::string>{});
        engine::Paths::SetContentDir("");
        engine::Paths::SetCacheDir("");
        engine::Paths::SetConfigDir("");
        engine::Settings::Reload();
        engine::Resources::Rebuild();
        fs::remove_all(_root);
    }
    // The temporary stream closes at the end of its statement, so the file is complete when
    // Rebuild looks at the content folder. Call this before the table is loaded.
    void Packaged(const std::string& name, const std::string& text) {
        std::ofstream(_root / "content" / "Localize" / (name + ".json")) << text;
        engine::Resources::Rebuild();
    }
    // Puts a copy into the extracted-files directory, which SetUp does not create, under the
    // extension .bytes instead of .json.
    void Replacement(const std::string& name, const std::string& text) {
        const fs::path dir = LocalizeMgr::S_CacheDirPath();
        fs::create_directories(dir);
        std::ofstream(dir / (name + ".bytes")) << text;
    }

    fs::path _root;
};

TEST(TextUtilsTest, LanguagesMapToTheirTableKeys) {
    // Several languages may share a key, as Catalan does with Spanish. Names without a table key
    // of their own, the empty one included, fall back to English.
    const std::pair<const char*, const char*> cases[] = {
        {"Chinese", "cn"},
        {"ChineseSimplified", "cn"},
        {"ChineseTraditional", "cn-tr"},
        {"Catalan", "es"},
        {"Spanish", "es"},
        {"Dutch", "du"},
        {"Japanese", "jp"},
        {"Korean", "ko"},
        {"English", "en"},
        {"Swedish", "en"},
        {"Unknown", "en"},
        {"", "en"},
    };
    for (const auto& [language, key] : cases)
        EXPECT_EQ(TextUtils::SystemLanguageToKey(language), key) << language;
    EXPECT_EQ(TextUtils::TextFileName("ChineseTraditional"), "text_cn-tr");
    // Takes a table key as well as a language name, in any letter case. An unknown name gives an
    // empty string instead of a fallback, so the caller can report it.
    EXPECT_EQ(TextUtils::LanguageFromName("en"), "English");
    EXPECT_EQ(TextUtils::LanguageFromName("CHINESE"), "Chinese");
    EXPECT_EQ(TextUtils::LanguageFromName("klingon"), "");
}

TEST_F(LocalizeMgrTest, LooksUpTheChineseTableByDefault) {
    Packaged("text_cn", kCnTable);
    engine::ConsoleCapture capture;
    LocalizeMgr* mgr = LocalizeMgr::GetInstance();
    EXPECT_EQ(mgr->CurLanguage(), "Chinese");
    EXPECT_EQ(mgr->GetTextById("10501"), "网络异常");
    EXPECT_EQ(mgr->GetTextById("99999"), "");
    // Checked before the lookup of the empty id, because that one does log an error.
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 0) << "a missing id is not an error";
    EXPECT_EQ(mgr->GetTextById(""), "");
    EXPECT_TRUE(capture.Contains("GetTextByURI Error Uri"));
}

TEST_F(LocalizeMgrTest, ATableValueNamingATextReadsAsThatTextAndAnyOtherAsItself) {
    Packaged("text_cn", kCnTable);
    LocalizeMgr::GetInstance();
    EXPECT_EQ(LocalizeMgr::TextOrSelf("10501"), "网络异常");
    EXPECT_EQ(LocalizeMgr::TextOrSelf("泡泡团"), "泡泡团");
    EXPECT_EQ(LocalizeMgr::TextOrSelf("99999"), "99999");
    EXPECT_EQ(LocalizeMgr::TextOrSelf(""), "");
}

TEST_F(LocalizeMgrTest, FirstEntryOfADuplicateIdWins) {
    Packaged("text_cn",
             R"({"_entryList":[{"Id":"1","Value":"a"},{"Id":"1","Value":"b"},{"Id":"2","Value":"c"}]})");
    // Capturing starts before the manager exists, since the duplicate is reported while the table
    // is loaded.
    engine::ConsoleCapture capture;
    LocalizeMgr* mgr = LocalizeMgr::GetInstance();
    EXPECT_EQ(mgr->GetTextById("1"), "a");
    EXPECT_EQ(mgr->GetTextById("2"), "c");
    EXPECT_TRUE(capture.Contains("Map Text Error Id:1"));
    // The one duplicate accounts for two error lines in total.
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 2);
}

// Which copy of a table is used, by what the extracted-files directory holds.
TEST_F(LocalizeMgrTest, ReplacementCopyWinsUnlessEmptyOrDamaged) {
    struct Case {
        const char* name;
        const char* replacement;  // nullptr: no file
        const char* expected;
        bool reported;
    };
    // An empty copy is passed over in silence, as if there were none. One that breaks off in the
    // middle is reported first, and then the packaged table answers.
    const Case cases[] = {
        {"none", nullptr, "网络异常", false},
        {"newer", R"({"_entryList":[{"Id":"10501","Value":"网络连接失败"}]})", "网络连接失败", false},
        {"empty", "", "网络异常", false},
        {"damaged", R"({"_entryList":[{"Id":"10501",)", "网络异常", true},
    };
    Packaged("text_cn", kCnTable);
    for (const Case& c : cases) {
        // Clears the copy of the previous row; the row without a replacement depends on an empty
        // place.
        fs::remove_all(LocalizeMgr::S_CacheDirPath());
        if (c.replacement != nullptr) Replacement("text_cn", c.replacement);
        engine::ConsoleCapture capture;
        LocalizeMgr* mgr = LocalizeMgr::GetInstance();
        EXPECT_EQ(mgr->GetTextById("10501"), c.expected) << c.name;
        EXPECT_EQ(capture.Contains("Load Text Json Error"), c.reported) << c.name;
        // The next row needs a new instance, because a loaded table would go on answering from
        // memory.
        LocalizeMgr::DestroyInstance();
    }
}

TEST_F(LocalizeMgrTest, TableThatIsNotJsonIsReportedAndAnswersNothing) {
    Packaged("text_cn", "10501\tNetwork error");
    engine::ConsoleCapture capture;
    LocalizeMgr* mgr = LocalizeMgr::GetInstance();
    // With no other copy to fall back on, a lookup gives an empty string instead of failing.
    EXPECT_EQ(mgr->GetTextById("10501"), "");
    EXPECT_TRUE(capture.Contains("Load Text Json Error :text_cn"));
}

TEST_F(LocalizeMgrTest, MissingTableIsReportedAndThePreviousOneStays) {
    Packaged("text_cn", kCnTable);
    LocalizeMgr* mgr = LocalizeMgr::GetInstance();
    engine::ConsoleCapture capture;
    // No text_fr was written to either folder, so the load fails and must leave the Chinese table
    // in use.
    mgr->LoadLanguageSection("French");
    EXPECT_TRUE(capture.Contains("Load Text Bytes Error :text_fr"));
    EXPECT_EQ(mgr->GetTextById("10501"), "网络异常");
}

TEST_F(LocalizeMgrTest, ReloadStoresTheLanguageAndTellsListenersInOrder) {
    Packaged("text_cn", kCnTable);
    Packaged("text_en", kEnTable);
    LocalizeMgr* mgr = LocalizeMgr::GetInstance();
    std::vector<std::string> heard;
    // Looks a text up from within the callback: hearing the English one proves that the new table
    // is in place before listeners are told.
    mgr->AddLanguageChangedCallback([&] { heard.push_back("first:" + mgr->GetTextById("10501")); });
    const int second = mgr->AddLanguageChangedCallback([&] { heard.push_back("second"); });
    mgr->ChangeLanguage("English");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:Network error", "second"}));
    EXPECT_EQ(engine::Settings::GetString(LocalizeMgr::kLanguageSettingKey), "English");
    mgr->RemoveLanguageChangedCallback(second);
    heard.clear();
    // Listeners are told on a reload even though the language is the same; the removed one stays
    // silent.
    mgr->ReloadLanguage();
    EXPECT_EQ(heard, (std::vector<std::string>{"first:Network error"}));
}

TEST_F(LocalizeMgrTest, LanguageOptionChoosesTheTable) {
    Packaged("text_cn", kCnTable);
    Packaged("text_en", kEnTable);
    engine::CommandLine::Set(std::vector<std::string>{"--language", "en"});
    EXPECT_EQ(LocalizeMgr::GetInstance()->GetTextById("10501"), "Network error");
    // The option takes effect when the manager is created, so a changed command line needs a new
    // instance.
    LocalizeMgr::DestroyInstance();
    engine::CommandLine::Set(std::vector<std::string>{"--language=klingon"});
    engine::ConsoleCapture capture;
    // The unknown name is logged as a warning, which the Error threshold from SetUp would hold
    // back.
    fw::LumLog::LogLevel = fw::LumLog::Type::Warning;
    EXPECT_EQ(LocalizeMgr::GetInstance()->GetTextById("10501"), "网络异常");
    EXPECT_TRUE(capture.Contains("Unknown language for --language: klingon"));
}

}  // namespace
