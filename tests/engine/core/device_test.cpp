/*
 * Checks the platform layer: opening web addresses, mapping locales to languages, overriding
 * device state and parsing command-line flags. Device and CommandLine keep static state that
 * outlives a test, so the tests undo what they set. Addresses go to a recording function or to an
 * empty search path, so no browser opens.
 */
#include "engine/core/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/console.h"

namespace {

// Global because RecordOpen is a plain function and can capture nothing.
std::vector<std::string> g_opened;
bool RecordOpen(const std::string& url) {
    g_opened.push_back(url);
    return true;
}

TEST(Device, OpenUrlPassesOnlyPlainWebAddresses) {
    engine::Device::SetUrlOpener(&RecordOpen);
    g_opened.clear();
    engine::ConsoleCapture capture;
    // Other schemes, a missing host, white space inside the address and text that is no address at
    // all are each refused with one error line, which the count below relies on.
    const char* refused[] = {
        "",           "javascript:alert(1)", "file:///etc/passwd", "http://", "https:///path",
        "http://a b", "http://a\nb",         "ftp://host/x",       "--help",  "xdg-open http://a"};
    for (const char* url : refused) EXPECT_FALSE(engine::Device::OpenURL(url)) << url;
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), static_cast<int>(std::size(refused)));

    // Characters that mean something to a shell must reach the opener unchanged. The scheme is
    // matched without regard to case, and the address is not rewritten.
    EXPECT_TRUE(engine::Device::OpenURL("https://example.org/privacy?x=1&y=$(id)"));
    EXPECT_TRUE(engine::Device::OpenURL("HTTP://example.org"));
    EXPECT_EQ(g_opened,
              (std::vector<std::string>{"https://example.org/privacy?x=1&y=$(id)", "HTTP://example.org"}));
    engine::Device::SetUrlOpener(nullptr);
}

// Without a page opener on the machine the address is reported as not opened, not passed off
// as shown.
TEST(Device, OpenUrlWithoutAnOpenerOnThePathReportsTheFailure) {
    const char* old = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // The process id keeps test runs at the same time out of each other's directory.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("mt_no_opener_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    ::setenv("PATH", empty.c_str(), 1);
    engine::ConsoleCapture capture;
    // The result is kept and checked only after PATH is restored.
    const bool opened = engine::Device::OpenURL("https://example.org/terms");
    // A PATH that was not set is unset again, not left as an empty one.
    if (old) {
        ::setenv("PATH", saved.c_str(), 1);
    } else {
        ::unsetenv("PATH");
    }
    std::filesystem::remove_all(empty);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "could not open https://example.org/terms"));
}

TEST(Device, LanguageFromLocale) {
    // The region TW or the script Hant selects Traditional, and zh alone falls back to Simplified.
    // Encoding and modifier are ignored, so pt_BR.utf8@euro is judged by pt. An unlisted language
    // gives Unknown, not English.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh", "ChineseSimplified"},
        {"en_US.UTF-8", "English"},
        {"C", "English"},
        {"POSIX", "English"},
        {"ja_JP", "Japanese"},
        {"pt_BR.utf8@euro", "Portuguese"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(engine::Device::LanguageFromLocale(locale), name) << locale;
}

TEST(Device, OverridesAndQuitRequest) {
    engine::Device::SetReachabilityOverride(engine::NetReachability::NotReachable);
    EXPECT_EQ(engine::Device::InternetReachability(), engine::NetReachability::NotReachable);
    engine::Device::SetReachabilityOverride(std::nullopt);

    engine::Device::SetScreenSize(1080, 1920);
    // With no safe area set, the whole screen counts as one.
    engine::Rect whole = engine::Device::SafeArea();
    EXPECT_EQ(whole, engine::Rect(0, 0, 1080, 1920));
    engine::Device::SetSafeArea(engine::Rect(0, 60, 1080, 1800));
    EXPECT_EQ(engine::Device::SafeArea().y, 60.0f);
    engine::Device::SetSafeArea(engine::Rect());

    // An earlier test may have left a request behind, which would make the check pass by itself.
    engine::Device::ClearQuitRequest();
    engine::Device::Quit();
    EXPECT_TRUE(engine::Device::QuitRequested());
    engine::Device::ClearQuitRequest();
}

TEST(CommandLine, FlagsAndValuesInBothSpellings) {
    const char* argv[] = {"game",    "--headless", "--frames", "10",    "--cache-dir=/x/y",
                          "--width", "--fixed-dt", "-1",       "--seed"};
    // The count must match the array. A value may start with one dash, as -1 does, but a following
    // word with two dashes is taken as the next flag. Names match in full, so --head does not find
    // --headless.
    engine::CommandLine::Set(9, argv);
    EXPECT_TRUE(engine::CommandLine::Has("--headless"));
    EXPECT_TRUE(engine::CommandLine::Has("--cache-dir"));
    EXPECT_FALSE(engine::CommandLine::Has("--head"));
    EXPECT_EQ(engine::CommandLine::Value("--frames"), "10");
    EXPECT_EQ(engine::CommandLine::Value("--cache-dir"), "/x/y");
    EXPECT_EQ(engine::CommandLine::Value("--seed"), std::nullopt);   // no value after it
    EXPECT_EQ(engine::CommandLine::Value("--width"), std::nullopt);  // the next flag is not its value
    EXPECT_EQ(engine::CommandLine::Value("--fixed-dt"), "-1");
    EXPECT_EQ(engine::CommandLine::Value("--missing"), std::nullopt);
    engine::CommandLine::Set({});
}

}  // namespace
