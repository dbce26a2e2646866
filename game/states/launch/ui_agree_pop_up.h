#pragma once
// The first start's consent window: agree, refuse, or read the privacy policy or the terms of
// use first. Its four buttons are reported to the owner under their own names.

#include <any>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace game {

class UIAgreePopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Fixed/UIAgreePopUp";
    static constexpr const char* kAgree = "Agree";
    static constexpr const char* kRefuse = "Refuse";
    static constexpr const char* kPrivacy = "Privacy";
    static constexpr const char* kTerms = "Terms";

    std::string GetPath() const override { return kPath; }
    void OnAction(const std::string& id, const std::any& param) override;
};

}  // namespace game
