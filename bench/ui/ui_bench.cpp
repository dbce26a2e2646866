// The window manager's per-frame work with 30 open windows (a quiet frame, and a frame that
// re-sorts after a priority change), and scrolling a pooled vertical list of 10 000 elements
// across a 720 x 1280 screen, drawn by the headless software renderer each frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "asset/asset_mgr.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/prefab/prefab.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/compositor.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "framework/base/singleton.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/ui_components.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace {

constexpr int kWindows = 30;
// At 96 units an item plus 8 of spacing, the list is about 1.04 million units long. At 37 units a
// frame, one pass from top to bottom takes some 28,000 frames.
constexpr int kElements = 10000;

// The packaged content, the window manager and a 720 x 1280 screen.
struct Stage {
    // The scene becomes current before anything that may create objects in it, and the content
    // directory is set before the resources are rebuilt from it. The window root is fetched last,
    // once the UI components that its prefabs name are registered.
    Stage() {
        engine::Scene::SetCurrent(&scene);
        engine::Paths::SetContentDir(std::string(MT_SOURCE_ROOT) + "/content");
        engine::Resources::Rebuild();
        engine::SpriteLibrary::Instance().SetArtDir(std::string(MT_SOURCE_ROOT) + "/content/Art");
        engine::Device::SetScreenSize(720, 1280);
        engine::TweenSettings ts;
        // Tweens don't advance by themselves, so a measured frame holds just the work the
        // benchmark calls for.
        ts.AutoUpdate = false;
        engine::Tweens::Init(ts);
        asset::AssetMgr::GetInstance();
        ui::RegisterUIComponents();
        root = ui::UGUIRoot::GetInstance();
    }
    // Singletons and tweens go first, while the scene they may point into still exists. The
    // current-scene pointer is cleared before the member itself is destroyed, so it can't dangle
    // into the next benchmark's stage.
    ~Stage() {
        fw::SingletonManager::Clear();
        engine::Tweens::Clear();
        scene.Reset();
        engine::Scene::SetCurrent(nullptr);
    }
    // The root object of the text must carry a UIWnd, because the component is used without a null
    // test. The path is stored on the window before the root receives it.
    ui::UIWnd* Open(const std::string& text, const std::string& path) {
        auto prefab = engine::prefab::Prefab::Parse(text, path);
        auto* wnd = prefab->Instantiate(nullptr, false)->GetComponent<ui::UIWnd>();
        wnd->FormPath = path;
        return root->OpenWnd(wnd, true);
    }
    engine::Scene scene{"UIBench"};
    // Borrowed from the singleton; the stage doesn't delete it.
    ui::UGUIRoot* root = nullptr;
};

// The children text is pasted into the JSON array as it is, so it must be objects separated by
// commas, with no comma at the end. The name isn't escaped either.
std::string Wnd(const std::string& name, const std::string& children) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "UiScaleMode": 1},
                     {"type": "GraphicRaycaster"}, {"type": "UIWnd", "IsSingleton": false}],
      "children": [)" +
           children + "]}";
}

// A popup of a panel, a title and four buttons.
std::string PopupChildren() {
    // The panel object and its children array stay open here so that the loop can append buttons;
    // the return closes both.
    std::string c =
        R"({"name": "Panel", "rect": {"sizeDelta": [600, 800]}, "components": [{"type": "Image", "Sprite": "UI/Common/Panel", "Type": 1}],
      "children": [{"name": "Title", "rect": {"sizeDelta": [400, 60], "anchoredPosition": [0, 340]}, "components": [{"type": "Text", "Text": "Title"}]})";
    // Button centres fall at y = 200, 80, -40 and -160, leaving 40 units between buttons 80 high.
    // Each piece starts with a comma because the title comes before it.
    for (int i = 0; i < 4; ++i)
        c +=
            R"(, {"name": "Btn)" + std::to_string(i) +
            R"(", "rect": {"sizeDelta": [200, 80], "anchoredPosition": [0, )" +
            std::to_string(200 - i * 120) +
            R"(]}, "components": [{"type": "Image", "Sprite": "UI/Common/BtnPrimary", "Type": 1}, {"type": "UIButton"}]})";
    return c + "]}";
}

