#pragma once
// Runs one life-cycle hook of a component. Whatever the hook throws is logged with the hook and
// the object's name and goes no further: one faulty component never ends the frame loop, the
// scene's bookkeeping around the hook stays whole, and the next frame runs as usual.

#include <exception>

#include "engine/scene/component.h"

namespace engine {

namespace detail {
// `object` is the hook's object name, or nullptr when the hook destroyed its component.
void ReportHookThrow(const char* hook, const std::string* object, const char* what);
}  // namespace detail

template <class Call>
void CallHook(Component* c, const char* hook, Call&& call) noexcept {
    // Held across the call: the hook may destroy its own component before it throws.
    const auto handle = c->Handle();
    try {
        call();
    } catch (const std::exception& e) {
        detail::ReportHookThrow(hook, handle->Target ? &c->Name() : nullptr, e.what());
    } catch (...) {
        detail::ReportHookThrow(hook, handle->Target ? &c->Name() : nullptr, "unknown exception");
    }
}

}  // namespace engine
