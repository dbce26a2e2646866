#pragma once
// The full-screen input blocker under a running advert: no elements, no actions.

#include "ui/wnd/ui_wnd_class.h"

namespace game {

class UIAdBreaker : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Common/UIAdBreaker";
    std::string GetPath() const override { return kPath; }
};

}  // namespace game
