#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui_test_util.h"
#include "engine/core/console.h"
#include "engine/prefab/prefab.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_dyn_image.h"
#include "ui/widget/ui_http_image.h"
#include "ui/widget/ui_lc_text.h"
#include "ui/widget/ui_tab_bar.h"
#include "ui/widget/ui_tab_item.h"
#include "ui/widget/ui_touch_scale.h"
#include "ui/widget/ui_web_image_source.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace ui {
namespace {

// Answers from a fixed set of cached addresses at once; anything else is a pending download.
class FakeWebSource : public UIWebImageSource {
public:
    std::vector<std::string> Cached;
    // Holds each waiting request's id and callback in the order of the calls; cached answers add
    // no entry here.
    std::vector<std::pair<uint32_t, Callback>> Pending;
    std::vector<uint32_t> Cancelled;
    uint32_t Load(const std::string& url, float, int, int, bool, Callback callback) override {
        for (const auto& c : Cached) {
            // The comparison is exact, so an address that differs in letter case counts as not
            // cached.
            if (c == url) {
                // The callback runs before Load returns, so the widget must cope with an answer
                // that arrives before it has a request id. The returned 0 stands for no open
                // request, as real ids start at 1.
                callback(false, std::make_shared<engine::Sprite>(), "");
                return 0;
            }
        }
        Pending.emplace_back(next, std::move(callback));
        return next++;
    }
    // Only records the id. The callback stays in Pending, which lets a test deliver an answer
    // after its request was cancelled.
    void Cancel(uint32_t id) override { Cancelled.push_back(id); }
    uint32_t next = 1;
};

// A window made of one localized label, kept for reuse when pooled.
class UILabelWnd : public UIWndClass {
public:
    static constexpr const char* kPath = "Test/UILabelWnd";
    std::string GetPath() const override { return kPath; }
};

class UIWidgetsTest : public testing::UITest {
protected:
    void WriteContent() override {
        Write("Icons/Coin.json", R"({"kind": "sprite", "sprite": "UI/Icons/Coin"})");
        Write("Icons/Heart.json", R"({"kind": "sprite", "sprite": "UI/Icons/Heart"})");
        Write(std::string(UILabelWnd::kPath) + ".prefab",
              testing::WndPrefab("UILabelWnd", "", "", R"({"name": "Label", "rect": {},
              "components": [{"type": "Text", "Text": "-"}, {"type": "UILcText", "LcTextId": "10501"}]})"));
    }
    engine::GameObject* OpenWith(const std::string& children) {
        auto prefab = engine::prefab::Prefab::Parse(testing::WndPrefab("W", "", "", children), "W");
        auto* wnd = prefab->Instantiate(nullptr, false)->GetComponent<UIWnd>();
        wnd->FormPath = "W";
        root->OpenWnd(wnd, true);
        Frame();
        return wnd->GetGameObject();
    }
};

TEST_F(UIWidgetsTest, DynamicImageLoadsAndRetriesWithoutThePlatformSuffix) {
    engine::GameObject* w = OpenWith(R"({"name": "Img", "rect": {}, "components": [{"type": "Image"},
        {"type": "UIDynImage", "IsAsyncLoad": false}]})");
    auto* dyn = w->FindChild("Img")->GetComponent<UIDynImage>();
    auto* img = w->FindChild("Img")->GetComponent<engine::Image>();
    engine::ConsoleCapture capture;
    // There is no entry with the suffix, so the first attempt logs an error and the retry finds
    // Icons/Coin. Loading is synchronous here, so both happen inside this call.
    dyn->SetImageAddr("Icons/Coin_Ios");
    EXPECT_TRUE(capture.Contains("UIDynImage Load Error:Icons/Coin_Ios"));
    EXPECT_TRUE(dyn->IsLoaded());
    ASSERT_NE(img->GetSprite(), nullptr);

    // An asynchronous load stays open until frames run, because the frame step is what moves
    // background loads forward.
    dyn->IsAsyncLoad = true;
    dyn->SetImageAddr("Icons/Heart");
    EXPECT_TRUE(dyn->IsLoading());
    Frames(10);
    EXPECT_FALSE(dyn->IsLoading());
    EXPECT_TRUE(dyn->IsLoaded());
    // Closing the window gives the sprite back.
    root->CloseWnd(w->GetComponent<UIWnd>());
    EXPECT_FALSE(dyn->IsLoaded());
}

