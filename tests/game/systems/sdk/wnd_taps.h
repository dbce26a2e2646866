#pragma once
// Pressing a window's controls the way a finger does: through the event system, the raycast
// and the control, at the centre of an object of the window.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/event_system.h"
#include "engine/render/rect_transform_utility.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace game::testing {

class WndTaps {
public:
    // The object at a path under a window's root ("Panel/Close"), or none.
    static engine::GameObject* Find(const ui::UIWndClass* wnd, const std::string& path) {
        if (wnd == nullptr || wnd->Form == nullptr) return nullptr;
        engine::Transform* t = wnd->Form->GetTransform()->Find(path);
        return t != nullptr ? t->GetGameObject() : nullptr;
    }
    // Shown on screen: it and every parent up to the window are active.
    static bool Shown(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        return go != nullptr && go->ActiveInHierarchy();
    }
    // A finger down and up on the object's centre; frame() runs one frame, before (the
    // layout of a window opened this frame) and twice after (the press and its answer).
    static bool TapOn(const ui::UIWndClass* wnd, const std::string& path,
                      const std::function<void()>& frame) {
        engine::GameObject* go = Find(wnd, path);
        if (go == nullptr || go->GetTransform()->GetRectTransform() == nullptr) {
            ADD_FAILURE() << "no " << path;
            return false;
        }
        frame();
        engine::Vector3 corners[4];
        go->GetTransform()->GetRectTransform()->GetWorldCorners(corners);
        const engine::Vector3 mid{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2,
                                  (corners[0].z + corners[2].z) / 2};
        const engine::Vector2 screen =
            engine::RectTransformUtility::WorldToScreenPoint(wnd->Form->GetCamera(), mid);
        engine::EventSystem* events = ui::UGUIRoot::GetInstance()->GetEventSystem();
        events->PushPointer(engine::PointerAction::Down, screen);
        events->PushPointer(engine::PointerAction::Up, screen);
        frame();
        frame();
        return true;
    }
};

}  // namespace game::testing
