/*
 * Drives AssetMgr against a small content folder written to a temporary directory: loading,
 * release, the instance cache, type checks, window and view classes, and background loads. A test
 * calls the manager or its loader, runs frames where work is deferred, then compares handles,
 * cache counts and the RefCnt of the resources beneath. Failures are recognised by the console
 * text a ConsoleCapture collects, so changing a message breaks tests here. Singletons, paths and
 * static counters are shared by the process, which is why SetUp and TearDown set and clear them
 * around each test.
 */
#include "asset/asset_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "asset/asset_class_factory.h"
#include "asset/asset_content.h"
#include "asset/asset_loader.h"
#include "asset/asset_processor.h"
#include "engine/anim/animation_player.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/input/box_collider_2d.h"
#include "engine/input/slider.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/sprite_library.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"
#include "framework/res/res_mgr.h"

namespace asset {
namespace {

namespace fs = std::filesystem;

// Separate counters tell the C++ object's life (Constructed, Freed) from the callbacks of the form
// (Created, Destroyed), which differ when a window is reused. They are static, so they can be read
// after the window is gone, and SetUp must zero them.
class TestWnd : public UIWndAsset {
public:
    static inline int Created = 0;
    static inline int Destroyed = 0;
    static inline int Constructed = 0;
    static inline int Freed = 0;
    TestWnd() { ++Constructed; }
    ~TestWnd() override { ++Freed; }
    std::weak_ptr<BaseAsset> Self;  // as a window keeps its own handle to give itself back
    std::string GetPath() const override { return "Lobby/UITestWnd"; }
    void OnFormAssetCreate() override { ++Created; }
    void OnFormAssetDestroy() override { ++Destroyed; }
};

// Counts its create callbacks in a static, so that a reused view shows up as a second callback on
// the same object.
class TestView : public UIViewAsset {
public:
    static inline int Created = 0;
    std::string GetPath() const override { return "Lobby/UITestView"; }
    void OnViewAssetCreate() override { ++Created; }
};

// Keeps the name and result of each report in the order they arrive. Tests hand the loader its
// plain address, so it has to stay alive until its loads have reported or been cancelled.
struct Recorder : IAssetLoadCallback {
    std::vector<std::pair<std::string, int>> Calls;
    void OnLoadAssetCompleted(const std::string& name, int result, fw::ResObj*) override {
        Calls.emplace_back(name, result);
    }
};

// A small content folder: a cell graphic, a window, sprite and atlas references, a broken prefab.
class AssetMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep apart the folders of tests that run at the same time.
        _dir = fs::temp_directory_path() / ("mt_asset_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        // The root's position (1, 2, 0) and scale 0.5 are the values the cache test expects back.
        // Body is inactive, so finding its renderer shows that the search covers inactive
        // children.
        Write("Star/Grid/Grid101.prefab",
              R"({"name": "Grid101", "transform": {"position": [1, 2, 0], "scale": [0.5, 0.5, 1]},
            "components": [{"type": "PrefabLink", "Elements": [{"object": "Body", "component": "SpriteRenderer"}]}],
            "children": [{"name": "Body", "active": false, "components": [{"type": "SpriteRenderer", "Sprite": "DynIcon/1"}]}]})");
        Write("Lobby/UITestWnd.prefab", R"({"name": "UITestWnd", "rect": {"sizeDelta": [720, 1280]}})");
        Write("Icons/Coin.json", R"({"kind": "sprite", "sprite": "DynIcon/1"})");
        Write("Icons/CoinTex.json", R"({"kind": "texture", "sprite": "DynIcon/1"})");
        Write("Icons/Atlas.json", R"({"kind": "atlas", "atlas": "DynIcon"})");
        // Ends in the middle of the object, so the file is found but its JSON does not parse.
        Write("Broken.prefab", R"({"name": )");
        // The two figures differ in the root's rect alone, which is what decides whether the
        // player counts as a scene or an interface one.
        Write("Figure.prefab", R"({"name": "Figure", "components": [{"type": "AnimationPlayer"}]})");
        Write(
            "Lobby/Figure.prefab",
            R"({"name": "Figure", "rect": {"sizeDelta": [100, 100]}, "components": [{"type": "AnimationPlayer"}]})");
        Write("Lobby/UITestView.prefab", R"({"name": "UITestView", "rect": {"sizeDelta": [100, 50]}})");
        engine::Paths::SetContentDir(_dir.string());
        engine::Resources::Rebuild();
        // The sprites come from the source tree's art, as the temporary folder holds only
        // references to them.
        engine::SpriteLibrary::Instance().SetArtDir(std::string(MT_SOURCE_ROOT_FOR_TESTS) + "/content/Art");
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        TestWnd::Created = TestWnd::Destroyed = TestWnd::Constructed = TestWnd::Freed = 0;
        TestView::Created = 0;
        mgr = AssetMgr::GetInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use mgr
        // without checking it.
        ASSERT_NE(mgr, nullptr);
        ASSERT_NE(fw::ResMgr::GetInstance(), nullptr);
    }
    void TearDown() override {
        // The singletons go first, while the scene and the content their assets use are still
        // there. The global paths, log level and content cache are then put back, so that the next
        // test does not see this one's folder.
        fw::SingletonManager::Clear();
        engine::Scene::Current().Reset();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        engine::Paths::SetContentDir("");
        engine::Resources::Rebuild();
        engine::SpriteLibrary::Instance().SetArtDir("");
        AssetContentReader::ClearCache();
        fs::remove_all(_dir);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((_dir / rel).parent_path());
        std::ofstream(_dir / rel) << text;
    }
    // One frame is a resource update followed by a scene tick. Background loads need both, and
    // some tests tick the scene alone to hold a resource load in its pending state.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Resources::Update();
            engine::Scene::Current().Tick();
        }
    }
    // Counts the instances lying idle in the cache; one that is handed out again drops out of the
    // count.
    int Cached(const std::string& name) { return mgr->GetHolder()->GetCacheCount(name); }

    fs::path _dir;
    AssetMgr* mgr = nullptr;
};

