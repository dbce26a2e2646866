#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "tests/engine/core/temp_dir.h"

namespace {

TEST(Paths, OverridesWinAndDirectoriesAreCreatedOnFirstUse) {
    testutil::TempDir dir;
    // Folders settled by earlier code in this process must not leak into the lookups below.
    engine::Paths::Reset();
    ::setenv("MT_CACHE_DIR", (dir / "env-cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    ::unsetenv("MT_CONFIG_DIR");
    EXPECT_EQ(engine::Paths::CacheDir(), dir / "env-cache");
    EXPECT_TRUE(engine::DirExists(dir / "env-cache"));
    EXPECT_EQ(engine::Paths::ConfigDir(), dir / "xdg/monstertiles");
    EXPECT_TRUE(engine::DirExists(dir / "xdg/monstertiles"));

    // MT_CACHE_DIR is still set here, so this shows that an explicit folder beats the variable and
    // that the extract folder moves along with it.
    engine::Paths::SetCacheDir(dir / "flag-cache");
    EXPECT_EQ(engine::Paths::CacheDir(), dir / "flag-cache");
    EXPECT_EQ(engine::Paths::ExtractDir(), dir / "flag-cache/Extract");
    EXPECT_TRUE(engine::DirExists(dir / "flag-cache/Extract"));

    // The tests run from the source tree, whose content/ is the packaged content.
    EXPECT_TRUE(engine::DirExists(engine::Paths::ContentDir()));
    EXPECT_EQ(engine::Paths::StreamingDir(), engine::Paths::ContentDir() + "/StreamingAssets");

    ::unsetenv("MT_CACHE_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    engine::Paths::Reset();
    // Join leaves exactly one slash between the parts, whichever side brings it.
    EXPECT_EQ(engine::Paths::Join("a", "/b"), "a/b");
    EXPECT_EQ(engine::Paths::Join("a/", "b"), "a/b");
}

TEST(Paths, AnInstalledGameFindsItsContentBesideItsPrefixThenInTheDataDirectories) {
    testutil::TempDir dir;
    const std::string bin = dir / "usr/bin";
    engine::EnsureDir(bin);
    // A folder of the right name without the tables is not the content.
    engine::EnsureDir(dir / "usr/share/monstertiles");
    engine::EnsureDir(dir / "xdg/monstertiles-server/Cfgs");
    const std::string xdg = "relative/ignored:" + (dir / "none") + ":" + (dir / "xdg");
    EXPECT_EQ(engine::Paths::InstalledContentDir(bin, xdg), dir / "xdg/monstertiles-server");

    engine::EnsureDir(dir / "usr/share/monstertiles/Cfgs");
    EXPECT_EQ(engine::Paths::InstalledContentDir(bin, xdg), dir / "usr/share/monstertiles");
    EXPECT_EQ(engine::Paths::InstalledContentDir(dir / "elsewhere/bin", dir / "none"), "");
}

TEST(Console, LogCallbackSeesEveryLineButNeverItsOwn) {
    engine::ConsoleCapture capture;
    std::vector<std::string> seen;
    // The callback holds a reference to seen, so it has to be detached before the test returns.
    // Its own Log call must not come back to it, or it would recurse without end.
    engine::Console::SetLogCallback([&](engine::ConsoleLevel, std::string_view text) {
        seen.emplace_back(text);
        engine::Console::Log("mirrored");  // a logger writing back through the console
    });
    engine::Console::Warning("w1");
    engine::Console::Error("e1");
    engine::Console::SetLogCallback(nullptr);
    engine::Console::Log("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"w1", "e1"}));
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Log), 3);  // two mirrored lines and "after"
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "e1"));
}

TEST(Console, ColourTagsBecomeTerminalColoursOrGo) {
    struct Case {
        const char* line;
        bool colours;
        const char* shown;
    };
    const Case cases[] = {
        {"--<color=yellow>Init</color> --", true, "--\x1b[33mInit\x1b[0m --"},
        {"--<color=yellow>Init</color> --", false, "--Init --"},
        {"<color=#FF7A1AFF>odd</color>", true, "odd"},  // no terminal colour for it
        {"a < b <color=", true, "a < b <color="},       // not a tag
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Console::ForTerminal(c.line, c.colours), c.shown) << c.line;
}

}  // namespace
