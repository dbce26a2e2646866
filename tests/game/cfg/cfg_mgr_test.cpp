/*
 * Checks how CfgMgr supplies config tables: a file in CfgCache replaces the packaged text when
 * usable, a loaded table is kept until ClearAll, and a damaged override or a missing table leaves
 * an error line. The fixture swaps the packaged-text reader for a map lookup that counts requests,
 * so a test can tell which source was used and how often. Both the reader and the manager are
 * shared static state, which is why TearDown resets them. The last test drops the reader and loads
 * the real content.
 */
#include "game/cfg/cfg_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "game/cfg/grid_cfg.h"
#include "game/cfg/level_cfg.h"
#include "game/cfg/prop_cfg.h"
#include "tests/game/scratch_cache_dir.h"

namespace {

namespace fs = std::filesystem;

// One row whose id and price tell the sources apart: the overrides below use other ids, another
// price for 11, or no price at all.
const char* kPackagedProps =
    R"({"KeyFieldName":"Id","_entryList":[{"Id":11,"Name":30011,"CoinPrice":100,"InitNum":2}]})";

// A scratch cache directory and packaged tables served from memory, counting every request.
class CfgMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WriteOverride opens its file without creating directories, and an ofstream that can't
        // open fails silently, so the directory has to be there first.
        fs::create_directories(_dir / "CfgCache");
        _scratch.LogErrors();
        _packaged["Cfgs/PropCfg"] = kPackagedProps;
        game::CfgMgr::S_PackagedTextReader = [this](const std::string& path) -> std::optional<std::string> {
            // Counted before the lookup, so requests for absent tables show up too.
            ++_requests[path];
            auto it = _packaged.find(path);
            if (it == _packaged.end()) return std::nullopt;
            return it->second;
        };
        _mgr = game::CfgMgr::GetInstance();
        ASSERT_NE(_mgr, nullptr);
    }
    void TearDown() override {
        fw::SingletonManager::Clear();
        // The reader captures this fixture, so it must not stay installed after the test ends.
        game::CfgMgr::S_PackagedTextReader = nullptr;
    }
    void WriteOverride(const std::string& name, const std::string& text) {
        std::ofstream(_dir / "CfgCache" / (name + ".cfg"), std::ios::binary) << text;
    }

    gametest::ScratchCacheDir _scratch{"mt_cfgmgr"};
    // Has to stay below _scratch: members are initialised in declaration order and this one reads
    // it.
    fs::path _dir = _scratch.Path();
    std::map<std::string, std::string> _packaged;
    std::map<std::string, int> _requests;
    game::CfgMgr* _mgr = nullptr;
};

TEST_F(CfgMgrTest, OverrideReplacesThePackagedTableWithoutReadingIt) {
    WriteOverride("PropCfg",
                  R"({"_entryList":[{"Id":12,"CoinPrice":80},{"Id":13,"CoinPrice":60,"Extra":1}]})");
    auto* props = _mgr->GetCfg<game::PropCfg>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(_requests["Cfgs/PropCfg"], 0);
    EXPECT_EQ(props->GetEntryCount(), 2);
    // Row 11 exists only in the packaged text, so finding it here would mean the two sources had
    // been merged.
    EXPECT_EQ(props->GetEntryByKey(11), nullptr);
    ASSERT_NE(props->GetEntryByKey(13), nullptr);
    EXPECT_EQ(props->GetEntryByKey(13)->CoinPrice, 60);
    // Fields the row does not carry read as their defaults.
    EXPECT_EQ(props->GetEntryByKey(12)->Name, 0);
    EXPECT_EQ(props->GetEntryByKey(12)->InitNum, 0);
}