TEST_F(AssetMgrTest, ReleasedInstanceComesBackFromTheCacheAtItsFirstTransform) {
    auto first = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache);
    ASSERT_NE(first, nullptr);
    engine::GameObject* go = first->Go();
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->ActiveSelf());  // handed out inactive; the user places and shows it
    EXPECT_EQ(first->OrignalPosition, engine::Vector3(1, 2, 0));
    ASSERT_NE(first->RootPLink.Get(), nullptr);
    EXPECT_NE(first->RootPLink->Get<engine::SpriteRenderer>(0), nullptr);

    // Moved and scaled away from the prefab's values, so the checks after the second load prove
    // that the transform was reset.
    go->SetActive(true);
    first->Tf()->SetLocalPosition({9, 9, 9});
    first->Tf()->SetLocalScale({3, 3, 3});
    mgr->Unload(first);
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 1);
    EXPECT_FALSE(go->ActiveSelf());
    // A cached instance stays in the scene, inactive and parked under the AssetCache object.
    EXPECT_EQ(go->Parent()->Name(), "AssetCache");

    auto again = mgr->LoadInstantiateAsset("star/grid/GRID101", kLifeCache);  // letter case is ignored
    ASSERT_NE(again, nullptr);
    // Both the record and its game object are the same ones, so nothing was instantiated anew for
    // the second load.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Go(), go);
    EXPECT_EQ(again->Tf()->LocalPosition(), engine::Vector3(1, 2, 0));
    EXPECT_EQ(again->Tf()->LocalScale(), engine::Vector3(0.5f, 0.5f, 1));
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 0);
}

TEST_F(AssetMgrTest, LifeTwoDestroysOnRelease) {
    auto first = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeDestroy);
    ASSERT_NE(first, nullptr);
    // A Ref can still be asked IsAlive after the object is destroyed, where a plain pointer would
    // dangle.
    engine::Ref<engine::GameObject> go = first->Go();
    mgr->Unload(first);
    Frames(1);  // destruction happens at the end of the frame
    EXPECT_FALSE(go.IsAlive());
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 0);
    auto second = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeDestroy);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Go(), nullptr);
    // The record object itself is reused by the class factory.
    EXPECT_EQ(second, first);
}

TEST_F(AssetMgrTest, LastReleasedIsReusedFirstAndDoubleReleaseChangesNothing) {
    auto a = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache);
    auto b = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Go(), b->Go());
    // Released in the order a, b, so the loads at the end must give b and then a.
    mgr->Unload(a);
    mgr->Unload(b);
    {
        engine::ConsoleCapture capture;
        // b already lies in the cache. Were it added a second time, two later loads could receive
        // the same instance; the count of 2 shows that it was not.
        mgr->Unload(b);
        EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error,
                                     "AssetHolder.Unload : can't find asset - Star/Grid/Grid101"));
    }
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 2);
    EXPECT_EQ(mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache), b);
    EXPECT_EQ(mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache), a);
}

