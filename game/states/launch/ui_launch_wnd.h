#pragma once
// The launch screen: a window of its own look, with nothing to report.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace game {

class UILaunchWnd : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Fixed/UILaunchWnd";
    std::string GetPath() const override { return kPath; }
};

}  // namespace game