TEST_F(UIWidgetsTest, WebImageShowsACachedPictureAtOnceAndDropsStaleAnswers) {
    auto source = std::make_shared<FakeWebSource>();
    source->Cached = {"https://img.example/a.png"};
    UIWebImageSource::SetCurrent(source);
    engine::GameObject* w = OpenWith(R"({"name": "Img", "rect": {}, "components": [{"type": "Image"},
        {"type": "UIHttpImage", "LoadingCover": {"object": "Img/Cover"}}],
        "children": [{"name": "Cover", "rect": {}}]})");
    auto* web = w->FindChild("Img")->GetComponent<UIHttpImage>();
    // This request becomes download 1 and puts the loading cover up.
    web->SetImageUrl("HTTPS://img.example/a.png");  // not the cached spelling: a download
    EXPECT_EQ(web->State(), UIHttpImageState::Loading);
    EXPECT_TRUE(w->FindChild("Img/Cover")->ActiveSelf());
    // A new address cancels download 1. The cached answer then completes the load and hides the
    // cover within the same call.
    web->SetImageUrl("https://img.example/a.png");
    EXPECT_EQ(web->State(), UIHttpImageState::Loaded);
    EXPECT_FALSE(w->FindChild("Img/Cover")->ActiveSelf());
    EXPECT_EQ(source->Cancelled, std::vector<uint32_t>{1});
    // The first download's late answer changes nothing.
    auto* img = w->FindChild("Img")->GetComponent<engine::Image>();
    const engine::SpritePtr shown = img->GetSprite();
    ASSERT_NE(shown, nullptr);
    // The late answer brings a different sprite object, so an unchanged pointer shows that it was
    // ignored.
    source->Pending[0].second(false, std::make_shared<engine::Sprite>(), "");
    EXPECT_EQ(img->GetSprite(), shown);

    engine::ConsoleCapture capture;
    web->SetImageUrl("https://img.example/b.png");
    // Entry 1 is this download, because the cached request in between left nothing pending.
    source->Pending[1].second(true, nullptr, "404");
    EXPECT_TRUE(capture.Contains("UIHttpImage Download Image Error:https://img.example/b.png 404"));
    // Loaded is also the state after an error, so it means that the request has ended, not that a
    // new picture arrived.
    EXPECT_EQ(web->State(), UIHttpImageState::Loaded);
    // The scheme is recognised whatever its letter case, and a plain asset path is not taken for a
    // web address.
    EXPECT_TRUE(UIHttpImage::IsWebAddress("Http://x") && !UIHttpImage::IsWebAddress("Icons/Coin"));
    // The source is shared by all web images, so this fake must not stay in place for later tests.
    UIWebImageSource::SetCurrent(nullptr);
}