// A handle kept after its release is stale: releasing it again must not touch the record's
// next owner, whether the record came back through the class factory or the cache.
TEST_F(AssetMgrTest, StaleHandleReleasedAgainChangesNothing) {
    for (int life : {kLifeDestroy, kLifeCache}) {
        SCOPED_TRACE(life);
        auto stale = mgr->LoadInstantiateAsset("Star/Grid/Grid101", life);
        ASSERT_NE(stale, nullptr);
        // Each call makes its own capture, so the message found belongs to this release and not to
        // an earlier one.
        auto releaseStale = [&] {
            engine::ConsoleCapture capture;
            mgr->Unload(stale);
            EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error,
                                         "AssetHolder.Unload : can't find asset - Star/Grid/Grid101"));
        };
        mgr->Unload(stale);
        Frames(1);
        releaseStale();  // named, though the record given back was wiped
        auto owner = mgr->LoadInstantiateAsset("Star/Grid/Grid101", life);
        ASSERT_NE(owner, nullptr);
        // The rest of the test depends on this: the stale handle could only harm the new owner if
        // both point to one record.
        ASSERT_EQ(owner.get(), stale.get());  // the same record serves the new owner
        engine::Ref<engine::GameObject> go = owner->Go();
        releaseStale();
        Frames(1);
        // One in use and none cached: the stale release neither ended the owner's use nor put its
        // instance into the cache. The frame before gave a deferred destruction time to show.
        EXPECT_EQ(mgr->GetHolder()->UsingCount(), 1);
        EXPECT_EQ(Cached("Star/Grid/Grid101"), 0);
        EXPECT_TRUE(go.IsAlive());
        EXPECT_EQ(owner->Go(), go.Get());
        mgr->Unload(owner);
        EXPECT_EQ(mgr->GetHolder()->UsingCount(), 0);
    }
}

TEST_F(AssetMgrTest, TypeMismatchGivesTheCachedOneBack) {
    // Loading and releasing at once leaves one cached record of the instance type under this name.
    mgr->Unload(mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache));
    engine::ConsoleCapture capture;
    // The same name is now asked for as a model. The cached record does not fit and is refused,
    // and the count of 1 below shows it went back to the cache instead of being lost.
    EXPECT_EQ(mgr->LoadAsset(AssetTypeModel, "Star/Grid/Grid101", kLifeCache, false), nullptr);
    EXPECT_TRUE(capture.Contains("AssetService.LoadAsset : type mismatch - Star/Grid/Grid101, type - 3;1"));
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 1);
}

TEST_F(AssetMgrTest, ModelAndSkeletonKindsFindTheirParts) {
    auto model = std::dynamic_pointer_cast<ModelAsset>(
        mgr->LoadAsset(AssetTypeModel, "Star/Grid/Grid101", kLifeCache, false));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Render.size(), 1u);  // the inactive body counts
    mgr->Unload(model);

    // A figure's player is the scene one or the interface one, as its root lies.
    for (const char* path : {"Figure", "Lobby/Figure"}) {
        SCOPED_TRACE(path);
        // Lobby/Figure, with a rect on its root, must fill Sg and leave Sa empty; Figure, without
        // one, the reverse. Checking both members catches a player stored in the wrong one or in
        // both.
        const bool onCanvas = std::string(path) != "Figure";
        auto figure = std::dynamic_pointer_cast<SkeletonAsset>(
            mgr->LoadAsset(AssetTypeSkeleton, path, kLifeDestroy, false));
        ASSERT_NE(figure, nullptr);
        engine::AnimationPlayer* player = figure->Go()->GetComponent<engine::AnimationPlayer>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(figure->Sa.Get(), onCanvas ? nullptr : player);
        EXPECT_EQ(figure->Sg.Get(), onCanvas ? player : nullptr);
        mgr->Unload(figure);
    }
}

