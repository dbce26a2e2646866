#include "engine/input/input_components.h"

#include "engine/input/box_collider_2d.h"
#include "engine/input/event_system.h"
#include "engine/input/input_field.h"
#include "engine/input/physics_2d_raycaster.h"
#include "engine/input/scroll_rect.h"
#include "engine/input/slider.h"
#include "engine/prefab/component_registry.h"
// The text field's references are typed: their kinds must be complete here.
#include "engine/render/graphic.h"
#include "engine/render/text.h"
#include "engine/scene/rect_transform.h"

namespace engine {

namespace {

// A rect transform is referenced by its object (rect transforms are not a registered kind).
template <class T>
void RectRef(prefab::ComponentKindBuilder<T>& b, const char* name, Ref<RectTransform> T::*member) {
    b.Raw(
        name,
        [member](T& c, const prefab::Json& j, prefab::PrefabReadContext& ctx) {
            // The setter below keeps this raw pointer, so the component must still be at the same
            // address when the context runs it.
            T* self = &c;
            // No object, or an object without a RectTransform, leaves the member null.
            return ctx.ReadReference(j, [self, member](GameObject* go, Component*) {
                self->*member = go ? go->GetComponent<RectTransform>() : nullptr;
            });
        },
        [member](const T& c, prefab::PrefabWriteContext& ctx) -> prefab::Json {
            // An empty reference is written as JSON null; otherwise only the object is named,
            // which is all the reader needs to find the rect again.
            RectTransform* rt = (c.*member).Get();
            return rt ? ctx.Reference(rt->GetGameObject(), nullptr) : prefab::Json(nullptr);
        });
}

}  // namespace

void RegisterInputComponents() {
    auto& reg = prefab::ComponentRegistry::Instance();

    reg.Register<EventSystem>("EventSystem").Field("PixelDragThreshold", &EventSystem::PixelDragThreshold);
    reg.Register<Physics2DRaycaster>("Physics2DRaycaster").Field("EventMask", &Physics2DRaycaster::EventMask);
    reg.Register<BoxCollider2D>("BoxCollider2D")
        .Field("Size", &BoxCollider2D::Size)
        .Field("Offset", &BoxCollider2D::Offset)
        .Field("Layer", &BoxCollider2D::Layer);

    auto slider = reg.Register<Slider>("Slider");
    RectRef(slider, "FillRect", &Slider::FillRect);
    RectRef(slider, "HandleRect", &Slider::HandleRect);
    slider.Field("Direction", &Slider::Direction)
        .Field("MinValue", &Slider::MinValue)
        .Field("MaxValue", &Slider::MaxValue)
        .Field("WholeNumbers", &Slider::WholeNumbers)
        .Field("Interactable", &Slider::Interactable)
        .Property<float>(
            "Value", [](const Slider& s) { return s.Value(); },
            [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); });

    reg.Register<InputField>("InputField")
        .Field("TextComponent", &InputField::TextComponent)
        .Field("Placeholder", &InputField::Placeholder)
        .Field("CharacterLimit", &InputField::CharacterLimit)
        .Field("Interactable", &InputField::Interactable)
        .Property<std::string>(
            "Text", [](const InputField& f) { return f.GetText(); },
            [](InputField& f, const std::string& s) { f.SetText(s); });

    auto scroll = reg.Register<ScrollRect>("ScrollRect");
    RectRef(scroll, "Content", &ScrollRect::Content);
    RectRef(scroll, "Viewport", &ScrollRect::Viewport);
    scroll.Field("Horizontal", &ScrollRect::Horizontal)
        .Field("Vertical", &ScrollRect::Vertical)
        .Field("MovementType", &ScrollRect::Movement)
        .Field("Elasticity", &ScrollRect::Elasticity)
        .Field("Inertia", &ScrollRect::Inertia)
        .Field("DecelerationRate", &ScrollRect::DecelerationRate)
        .Field("ScrollSensitivity", &ScrollRect::ScrollSensitivity);
}

}  // namespace engine
