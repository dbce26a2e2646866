/*
 * Turns through a ring of sample pages, moved on by a timer or by a window's "Next" action. Start
 * brings up the framework and shows the first page; Update services the frame and adds to the
 * page's time. Both ways of turning end in ShowPage, which clears the old page before it builds
 * the new one and restarts the timer.
 */
#include "game/gallery_boot.h"

#include "engine/core/clock.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/ui_gallery_list_wnd.h"
#include "game/ui_gallery_widgets_wnd.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {
constexpr const char* kGalleryWaitKey = "Gallery";
}

GalleryBoot::GalleryBoot() = default;
GalleryBoot::~GalleryBoot() = default;

void GalleryBoot::Start() {
    Boot::StartFramework(*this);
    ShowPage(PageWidgets);
}

void GalleryBoot::Update() {
    Boot::ServiceFrame();
    _pageTime += engine::Time::UnscaledDeltaTime();
    // The remainder closes the ring: from the last page, 3, (3 + 1) % 4 gives 0, the widgets
    // again.
    if (_pageTime >= kPageSeconds) ShowPage((_page + 1) % PageCount);
}

void GalleryBoot::OnAction(const std::string& key) {
    if (key == "Next") ShowPage((_page + 1) % PageCount);
}

void GalleryBoot::ClearPage() {
    ui::UIWndHelper::DisposeWndClass(_widgets);
    ui::UIWndHelper::DisposeWndClass(_lists);
    if (ui::UICommon::IsValidate()) {
        ui::UICommon* common = ui::UICommon::GetInstance();
        common->CloseMsgBox();
        common->CleanWaiting();
    }
}

void GalleryBoot::ShowPage(int page) {
    ClearPage();
    _page = page;
    _pageTime = 0;
    auto handler = [this](const std::string& key, const std::any&) { OnAction(key); };
    ui::UICommon* common = ui::UICommon::GetInstance();
    switch (page) {
        case PageWidgets:
            _widgets = ui::UIWndHelper::CreateWndClass<UIGalleryWidgetsWnd>(handler);
            break;
        case PageMsgBox:
            _widgets = ui::UIWndHelper::CreateWndClass<UIGalleryWidgetsWnd>(handler);
            if (common)
                common->ShowMsgBox("Leave the level? Its progress will be lost.", nullptr, "Quit level");
            break;
        case PageLists:
            _lists = ui::UIWndHelper::CreateWndClass<UIGalleryListWnd>(handler);
            break;
        case PageBubbleAndWaiting:
            _widgets = ui::UIWndHelper::CreateWndClass<UIGalleryWidgetsWnd>(handler);
            if (common) {
                common->ShowBubble("金币不足!");
                // Nothing here hides this indicator by its key; CleanWaiting in ClearPage takes it
                // down when the page turns.
                common->ShowWaiting(kGalleryWaitKey, true);
            }
            break;
        default:
            break;
    }
}

void GalleryBoot::OnApplicationQuit() {
    // A repeated quit call ends here, so the framework is shut down only once.
    if (_quit) return;
    _quit = true;
    // The windows go first, while the framework that made them is still up.
    ClearPage();
    fw::EngineBoot::Over();
}

}  // namespace game