TEST_F(AssetMgrTest, SpritesTexturesAndAtlases) {
    auto sprite = mgr->LoadSpriteAsset("Icons/Coin", kLifeCache);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->SpriteObj, nullptr);
    // A pointer that is not null would not be enough, as a placeholder is a sprite object too.
    EXPECT_FALSE(sprite->SpriteObj->IsPlaceholder);

    auto tex = mgr->LoadSpriteAsset("Icons/CoinTex", kLifeCache);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->SpriteObj, nullptr);
    // CoinTex names the same sprite as Coin but asks for the texture kind, which gives a sprite
    // covering the whole texture from X 0, with its pivot in the centre.
    EXPECT_EQ(tex->SpriteObj->X, 0.0f);
    EXPECT_EQ(tex->SpriteObj->W, static_cast<float>(tex->SpriteObj->Tex->Width));
    EXPECT_EQ(tex->SpriteObj->H, static_cast<float>(tex->SpriteObj->Tex->Height));
    EXPECT_EQ(tex->SpriteObj->PivotX, 0.5f);
    EXPECT_EQ(tex->SpriteObj->PivotY, 0.5f);

    auto atlas = mgr->LoadSpriteAtlasAsset("Icons/Atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->GetSpriteByName("1"), nullptr);
    EXPECT_EQ(atlas->GetSpriteByName("no such"), nullptr);

    engine::ConsoleCapture capture;
    // The resource exists but is a prefab, so the load gets as far as creation and is refused
    // there for its kind.
    EXPECT_EQ(mgr->LoadSpriteAsset("Star/Grid/Grid101", kLifeCache), nullptr);
    EXPECT_TRUE(
        capture.Contains("AssetProcessor.ProcessCreate : resource is not Sprite - Star/Grid/Grid101"));
}

// A record of another class than its type asks for is refused, naming the record, on both ends
// of its life.
TEST_F(AssetMgrTest, RecordOfTheWrongClassIsRefused) {
    // The two messages are kept apart because audio and view word them differently: "audioclip"
    // and "uiasset" on creation, "audio" and "ui" on destruction.
    struct Case {
        int Type;
        const char* Create;
        const char* Destroy;
    };
    const Case cases[] = {
        {AssetTypeModel, "type is not model", "type is not model"},
        {AssetTypeAudio, "type is not audioclip", "type is not audio"},
        {AssetTypeSprite, "type is not SpriteAsset", "type is not SpriteAsset"},
        {AssetTypeSpriteAtlas, "type is not SpriteAtlasAsset", "type is not SpriteAtlasAsset"},
        {AssetTypeSkeleton, "type is not SkeletonAsset", "type is not SkeletonAsset"},
        {AssetTypeView, "type is not uiasset", "type is not ui"},
        {AssetTypeWindow, "type is not object", "type is not object"},
    };
    fw::ResObj* res = fw::ResMgr::GetResource("Icons/Coin");
    ASSERT_NE(res, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        // A plain BaseAsset is none of the derived classes, so each type in the table finds the
        // wrong class. Type, name and resource are filled in by hand because the record skips the
        // manager and goes straight to the processor.
        auto ba = std::make_shared<BaseAsset>();
        ba->BaseData.Type = c.Type;
        ba->BaseData.Name = "Icons/Coin";
        ba->Resource = res;
        engine::ConsoleCapture capture;
        EXPECT_FALSE(AssetProcessor::ProcessCreate(ba));
        EXPECT_TRUE(
            capture.Contains(std::string("AssetProcessor.ProcessCreate : ") + c.Create + " - Icons/Coin"));
        EXPECT_EQ(ba->Go(), nullptr);
        EXPECT_FALSE(AssetProcessor::ProcessDestroy(ba));
        EXPECT_TRUE(
            capture.Contains(std::string("AssetProcessor.ProcessDestroy : ") + c.Destroy + " - Icons/Coin"));
    }
    // Balances the GetResource above; these records never passed through the holder, so no Unload
    // does it for them.
    fw::ResMgr::UnloadResource(res, true);
}