TEST_F(CfgMgrTest, UnusableOverrideFallsBackToThePackagedTable) {
    struct Case {
        const char* label;
        const char* text;  // nullptr: no override file
        bool reported;     // a damaged override leaves an error line
    };
    // A missing or empty file falls back silently, the damaged ones with an error. In the last
    // case a good row 11 without a price precedes the bad element 3; expecting price 100 shows
    // that one bad row discards the whole override.
    for (const Case& c : {Case{"missing", nullptr, false}, Case{"empty", "", false},
                          Case{"not json", "{\"_entryList\":[", true}, Case{"not an object", "[1,2]", true},
                          Case{"rows not a list", "{\"_entryList\":{}}", true},
                          Case{"rows not records", "{\"_entryList\":[{\"Id\":11},3]}", true}}) {
        SCOPED_TRACE(c.label);
        if (c.text) WriteOverride("PropCfg", c.text);
        engine::ConsoleCapture console;
        // The table from the previous case is still held; without this the new override would not
        // be looked at.
        _mgr->ClearAll();
        auto* props = _mgr->GetCfg<game::PropCfg>();
        ASSERT_NE(props, nullptr);
        ASSERT_NE(props->GetEntryByKey(11), nullptr);
        EXPECT_EQ(props->GetEntryByKey(11)->CoinPrice, 100);
        EXPECT_EQ(console.Contains(engine::ConsoleLevel::Error, "Cfg Override Invalid"), c.reported);
        fs::remove(_dir / "CfgCache" / "PropCfg.cfg");
    }
}

TEST_F(CfgMgrTest, EmptyObjectOverrideGivesATableWithoutRows) {
    // An object without a row list is a usable override, unlike the empty file above, so the
    // packaged row 11 must not appear.
    WriteOverride("PropCfg", "{}");
    auto* props = _mgr->GetCfg<game::PropCfg>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->GetEntryCount(), 0);
    EXPECT_EQ(props->GetEntryByKey(11), nullptr);
    EXPECT_EQ(props->GetEntryByIndex(0), nullptr);
}

TEST_F(CfgMgrTest, MissingPackagedTableIsReportedAndRetriedNextTime) {
    engine::ConsoleCapture console;
    EXPECT_EQ(_mgr->GetCfg<game::LevelCfg>(), nullptr);
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Load Cfg Asset Error"));
    _packaged["Cfgs/LevelCfg"] = R"({"_entryList":[{"Id":10001,"Name":"x"}]})";
    auto* levels = _mgr->GetCfg<game::LevelCfg>();
    ASSERT_NE(levels, nullptr);
    // One request for the miss and one for the successful load: a failure is not remembered.
    EXPECT_EQ(_requests["Cfgs/LevelCfg"], 2);
    EXPECT_EQ(levels->GetEntryByKey(10001)->Name, "x");
}

TEST_F(CfgMgrTest, TableIsLoadedOnceUntilClearAll) {
    auto* first = _mgr->GetCfg<game::PropCfg>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(_mgr->GetCfg<game::PropCfg>(), first);
    EXPECT_EQ(_requests["Cfgs/PropCfg"], 1);

    // An override placed meanwhile is seen only after ClearAll.
    WriteOverride("PropCfg", R"({"_entryList":[{"Id":11,"CoinPrice":5}]})");
    EXPECT_EQ(_mgr->GetCfg<game::PropCfg>()->GetEntryByKey(11)->CoinPrice, 100);
    _mgr->ClearAll();
    auto* reloaded = _mgr->GetCfg<game::PropCfg>();
    ASSERT_NE(reloaded, nullptr);
    // Differing addresses prove a reload only while the old table is alive, since freed memory can
    // be handed out again.
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(reloaded->GetEntryByKey(11)->CoinPrice, 5);
    // A holder of the old table still reads it.
    EXPECT_EQ(first->GetEntryByKey(11)->CoinPrice, 100);
}

TEST_F(CfgMgrTest, PackagedGameTablesLoadFromTheContent) {
    // Without a reader CfgMgr uses its own source, so the values below depend on the shipped
    // tables. The level count is a lower bound, which lets levels be added.
    game::CfgMgr::S_PackagedTextReader = nullptr;
    auto* grids = _mgr->GetCfg<game::GridCfg>();
    ASSERT_NE(grids, nullptr);
    ASSERT_NE(grids->GetEntryByKey(101), nullptr);
    EXPECT_EQ(grids->GetEntryByKey(101)->Color, 1);
    auto* levels = _mgr->GetCfg<game::LevelCfg>();
    ASSERT_NE(levels, nullptr);
    EXPECT_GE(levels->GetEntryCount(), 100);
}

}  // namespace
