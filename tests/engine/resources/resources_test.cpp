/*
 * Checks lookup of content files by path without extension, both at once and through requests that
 * finish later. The fixture writes a few files to a temporary directory, points the content
 * directory there and rebuilds the index. That order matters, because the index is a snapshot and
 * a file written after a rebuild stays unknown until the next one.
 */
#include "engine/resources/resources.h"

#include <gtest/gtest.h>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "tests/engine/core/temp_dir.h"

namespace {

using engine::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WriteFileAtomic(_dir / "Cfgs/LevelCfg.json", "{\"rows\":[]}");
        engine::WriteFileAtomic(_dir / "Localize/text_cn.bytes", "\xef\xbb\xbfhello\r\n");
        engine::WriteFileAtomic(_dir / "Star/Grid/Grid101.prefab", "grid");
        engine::WriteFileAtomic(_dir / "Version_Android.txt", "1.0.0\r\n7");
        engine::WriteFileAtomic(_dir / "Cfgs/.hidden", "x");
        engine::WriteFileAtomic(_dir / "Cfgs/NoExt", "plain");
        engine::Paths::SetContentDir(_dir.Path());
        Resources::Rebuild();
    }
    // The members of the fixture are destroyed after this call, so the index has let go of the
    // directory before _dir ends.
    void TearDown() override {
        engine::Paths::SetContentDir("");
        Resources::Rebuild();
    }
    testutil::TempDir _dir;
};

TEST_F(ResourcesTest, LoadsByPathWithoutExtensionIgnoringCase) {
    struct Case {
        const char* path;
        const char* bytes;
    };
    const Case cases[] = {
        {"Cfgs/LevelCfg", "{\"rows\":[]}"},
        {"cfgs/levelcfg", "{\"rows\":[]}"},
        {"CFGS\\LEVELCFG", "{\"rows\":[]}"},
        {"Star/Grid/Grid101", "grid"},  // only the last extension is dropped: "Grid101.prefab" -> "Grid101"
        {"Version_Android", "1.0.0\r\n7"},
        {"Cfgs/NoExt", "plain"},
        {"Localize/text_cn", "\xef\xbb\xbfhello\r\n"},  // raw bytes, byte order mark and all
    };
    for (const Case& c : cases) {
        auto data = Resources::Load(c.path);
        ASSERT_NE(data, nullptr) << c.path;
        EXPECT_EQ(data->Bytes, c.bytes) << c.path;
        // PathKey keeps the caller's spelling, so cfgs/levelcfg stays in lower case, while
        // FilePath has the name as it is on disk.
        EXPECT_EQ(data->PathKey, c.path);
        EXPECT_TRUE(Resources::Exists(c.path)) << c.path;
    }
    EXPECT_EQ(Resources::Load("Cfgs/LevelCfg")->FilePath, _dir / "Cfgs/LevelCfg.json");
    // The extension is dropped when a file is indexed, not when one is asked for, so a request
    // that still carries it misses. Folders, dot files and paths that climb out of the content
    // directory miss too, with a null result.
    for (const char* missing :
         {"", "Cfgs/LevelCfg.json", "Cfgs", "Cfgs/Missing", "Cfgs/.hidden", "../etc/passwd"}) {
        EXPECT_EQ(Resources::Load(missing), nullptr) << missing;
        EXPECT_FALSE(Resources::Exists(missing)) << missing;
    }
    // The folder is matched without regard to case, but the names come back as spelled on disk,
    // and the dot file is left out.
    EXPECT_EQ(Resources::List("cfgs"), (std::vector<std::string>{"Cfgs/LevelCfg", "Cfgs/NoExt"}));
}

// A null result means either still waiting or not found, so IsDone has to be read first. One
// Update finishes both requests, and the miss also reaches done, so a caller that waits for it is
// not left hanging.
TEST_F(ResourcesTest, AsyncLoadsCompleteOnTheNextUpdate) {
    auto found = Resources::LoadAsync("star/grid/grid101");
    auto missing = Resources::LoadAsync("Star/Nothing");
    EXPECT_FALSE(found->IsDone());
    EXPECT_EQ(found->Progress(), 0.0f);
    EXPECT_EQ(found->Result(), nullptr);
    Resources::Update();
    ASSERT_TRUE(found->IsDone());
    EXPECT_EQ(found->Progress(), 1.0f);
    ASSERT_NE(found->Result(), nullptr);
    EXPECT_EQ(found->Result()->Bytes, "grid");
    EXPECT_TRUE(missing->IsDone());  // done, with nothing found
    EXPECT_EQ(missing->Result(), nullptr);
}

TEST_F(ResourcesTest, TheIndexIsBuiltOnceUntilRebuilt) {
    EXPECT_FALSE(Resources::Exists("Later"));
    engine::WriteFileAtomic(_dir / "Later.txt", "x");
    EXPECT_FALSE(Resources::Exists("Later"));
    Resources::Rebuild();
    EXPECT_TRUE(Resources::Exists("Later"));
}

}  // namespace