// The service knows every kind the drawing client has, input ones included, so a window with
// a slider loads the same in a test or tool as in the game.
TEST_F(AssetMgrTest, PrefabsMayNameTheInputKinds) {
    Write("Lobby/UIInputWnd.prefab", R"({"name": "UIInputWnd", "rect": {"sizeDelta": [720, 1280]},
        "components": [{"type": "EventSystem"}, {"type": "GraphicRaycaster"}],
        "children": [
          {"name": "Hp", "rect": {"sizeDelta": [300, 40]},
           "components": [{"type": "Slider", "FillRect": {"object": "Hp/Fill"}, "Value": 0.5}],
           "children": [{"name": "Fill", "rect": {}}]},
          {"name": "List", "rect": {}, "components": [{"type": "ScrollRect", "Content": {"object": "List"}}]},
          {"name": "Code", "rect": {}, "components": [{"type": "Text"}, {"type": "InputField"}]},
          {"name": "Cell", "components": [{"type": "BoxCollider2D", "Size": [0.66, 0.66]}]}]})");
    // The prefab was written after SetUp had built the resource index, so the index is built again
    // before the load.
    engine::Resources::Rebuild();
    engine::ConsoleCapture capture;
    auto wnd = mgr->LoadInstantiateAsset("Lobby/UIInputWnd", kLifeCache);
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(capture.Contains("unknown component"));
    auto* slider = wnd->Go()->FindChild("Hp")->GetComponent<engine::Slider>();
    ASSERT_NE(slider, nullptr);
    // FillRect is given as the path Hp/Fill; a set reference shows that the path was resolved to
    // the child.
    EXPECT_NE(slider->FillRect.Get(), nullptr);
    EXPECT_NE(wnd->Go()->FindChild("Cell")->GetComponent<engine::BoxCollider2D>(), nullptr);
}

TEST_F(AssetMgrTest, MissingAndBrokenResourcesGiveNothing) {
    engine::ConsoleCapture capture;
    EXPECT_EQ(mgr->LoadInstantiateAsset("Nowhere/Thing", kLifeCache), nullptr);
    EXPECT_TRUE(capture.Contains("AssetHolder.Load : failed to load resource - Nowhere/Thing"));
    EXPECT_TRUE(capture.Contains("AssetService.LoadAsset : failed to load asset - Nowhere/Thing"));
    // Unlike the missing path, this file is found and fails one step later, when it is
    // instantiated. By then a resource has been taken, so this is the case that could leave one
    // held.
    EXPECT_EQ(mgr->LoadInstantiateAsset("Broken", kLifeCache), nullptr);
    EXPECT_TRUE(capture.Contains("Broken: invalid JSON"));
    EXPECT_TRUE(capture.Contains("AssetProcessor.Instantiate : failed to instantiate - Broken"));
    EXPECT_EQ(mgr->GetHolder()->UsingCount(), 0);
    // The failed loads hold no resource.
    fw::ResObj* broken = fw::ResMgr::GetInstance()->Cache().Find("Broken");
    // The resource may have left the cache or still lie there unused; what must not remain is a
    // count from the failed load.
    EXPECT_TRUE(broken == nullptr || broken->RefCnt == 0);
}

TEST_F(AssetMgrTest, WindowsAreReusedByClassAndToldOfTheirLife) {
    auto wnd = mgr->LoadFormAsset<TestWnd>(kLifeCache);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(TestWnd::Created, 1);
    EXPECT_EQ(wnd->Go()->Name(), "UITestWnd");
    mgr->Unload(wnd);
    // Although kLifeDestroy is passed here, the release below brings no destroy callback; that
    // comes with Clear.
    auto again = mgr->LoadFormAsset<TestWnd>(kLifeDestroy);
    EXPECT_EQ(again, wnd);  // the cached window, not the one just constructed
    // Two objects were constructed though one window serves both loads: the second was made for
    // the request and not used. Created also reaches 2, as the reused window gets its create
    // callback again.
    EXPECT_EQ(TestWnd::Constructed, 2);
    EXPECT_EQ(TestWnd::Created, 2);
    // A cached window is told it goes when the service shuts down.
    mgr->Unload(again);
    EXPECT_EQ(TestWnd::Destroyed, 0);
    // Takes the manager down before TearDown does, so mgr must not be used after this line.
    fw::SingletonManager::Clear();
    EXPECT_EQ(TestWnd::Destroyed, 1);
}

// A window holding a weak reference to its own handle is freed once its last handle goes.
TEST_F(AssetMgrTest, ReleasedWindowIsFreedDespiteItsWeakSelfReference) {
    auto wnd = mgr->LoadFormAsset<TestWnd>(kLifeDestroy);
    ASSERT_NE(wnd, nullptr);
    // Self is a weak_ptr; a shared one would make the window own itself, and it would never be
    // freed.
    wnd->Self = wnd;
    mgr->Unload(wnd);
    // After the release this is the last handle, so the reset runs the destructor at once. A
    // window is thus not kept for reuse as the instance record in LifeTwoDestroysOnRelease is.
    wnd.reset();
    EXPECT_EQ(TestWnd::Constructed, 1);
    EXPECT_EQ(TestWnd::Freed, 1);
}

