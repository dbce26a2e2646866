/*
 * Binds component types to the names the prefab loader knows them by, listing for each the members
 * that can be set from data. Plain members are bound by pointer, while values kept behind
 * accessors are bound through a getter and setter pair.
 */
#include "engine/app/offscreen_components.h"

#include "engine/input/box_collider_2d.h"
#include "engine/input/event_system.h"
#include "engine/input/input_field.h"
#include "engine/input/physics_2d_raycaster.h"
#include "engine/input/scroll_rect.h"
#include "engine/input/slider.h"
#include "engine/prefab/component_registry.h"
#include "engine/render/graphic.h"
#include "engine/render/render_components.h"
#include "engine/render/text.h"
#include "engine/scene/rect_transform.h"

namespace engine {

void RegisterInputComponents() {
    auto& reg = prefab::ComponentRegistry::Instance();

    // The strings are the names prefab data has to use. Renaming a C++ member leaves them as they
    // are, but changing a string breaks the prefabs that contain it.
    reg.Register<EventSystem>("EventSystem").Field("PixelDragThreshold", &EventSystem::PixelDragThreshold);
    reg.Register<Physics2DRaycaster>("Physics2DRaycaster").Field("EventMask", &Physics2DRaycaster::EventMask);
    reg.Register<BoxCollider2D>("BoxCollider2D")
        .Field("Size", &BoxCollider2D::Size)
        .Field("Offset", &BoxCollider2D::Offset)
        .Field("Layer", &BoxCollider2D::Layer);

    // Value goes through the slider's accessors, and loading uses SetValueWithoutNotify, not a
    // direct write to a member.
    reg.Register<Slider>("Slider")
        .Field("FillRect", &Slider::FillRect)
        .Field("HandleRect", &Slider::HandleRect)
        .Field("Direction", &Slider::Direction)
        .Field("MinValue", &Slider::MinValue)
        .Field("MaxValue", &Slider::MaxValue)
        .Field("WholeNumbers", &Slider::WholeNumbers)
        .Field("Interactable", &Slider::Interactable)
        .Property<float>(
            "Value", [](const Slider& s) { return s.Value(); }, [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); });

    // Text is likewise set through SetText, so the field's own code handles the loaded string.
    reg.Register<InputField>("InputField")
        .Field("TextComponent", &InputField::TextComponent)
        .Field("Placeholder", &InputField::Placeholder)
        .Field("CharacterLimit", &InputField::CharacterLimit)
        .Field("Interactable", &InputField::Interactable)
        .Property<std::string>(
            "Text", [](const InputField& f) { return f.GetText(); },
            [](InputField& f, const std::string& s) { f.SetText(s); });

    // The data name "MovementType" is bound to the member Movement; the two differ, so search for
    // both when changing either.
    reg.Register<ScrollRect>("ScrollRect")
        .Field("Content", &ScrollRect::Content)
        .Field("Viewport", &ScrollRect::Viewport)
        .Field("Horizontal", &ScrollRect::Horizontal)
        .Field("Vertical", &ScrollRect::Vertical)
        .Field("MovementType", &ScrollRect::Movement)
        .Field("Elasticity", &ScrollRect::Elasticity)
        .Field("Inertia", &ScrollRect::Inertia)
        .Field("DecelerationRate", &ScrollRect::DecelerationRate);
}

// Registers the render kinds first, then the input kinds. Calling RegisterInputComponents alone
// leaves the render kinds to the caller.
void RegisterDrawingComponents() {
    RegisterRenderComponents();
    RegisterInputComponents();
}

}  // namespace engine