TEST_F(UIWidgetsTest, LocalizedLabelFollowsTheLanguage) {
    std::string language = "cn";
    UILcText::S_TextLookup = [&](const std::string& id) {
        if (id != "10501") return std::string();
        return language == "cn" ? std::string("网络连接失败") : std::string("Network error");
    };
    engine::GameObject* w =
        OpenWith(R"({"name": "Label", "rect": {}, "components": [{"type": "Text", "Text": "-"},
        {"type": "UILcText", "LcTextId": "10501"}]},
        {"name": "Unknown", "rect": {}, "components": [{"type": "Text", "Text": "keep"},
        {"type": "UILcText", "LcTextId": "99999"}]})");
    auto text = [&](const char* n) { return w->FindChild(n)->GetComponent<engine::Text>()->GetText(); };
    EXPECT_EQ(text("Label"), "网络连接失败");
    EXPECT_EQ(text("Unknown"), "keep");
    language = "en";
    UILcText::OnLanguageChanged();
    EXPECT_EQ(text("Label"), "Network error");
    // A closed window's labels no longer follow.
    root->CloseWnd(w->GetComponent<UIWnd>());
    language = "cn";
    UILcText::OnLanguageChanged();
    EXPECT_EQ(text("Label"), "Network error");

    // A pooled window comes back with the language of the moment and follows it again.
    auto label = [](const UIWndClass& wnd) {
        return wnd.Form->GetGameObject()->FindChild("Label")->GetComponent<engine::Text>()->GetText();
    };
    auto pooled = UIWndHelper::CreateWndClass<UILabelWnd>(nullptr, {}, true);
    ASSERT_NE(pooled, nullptr);
    UILabelWnd* first = pooled.get();
    EXPECT_EQ(label(*pooled), "网络连接失败");
    UIWndHelper::DisposeWndClass(pooled);
    Frame();
    language = "en";
    UILcText::OnLanguageChanged();
    pooled = UIWndHelper::CreateWndClass<UILabelWnd>(nullptr, {}, true);
    ASSERT_EQ(pooled.get(), first) << "the kept instance";
    EXPECT_EQ(label(*pooled), "Network error");
    language = "cn";
    UILcText::OnLanguageChanged();
    EXPECT_EQ(label(*pooled), "网络连接失败");
    UIWndHelper::DisposeWndClass(pooled);
    Frame();
    UILcText::S_TextLookup = nullptr;
}

TEST_F(UIWidgetsTest, TouchScaleSquashesAndStretchesOnUnscaledTimeWhileUsable) {
    auto obj = [](const char* name, float y, const std::string& extra) {
        return std::string(R"({"name": ")") + name +
               R"(", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [0, )" + std::to_string(y) +
               R"(]}, "components": [{"type": "Image"})" + extra + "]}";
    };
    engine::GameObject* w = OpenWith(
        obj("Plain", 300, R"(, {"type": "UITouchScale"})") + "," +
        obj("Mirrored", 100, R"(, {"type": "UITouchScale", "baseScale": [-1, 1, 1]})") + "," +
        obj("Grows", -100, R"(, {"type": "UITouchScale", "canntRecovery": true})") + "," +
        obj("Btn", -300, R"(, {"type": "UIButton", "PressCurveType": 0}, {"type": "UITouchScale"})"));
    struct Seen {
        int Downs = 0, Clicks = 0, Ends = 0;
    };
    auto watch = [&](const char* name, Seen& seen) {
        auto* touch = w->FindChild(name)->GetComponent<UITouchScale>();
        touch->onTouchDown.push_back([&seen] { ++seen.Downs; });
        touch->onTouchClick.push_back([&seen] { ++seen.Clicks; });
        touch->animComplete = [&seen] { ++seen.Ends; };
        return touch;
    };
    auto scale = [&](const char* name) { return w->FindChild(name)->GetTransform()->LocalScale(); };
    auto near = [](engine::Vector3 a, engine::Vector3 b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    };
    const float d = UITouchScale::kPressDuration;
    // Steps of unscaled time only: the press plays while the game is paused.
    auto step = [](float seconds) { engine::Tweens::Update(0.0f, seconds); };

    struct Case {
        const char* Name;
        float Y;
        engine::Vector3 First, Second, Rest;
    };
    const Case squash[] = {
        {"Plain", 300, {1.14f, 0.86f, 1}, {0.86f, 1.14f, 1}, {1, 1, 1}},
        {"Mirrored", 100, {-1.14f, 0.86f, 1}, {-0.86f, 1.14f, 1}, {-1, 1, 1}},
    };
    for (const Case& c : squash) {
        SCOPED_TRACE(c.Name);
        Seen seen;
        UITouchScale* touch = watch(c.Name, seen);
        Tap(kScreenW / 2, kScreenH / 2 + c.Y);
        EXPECT_EQ(seen.Downs, 1);
        EXPECT_EQ(seen.Clicks, 1);
        step(d / 4);
        EXPECT_TRUE(near(scale(c.Name), c.First));
        step(d / 4);
        EXPECT_TRUE(near(scale(c.Name), c.Second));
        step(d / 3 + 0.01f);
        EXPECT_TRUE(near(scale(c.Name), c.Rest));
        EXPECT_FALSE(touch->IsAnimating());
        EXPECT_EQ(seen.Ends, 1);
    }

    // canntRecovery grows to the rest scale plus the change and stays there.
    Seen grown;
    watch("Grows", grown);
    Tap(kScreenW / 2, kScreenH / 2 - 100);
    step(d / 2 + 0.01f);
    step(1.0f);
    EXPECT_TRUE(near(scale("Grows"), {1.14f, 1.14f, 1.14f}));
    EXPECT_EQ(grown.Ends, 1);

    // A button that cannot be used neither animates nor raises anything.
    Seen pressed;
    UITouchScale* onButton = watch("Btn", pressed);
    auto* btn = w->FindChild("Btn")->GetComponent<UIButton>();
    ASSERT_EQ(onButton->m_btn.Get(), btn);
    btn->SetEnabled(false);
    Tap(kScreenW / 2, kScreenH / 2 - 300);
    EXPECT_EQ(pressed.Downs + pressed.Clicks, 0);
    EXPECT_FALSE(onButton->IsAnimating());
    btn->SetEnabled(true);
    Tap(kScreenW / 2, kScreenH / 2 - 300);
    EXPECT_EQ(pressed.Downs, 1);
    EXPECT_TRUE(onButton->IsAnimating());
}

