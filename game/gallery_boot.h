#pragma once
// The interface gallery (--gallery): the framework without the game, turning pages of sample
// windows every few seconds or on "Next": the widgets, the lists, the message box, and the
// bubble with the waiting indicator. For screenshots and checks by eye.

#include <memory>

#include "engine/scene/component.h"

namespace game {

class UIGalleryWidgetsWnd;
class UIGalleryListWnd;

class GalleryBoot : public engine::Component {
public:
    static constexpr float kPageSeconds = 2.0f;
    enum Page : int { PageWidgets = 0, PageMsgBox, PageLists, PageBubbleAndWaiting, PageCount };

    GalleryBoot();
    ~GalleryBoot() override;

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    int CurrentPage() const { return _page; }
    void ShowPage(int page);

private:
    void ClearPage();
    void OnAction(const std::string& key);

    std::shared_ptr<UIGalleryWidgetsWnd> _widgets;
    std::shared_ptr<UIGalleryListWnd> _lists;
    int _page = -1;
    float _pageTime = 0;
    bool _quit = false;
};

}  // namespace game
