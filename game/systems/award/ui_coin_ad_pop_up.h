#pragma once
// The coin-advert window: the offer of coins for watching an advert. No advert plays and
// nothing is granted through it yet; both buttons close it.

#include <any>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace game {

class UICoinAdPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Shop/UICoinAdPopUp";

    std::string GetPath() const override { return kPath; }
    void OnAction(const std::string& id, const std::any& param) override;
};

}  // namespace game