TEST_F(UIWidgetsTest, TabBarSelectsByClickAndReportsIndexAndTag) {
    // The tags 7, 8 and 9 differ from the indexes 0, 1 and 2, so a mix-up of the two would show.
    // The label ignores raycasts so that a tap on it reaches the tab's button.
    auto tab = [](const char* name, float x, int tag) {
        return std::string(R"({"name": ")") + name +
               R"(", "rect": {"sizeDelta": [160, 80], "anchoredPosition": [)" + std::to_string(x) +
               R"(, 0]}, "components": [{"type": "Image"}, {"type": "UIButton"},
               {"type": "UITabItem", "ClickTag": )" +
               std::to_string(tag) + R"(, "Text": {"object": "Bar/)" + name +
               R"(/Label", "component": "Text"}}], "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text", "RaycastTarget": false}]}]})";
    };
    engine::GameObject* w =
        OpenWith(R"({"name": "Bar", "rect": {"sizeDelta": [600, 80]}, "components": [{"type": "UITabBar"}],
        "children": [)" +
                 tab("A", -200, 7) + "," + tab("B", 0, 8) + "," + tab("C", 200, 9) + "]}");
    auto* bar = w->FindChild("Bar")->GetComponent<UITabBar>();
    ASSERT_EQ(bar->ItemCount(), 3);
    std::vector<std::pair<int, int>> seen;
    bar->OnSelectChanged = [&](int i, int t) { seen.emplace_back(i, t); };
    // The tabs are 160 wide and centred 200 apart, so the screen's middle hits tab B and 200 to
    // the right hits tab C.
    Tap(kScreenW / 2, kScreenH / 2);
    Tap(kScreenW / 2, kScreenH / 2);  // again: no report
    Tap(kScreenW / 2 + 200, kScreenH / 2);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 8}, {2, 9}}));
    EXPECT_TRUE(bar->ItemAt(2)->SelState());
    EXPECT_FALSE(bar->ItemAt(1)->SelState());
    // With this set, tapping the tab that is already selected reports again, bringing the total to
    // three.
    bar->IsAwaysDispatch = true;
    Tap(kScreenW / 2 + 200, kScreenH / 2);
    EXPECT_EQ(seen.size(), 3u);
    engine::ConsoleCapture capture;
    // An unknown tag is logged, while a known one is turned into its index: tag 7 belongs to the
    // first tab, index 0.
    bar->SetCurSellectedTag(42);
    EXPECT_TRUE(capture.Contains("UITabBar No Tag Set 42"));
    bar->SetCurSellectedTag(7);
    EXPECT_EQ(bar->CurSellectedIndex(), 0);
}

}  // namespace
}  // namespace ui