void BM_UGUIRootCustomUpdate30Windows(benchmark::State& state) {
    const bool resort = state.range(0) != 0;
    Stage stage;
    ui::UIWnd* first = nullptr;
    for (int i = 0; i < kWindows; ++i) {
        ui::UIWnd* w = stage.Open(Wnd("W" + std::to_string(i), PopupChildren()), "Bench/W");
        if (first == nullptr) first = w;
    }
    // One update before the loop keeps the work of opening the windows out of the timing.
    stage.root->CustomUpdate();
    // Flipped between 1 and 0 on each pass, so every call sets a value different from the one
    // before.
    int priority = 0;
    for (auto _ : state) {
        // A priority change makes the next frame sort, renumber, re-hide and re-route input.
        if (resort) first->SetPriority(priority ^= 1);
        stage.root->CustomUpdate();
    }
    state.counters["windows"] = stage.root->WndCount();
}
BENCHMARK(BM_UGUIRootCustomUpdate30Windows)->Arg(0)->Arg(1)->ArgName("resort");

void BM_ScrollOptimisedList10000(benchmark::State& state) {
    Stage stage;
    // The object references are paths starting at "List", so renaming a node means changing them
    // too, and the lookup of "List" below. The size offsets leave 680 x 1160 of a 720 x 1280
    // parent, which matches the 680-wide items.
    const std::string list =
        R"({"name": "List", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -120]},
      "components": [{"type": "UIListView", "ListType": 0, "UseOptimized": true, "ElementSpacing": [0, 8]}],
      "children": [{"name": "Scroll", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "Color": "#00000001"}, {"type": "RectMask2D"},
                        {"type": "ScrollRect", "Content": {"object": "List/Scroll/Content"}, "Viewport": {"object": "List/Scroll"}}],
         "children": [{"name": "Content", "rect": {}, "children": [
           {"name": "Item", "rect": {"sizeDelta": [680, 96]},
            "components": [{"type": "Image", "Sprite": "UI/Common/RoundWhite", "Type": 1, "Color": "#3FA7F5"},
                           {"type": "UIListViewItem"},
                           {"type": "PrefabLink", "Elements": [{"object": "List/Scroll/Content/Item/Label", "component": "Text"}]}],
            "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                          "components": [{"type": "Text", "FontSize": 32, "Alignment": 4}]}]}]}]}]})";
    // Ends with a comma so that the list can follow it as the next sibling.
    const std::string bg =
        R"({"name": "Bg", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Image", "Sprite": "UI/Backgrounds/Lobby"}]}, )";
    ui::UIWnd* wnd = stage.Open(Wnd("ListWnd", bg + list), "Bench/List");
    stage.root->CustomUpdate();
    stage.scene.Tick();
    auto* view = wnd->GetGameObject()->FindChild("List")->GetComponent<ui::UIListView>();
    // Labels show the element's number, as a window would fill them.
    view->OnEnableItemHandler = [](ui::UIListViewItem* item) {
        // Slot 0 is the Label entry of the item's PrefabLink. Indexes start at zero, so the labels
        // run from 1 to 10000.
        if (auto* label = item->PLink()->Get<engine::Text>(0))
            label->SetText(std::to_string(item->Index() + 1));
    };
    // Set after the handler, so the first items shown get their labels as well.
    view->SetElementAmount(kElements);
    engine::FrameBuffer fb(720, 1280);
    engine::SceneRenderer renderer;
    // An untimed first frame takes the first-use costs, such as loading sprites.
    renderer.Render(fb);
    engine::RectTransform* content = view->GetContent();
    // The furthest scroll offset: at this value the end of the content meets the bottom edge of
    // the scroll area.
    const float maxY = view->GetContentSize().y - view->GetScrollAreaSize().y;
    float y = 0;
    int maxLive = 0;
    for (auto _ : state) {
        // About two screens a second at 60 frames per second, back to the top at the end.
        y += 37;
        if (y > maxY) y = 0;
        content->SetAnchoredPosition({0, y});
        stage.scene.Tick();
        stage.root->CustomUpdate();
        renderer.Render(fb);
        benchmark::DoNotOptimize(fb.Color().Pixels.data());
        // The peak over all frames. A view 1160 high at 104 units per element spans about a dozen
        // items, the figure to compare this with, not 10,000.
        maxLive = std::max(maxLive, static_cast<int>(view->LiveItems().size()));
    }
    state.counters["live_items_max"] = maxLive;
    state.counters["item_objects"] = view->ItemObjectCount();
}
BENCHMARK(BM_ScrollOptimisedList10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
