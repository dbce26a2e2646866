/*
 * Checks how ResMgr loads, counts, caches and recycles resource records. A request finds or makes
 * a record for its path and adds one to its count; releases take it down again, and records at
 * zero stay cached until unused ones are swept or one is dropped outright. Background requests
 * finish in a later Frame(), and dropped records return to a pool, so a record's address may come
 * to stand for another path. The fixture builds a small content folder, and Clear removes the
 * manager between tests.
 */
#include "framework/res/res_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"

namespace {

namespace fs = std::filesystem;
using fw::ResMgr;
using fw::ResObj;

// A small packaged content folder: a table, a text table and a window layout.
class ResMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("mt_resmgr_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "Cfgs");
        fs::create_directories(_dir / "Lobby");
        std::ofstream(_dir / "Cfgs" / "LevelCfg.json") << "{\"rows\":[]}";
        std::ofstream(_dir / "Cfgs" / "text_English.txt") << "10501\tNetwork error";
        std::ofstream(_dir / "Lobby" / "UILobbyWnd.prefab") << "{\"name\":\"UILobbyWnd\"}";
        engine::Paths::SetContentDir(_dir.string());
        // Comes after the files are written and the content folder is set. TearDown rebuilds again
        // once the folder is reset, so this test's files do not stay known to the engine.
        engine::Resources::Rebuild();
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    }
    void TearDown() override {
        // Goes first so that the manager and its records are gone before the files they were
        // loaded from are deleted.
        fw::SingletonManager::Clear();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        engine::Paths::SetContentDir("");
        engine::Resources::Rebuild();
        fs::remove_all(_dir);
    }
    // One frame of the loop: finished loads are handed over, then components update.
    void Frame() {
        engine::Resources::Update();
        // ResMgr is a component on a scene object, so this tick is what reaches it. Coming after
        // the engine's update, it can take up a load handed over in the same frame.
        engine::Scene::Current().Tick();
    }

    fs::path _dir;
};

TEST_F(ResMgrTest, SamePathInAnyLetterCaseIsOneCountedRecord) {
    ResObj* first = ResMgr::GetResource("Cfgs/LevelCfg");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->HasContent());
    EXPECT_EQ(first->Content()->m_data, "{\"rows\":[]}");
    EXPECT_EQ(first->RefCnt, 1);

    // Letter case does not matter when a record is looked up. The hit raises the count to 2 and
    // leaves OriginPath as the first request spelled it.
    ResObj* second = ResMgr::GetResource("cfgs/LEVELCFG");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->RefCnt, 2);
    EXPECT_EQ(first->OriginPath, "Cfgs/LevelCfg");
    EXPECT_EQ(ResMgr::GetInstance()->Cache().Count(), 1);
}

TEST_F(ResMgrTest, RecordNamesComeFromTheRequestedPath) {
    // The extension is split off the request: Path and Name go without it, and Ext keeps it with
    // its dot.
    ResObj* text = ResMgr::GetResource("Cfgs/text_English.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Path, "Cfgs/text_English");
    EXPECT_EQ(text->Name, "text_English");
    EXPECT_EQ(text->Ext, ".txt");
    EXPECT_EQ(text->Content()->Text(), "10501\tNetwork error");
}

TEST_F(ResMgrTest, ReleasingMoreThanHeldLogsAndNeverGoesBelowZero) {
    ResObj* res = ResMgr::GetResource("Cfgs/LevelCfg");
    ResMgr::GetResource("Cfgs/LevelCfg");
    fw::ResCache& cache = ResMgr::GetInstance()->Cache();
    // Two requests left the count at 2. Remove returns true when the count reaches zero, so the
    // first release gives false and the second true.
    EXPECT_FALSE(cache.Remove(res, false));
    EXPECT_TRUE(cache.Remove(res, false));
    EXPECT_EQ(res->RefCnt, 0);
    EXPECT_TRUE(res->HasContent());  // kept cached until unused resources go

    engine::ConsoleCapture console;
    // The count is already zero, so both calls log an error and leave the record as it was. A
    // count below zero would let a later request look unheld.
    ResMgr::UnloadResource(res, false);
    ResMgr::UnloadResource(res, false);
    EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 2);
    EXPECT_TRUE(console.Contains("Unloading resource [Cfgs/LevelCfg] while its reference count is zero."));
    EXPECT_EQ(res->RefCnt, 0);
    EXPECT_TRUE(ResMgr::GetInstance()->Exists(res));
}