// Window and view classes are cached and reported under their readable names.
TEST_F(AssetMgrTest, ViewsAreMadeCachedAndNamedByTheirClass) {
    EXPECT_EQ(AssetMgr::TypeName<TestView>(), "asset::(anonymous namespace)::TestView");
    auto view = mgr->LoadViewAsset<TestView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TestView::Created, 1);
    EXPECT_EQ(view->Go()->Name(), "UITestView");
    mgr->Unload(view);
    // The cache key is the class name and not the prefab path, so the count is asked for by
    // TypeName.
    EXPECT_EQ(Cached(AssetMgr::TypeName<TestView>()), 1);  // views are always kept
    EXPECT_EQ(mgr->LoadViewAsset<TestView>(), view);
    EXPECT_EQ(TestView::Created, 2);

    // Its path names no prefab, so the load fails. The message is matched only up to the
    // namespace, which leaves the spelling of a local class's name open.
    struct NoRoot : UIWndAsset {
        std::string GetPath() const override { return "Nowhere/Wnd"; }
    };
    engine::ConsoleCapture capture;
    EXPECT_EQ(mgr->LoadFormAsset<NoRoot>(kLifeCache), nullptr);
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error,
                                 "failed to load asset - asset::(anonymous namespace)::"));
}

TEST_F(AssetMgrTest, BackgroundLoadFillsTheCacheAndReports) {
    Recorder rec;
    // The last argument is the number of instances wanted in the cache. Two of them still give a
    // single report, sent when the request is complete.
    mgr->LoadAsyn(AssetTypeInstance, "Star/Grid/Grid101", &rec, kLifeCache, 2);
    mgr->LoadAsyn(AssetTypeInstance, "Nowhere/Thing", &rec, kLifeCache, 1);
    Frames(20);
    // The two requests may finish in either order; sorting by name puts Nowhere/Thing first. It
    // reports 2 for the missing resource, while the successful load reports 0.
    std::sort(rec.Calls.begin(), rec.Calls.end());
    ASSERT_EQ(rec.Calls.size(), 2u);
    EXPECT_EQ(rec.Calls[0], (std::pair<std::string, int>{"Nowhere/Thing", 2}));
    EXPECT_EQ(rec.Calls[1], (std::pair<std::string, int>{"Star/Grid/Grid101", 0}));
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 2);
    // One holder per cached instance: no load was started twice or left holding its resource.
    ASSERT_NE(fw::ResMgr::GetInstance()->Cache().Find("Star/Grid/Grid101"), nullptr);
    EXPECT_EQ(fw::ResMgr::GetInstance()->Cache().Find("Star/Grid/Grid101")->RefCnt, 2);

    // Already satisfied: reported without loading anything.
    rec.Calls.clear();
    mgr->LoadAsyn(AssetTypeInstance, "star/grid/grid101", &rec, kLifeCache, 2);
    Frames(1);
    EXPECT_EQ(mgr->GetLoader()->RequestingCount(), 0);
    Frames(5);
    ASSERT_EQ(rec.Calls.size(), 1u);
    EXPECT_EQ(rec.Calls[0].second, 0);

    // Instances loaded in the background are ordinary cache entries: taking one of the two leaves
    // one.
    auto ba = mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache);
    ASSERT_NE(ba, nullptr);
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 1);
}

TEST_F(AssetMgrTest, CancelledLoadReleasesItsResourceAndStaysSilent) {
    Recorder rec;
    mgr->LoadAsyn(AssetTypeInstance, "Star/Grid/Grid101", &rec, kLifeCache, 1);
    // Admission, then the resource load starts.
    for (int i = 0; i < 10 && !(mgr->GetLoader()->RequestingCount() == 1 &&
                                fw::ResMgr::GetInstance()->PendingLoadCount() == 1);
         ++i) {
        // Ticks the scene without Resources::Update, so the loop can stop with the resource load
        // started but not finished. The limit of ten keeps a load that never starts from hanging
        // the test.
        engine::Scene::Current().Tick();
    }
    ASSERT_EQ(fw::ResMgr::GetInstance()->PendingLoadCount(), 1);
    mgr->CancelAsyn(&rec, "STAR/Grid/Grid101");
    EXPECT_EQ(mgr->GetLoader()->RequestingCount(), 0);
    // The request is gone at once, but its resource load is still in flight. It is kept as a
    // discard request until it lands, which is why frames have to run before the resource is
    // checked.
    EXPECT_TRUE(mgr->GetLoader()->HasDiscardRequest());
    Frames(5);
    EXPECT_FALSE(mgr->GetLoader()->HasDiscardRequest());
    EXPECT_TRUE(rec.Calls.empty());
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 0);
    fw::ResObj* res = fw::ResMgr::GetInstance()->Cache().Find("Star/Grid/Grid101");
    EXPECT_TRUE(res == nullptr || res->RefCnt == 0);
}

