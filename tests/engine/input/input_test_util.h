/*
 * Gives input tests a live scene in which pointer events can be sent and their effect read at
 * once. SetUp makes the scene current, fixes the screen size and adds the event system; tests then
 * build canvases and elements and either ask TopAt what lies under a point or send presses, moves
 * and releases. Coordinates are pixels with y growing upwards.
 */
#pragma once
// A screen of 200 x 200 pixels with an event system, and builders for canvases and elements.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/device.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/image.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace engine::testing {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GameObject::Create is given no scene, so the current one has to be set before the first
        // object is made.
        Scene::SetCurrent(&_scene);
        Device::SetScreenSize(200, 200);
        _events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        // The objects go while their scene is still current. _events belongs to one of them and
        // must not be used after this.
        _scene.Reset();
        Scene::SetCurrent(nullptr);
    }
    // Passing a camera selects camera space, passing none an overlay. The raycaster is what lets
    // the canvas take pointer input.
    Canvas* AddCanvas(int order, Camera* cam = nullptr, const std::string& name = "Canvas") {
        GameObject* go = GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        c->Mode = cam ? RenderMode::ScreenSpaceCamera : RenderMode::ScreenSpaceOverlay;
        c->WorldCamera = cam;
        c->SortingOrder = order;
        go->AddComponent<GraphicRaycaster>();
        return c;
    }
    Camera* AddCamera(float depth = 0) {
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->OrthographicSize = 1;  // 100 pixels per unit on this screen
        cam->Depth = depth;
        return cam;
    }
    // An element covering [x0, x1] x [y0, y1] of its parent, in fractions.
    GameObject* AddElement(GameObject* parent, const std::string& name, float x0 = 0, float y0 = 0,
                           float x1 = 1, float y1 = 1) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        // With no size delta the rectangle is exactly the anchored area: 0.5 to 1 across a
        // full-width parent is pixels 100 to 200.
        rt->SetAnchors({x0, y0}, {x1, y1});
        rt->SetSizeDelta({0, 0});
        go->AddComponent<Image>();
        return go;
    }
    // The first hit is the topmost one; "-" stands for no hit.
    std::string TopAt(float x, float y) {
        std::vector<RaycastResult> hits;
        _events->RaycastAll({x, y}, hits);
        return hits.empty() ? "-" : hits.front().Object->Name();
    }
    void Press(float x, float y) { Do(PointerAction::Down, x, y); }
    void Move(float x, float y) { Do(PointerAction::Move, x, y); }
    void Release(float x, float y) { Do(PointerAction::Up, x, y); }
    // Each event is processed straight away, so its handlers have run when this returns.
    void Do(PointerAction a, float x, float y) {
        _events->PushPointer(a, {x, y});
        _events->ProcessQueued();
    }
    Scene _scene{"Input"};
    EventSystem* _events = nullptr;
};

}  // namespace engine::testing