TEST_F(ResMgrTest, UnloadUnusedKeepsHeldAndNamedRecords) {
    ResObj* held = ResMgr::GetResource("Cfgs/LevelCfg");
    ResObj* named = ResMgr::GetResource("Lobby/UILobbyWnd");
    ResObj* unused = ResMgr::GetResource("Cfgs/text_English");
    // After this the three records differ: held has a count of 1, named is at zero but about to be
    // listed, and unused is at zero and not listed.
    ResMgr::UnloadResource(named, false);
    ResMgr::UnloadResource(unused, false);

    fw::VarnObjList<std::string> willUse;
    willUse.Add("lobby/uilobbywnd");
    willUse.Add("Star/Grid/Grid101");
    int pooled = ResObj::PoolCount();
    // A cached record named in willUse is kept even at zero, and its entry is taken off the list.
    // What remains is what still has to be loaded: the lobby window matches without regard to
    // case, and Grid101 stays.
    ResMgr::GetInstance()->UnloadUnusedAssets(willUse);

    EXPECT_TRUE(ResMgr::GetInstance()->Exists(held));
    EXPECT_TRUE(ResMgr::GetInstance()->Exists(named));
    EXPECT_EQ(ResMgr::GetInstance()->Cache().Find("Cfgs/text_English"), nullptr);
    EXPECT_EQ(ResObj::PoolCount(), pooled + 1);
    EXPECT_EQ(willUse.Context, (std::vector<std::string>{"Star/Grid/Grid101"}));

    // The recycled record serves the next new path.
    ResObj* reused = ResMgr::GetResource("Cfgs/text_English");
    // The same address now serves a new request, so a pointer kept past the sweep may point at a
    // live record that belongs to someone else.
    EXPECT_EQ(reused, unused);
    EXPECT_EQ(reused->RefCnt, 1);
}

TEST_F(ResMgrTest, MissingResourceIsReportedAndNotCached) {
    engine::ConsoleCapture console;
    // A failed load logs two lines, one for the engine load and one for the request, and leaves no
    // record behind that a later request could mistake for a loaded one.
    EXPECT_EQ(ResMgr::GetResource("Cfgs/NoSuchCfg"), nullptr);
    EXPECT_EQ(ResMgr::GetResource(""), nullptr);
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Resource.Load Fail:Cfgs/NoSuchCfg"));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Load resource failed, path:Cfgs/NoSuchCfg"));
    EXPECT_EQ(ResMgr::GetInstance()->Cache().Count(), 0);
}

TEST_F(ResMgrTest, BackgroundLoadsFinishOnALaterFrame) {
    ResMgr* mgr = ResMgr::GetInstance();
    auto request = mgr->GetResourceAsync("Lobby/uilobbywnd");
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->isDone);
    // Bounded at three frames, so a load that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 3 && !request->isDone; ++i) Frame();
    ASSERT_TRUE(request->isDone);
    ASSERT_NE(request->resource, nullptr);
    EXPECT_EQ(request->resource->Content()->m_data, "{\"name\":\"UILobbyWnd\"}");

    auto again = mgr->GetResourceAsync("Lobby/UILobbyWnd");  // loaded: done at once
    EXPECT_TRUE(again->isDone);
    EXPECT_EQ(again->resource, request->resource);
    // Both requests hold the record, the one that loaded it and the one that found it ready, so
    // both need a release.
    EXPECT_EQ(request->resource->RefCnt, 2);

    // Unlike GetResource, which returns null for a missing path, the background request hands over
    // a record without content.
    auto missing = mgr->GetResourceAsync("Lobby/Nothing");
    for (int i = 0; i < 3 && !missing->isDone; ++i) Frame();
    ASSERT_TRUE(missing->isDone);
    ASSERT_NE(missing->resource, nullptr);  // held once, without content: the caller releases it
    EXPECT_FALSE(missing->resource->HasContent());
    EXPECT_EQ(missing->resource->RefCnt, 1);
    EXPECT_EQ(mgr->GetResourceAsync(""), nullptr);
}

TEST_F(ResMgrTest, RecordDroppedDuringABackgroundLoadGetsNoContent) {
    ResMgr* mgr = ResMgr::GetInstance();
    auto request = mgr->GetResourceAsync("Cfgs/LevelCfg");
    // The record is in the cache as soon as the request is made, before any content has arrived.
    ResObj* record = mgr->Cache().Find("Cfgs/LevelCfg");
    // With true the record is dropped at once, even though its load is still under way.
    ResMgr::UnloadResource(record, true);
    ResObj* other = ResMgr::GetResource("Cfgs/text_English");  // reuses the dropped record
    for (int i = 0; i < 3 && !request->isDone; ++i) Frame();
    ASSERT_TRUE(request->isDone);
    EXPECT_EQ(request->resource, nullptr);
    // The late load must not write into the record just because the address is the same: it
    // belongs to the text table now, whose content has to survive.
    EXPECT_EQ(other->Content()->Text(), "10501\tNetwork error");
}

TEST_F(ResMgrTest, LivesOnTheSharedHostAndGoesWithClear) {
    ResMgr* mgr = ResMgr::GetInstance();
    engine::GameObject* host = fw::SingletonManager::MonoSingletonGo();
    EXPECT_EQ(mgr->GetGameObject(), host);
    EXPECT_EQ(host->Name(), "MonoSingleton");
    EXPECT_TRUE(host->KeptAcrossScenes());
    ResMgr::GetResource("Cfgs/LevelCfg");

    // The raw pointer cannot be asked anything once the object is destroyed; the Ref can still
    // tell whether it is alive.
    engine::Ref<engine::GameObject> hostRef(host);
    fw::SingletonManager::Clear();
    EXPECT_FALSE(ResMgr::IsValidate());
    EXPECT_FALSE(hostRef.IsAlive());
    ResMgr::UnloadResource(nullptr, false);  // after teardown: no resurrection
    EXPECT_FALSE(ResMgr::IsValidate());
}

}  // namespace