// A cancel is final even between the two instances of a count of 2, and a callback that
// cancels in its destructor is never called once it is gone.
TEST_F(AssetMgrTest, CancelAfterTheFirstOfTwoInstancesIsFinal) {
    // Heard points to a counter outside the object, so calls can still be counted after it is
    // destroyed. Mgr has to be set before that, as the destructor cancels through it.
    struct CancelsWhenGone : Recorder {
        AssetMgr* Mgr = nullptr;
        int* Heard = nullptr;
        void OnLoadAssetCompleted(const std::string&, int, fw::ResObj*) override { ++*Heard; }
        ~CancelsWhenGone() override { Mgr->CancelAsyn(this, ""); }
    };
    int heard = 0;
    auto rec = std::make_unique<CancelsWhenGone>();
    rec->Mgr = mgr;
    rec->Heard = &heard;
    mgr->LoadAsyn(AssetTypeInstance, "Star/Grid/Grid101", rec.get(), kLifeCache, 2);
    // Stops at the first frame that shows a cached instance. The ASSERT after it makes sure that
    // the second is still to come, as the cancel would otherwise have nothing to prove.
    for (int i = 0; i < 20 && Cached("Star/Grid/Grid101") == 0; ++i) Frames(1);
    ASSERT_EQ(Cached("Star/Grid/Grid101"), 1);
    rec.reset();
    Frames(20);
    // The request never completed, so there is no report. The first instance was finished before
    // the cancel and stays cached, and the RefCnt of 1 is its own hold on the resource.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(Cached("Star/Grid/Grid101"), 1);
    EXPECT_EQ(fw::ResMgr::GetInstance()->Cache().Find("Star/Grid/Grid101")->RefCnt, 1);
}

// Two loads abandoned one after the other, the older still in flight: both give their
// resources back once they land.
TEST_F(AssetMgrTest, EveryAbandonedLoadGivesItsResourceBack) {
    Recorder rec;
    mgr->LoadAsyn(AssetTypeInstance, "Star/Grid/Grid101", &rec, kLifeCache, 2);
    mgr->LoadAsyn(AssetTypeInstance, "Lobby/UITestWnd", &rec, kLifeCache, 1);
    for (int i = 0; i < 20 && Cached("Star/Grid/Grid101") == 0; ++i) Frames(1);
    ASSERT_EQ(Cached("Star/Grid/Grid101"), 1);
    // The second instance's load is ready at once; the window's has just started.
    engine::Scene::Current().Tick();
    // Two requests are under way but only one resource load is pending, the window's; this is the
    // state the two cancels need.
    ASSERT_EQ(mgr->GetLoader()->RequestingCount(), 2);
    ASSERT_EQ(fw::ResMgr::GetInstance()->PendingLoadCount(), 1);
    engine::ConsoleCapture capture;
    // This cancel leaves a discard request waiting for the window's load. The next one meets it
    // and logs the error expected below, yet neither resource may be lost by that.
    mgr->CancelAsyn(&rec, "Lobby/UITestWnd");
    mgr->CancelAsyn(&rec, "Star/Grid/Grid101");
    EXPECT_TRUE(
        capture.Contains(engine::ConsoleLevel::Error, "Loader.ClearTask : _resourceDiscardRequest != null"));
    Frames(5);
    EXPECT_FALSE(mgr->GetLoader()->HasDiscardRequest());
    EXPECT_TRUE(rec.Calls.empty());
    fw::ResObj* wnd = fw::ResMgr::GetInstance()->Cache().Find("Lobby/UITestWnd");
    EXPECT_TRUE(wnd == nullptr || wnd->RefCnt == 0);
    EXPECT_EQ(fw::ResMgr::GetInstance()->Cache().Find("Star/Grid/Grid101")->RefCnt, 1);  // the cached one
}

