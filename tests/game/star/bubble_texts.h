#pragma once
// The texts of the message bubbles standing now, for the level's tests.

#include <string>
#include <vector>

#include "ui/common/ui_bubble.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace game::testing {

inline std::vector<std::string> BubbleTexts() {
    std::vector<std::string> texts;
    ui::UGUIRoot* root = ui::UGUIRoot::IsValidate() ? ui::UGUIRoot::GetInstance() : nullptr;
    for (int i = 0; root && i < root->WndCount(); ++i) {
        ui::UIWnd* wnd = root->WndAt(i);
        if (auto* bubble = wnd ? dynamic_cast<ui::UIBubble*>(wnd->Controller) : nullptr)
            texts.push_back(bubble->Info());
    }
    return texts;
}

}  // namespace game::testing