TEST_F(AssetMgrTest, QueueOrdersByPriorityAndMergesRepeats) {
    AssetLoader* loader = mgr->GetLoader();
    Recorder rec;
    // No frame runs in this test, so nothing is admitted or loaded and the tasks need no factory;
    // only the queue is looked at.
    AssetData a;
    a.Callback = &rec;
    a.Type = AssetTypeInstance;
    a.Name = a.Filename = "A";
    a.Priority = 5;
    a.Count = 1;
    AssetData b = a;
    b.Name = b.Filename = "B";
    b.Priority = 2;
    loader->AddTask(a);
    loader->AddTask(b);
    // The lower number is the more urgent: with 5 and 2 queued the answer is 2.
    EXPECT_EQ(loader->AsynchronousLoad_CalculatePriority(), 2);
    AssetData again = a;
    again.Name = "a";  // the same request in another case replaces the queued one
    again.Priority = 1;
    loader->AddTask(again);
    // Still A and B: the repeat took the place of the queued A, and its priority 1 is now the
    // lowest, ahead of B's 2.
    EXPECT_EQ(loader->QueuedCount(), 2);
    EXPECT_EQ(loader->AsynchronousLoad_CalculatePriority(), 1);
}

// Several of these write to one log, so the order between different callbacks can be seen; a
// Recorder knows only its own calls.
struct Ordered : IAssetLoadCallback {
    std::vector<std::string>* Log = nullptr;
    std::string Tag;
    void OnLoadAssetCompleted(const std::string&, int, fw::ResObj*) override { Log->push_back(Tag); }
};

TEST_F(AssetMgrTest, AdmissionKeepsArrivalOrderAdmitsLowUrgencyOneByOneAndMergesIntoALoad) {
    AssetLoader* loader = mgr->GetLoader();
    // Builds a complete task, factory included, because these tasks go straight to the loader and,
    // unlike those of the queue test, are carried out.
    auto request = [](IAssetLoadCallback* cb, const std::string& path, int priority) {
        AssetData d;
        d.Callback = cb;
        d.Type = AssetTypeInstance;
        d.Name = d.Filename = path;
        d.Priority = priority;
        d.Count = 1;
        d.Factory = AssetClassFactory::GetFactory(AssetTypeInstance);
        return d;
    };
    // Requests of one priority, already satisfied by the cache, are reported as they came.
    mgr->Unload(mgr->LoadInstantiateAsset("Star/Grid/Grid101", kLifeCache));
    std::vector<std::string> order;
    Ordered first, second, third;
    for (auto [cb, tag] : {std::pair{&first, "first"}, {&second, "second"}, {&third, "third"}}) {
        cb->Log = &order;
        cb->Tag = tag;
        // The three requests are alike in path and priority and differ only in their callback,
        // which keeps them from being merged into one.
        loader->AddTask(request(cb, "Star/Grid/Grid101", 3));
    }
    Frames(6);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));

    // From 30000 on, one request is admitted at a time, and only while nothing else loads.
    Recorder rec;
    loader->AddTask(request(&rec, "Lobby/UITestWnd", 30000));
    loader->AddTask(request(&rec, "Figure", 30000));
    // A scene tick without a resource update admits the first request and leaves it loading, so
    // the second has to stay in the queue.
    engine::Scene::Current().Tick();
    EXPECT_EQ(loader->RequestingCount(), 1);
    EXPECT_EQ(loader->QueuedCount(), 1);
    // A repeat (in any letter case) of a request under way changes its priority there instead of
    // queueing it again, and the load goes on.
    loader->AddTask(request(&rec, "lobby/uitestwnd", 30001));
    // A repeat that was queued again would make the queue 2 here.
    EXPECT_EQ(loader->RequestingCount(), 1);
    EXPECT_EQ(loader->QueuedCount(), 1);
    Frames(1);
    EXPECT_EQ(loader->QueuedCount(), 1);  // the first one still loads
    Frames(20);
    EXPECT_EQ(loader->QueuedCount(), 0);
    // Three tasks were added but two reports came: the repeat was merged into the running load and
    // gets none of its own.
    EXPECT_EQ(rec.Calls.size(), 2u);
    EXPECT_EQ(Cached("Lobby/UITestWnd"), 1);
    EXPECT_EQ(Cached("Figure"), 1);
}

}  // namespace
}  // namespace asset
